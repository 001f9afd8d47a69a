// The system share sheet.
#pragma once

#include <string>

namespace mk {

class Share {
 public:
  virtual ~Share() = default;
  // Whether files of a MIME type ("image/jpeg") can be shared.
  virtual bool can_share(const std::string& mime_type) = 0;
  virtual bool has_storage_permission() = 0;
  virtual void request_storage_permission() = 0;
  // Offers the storage file `path` to the share sheet; false when it cannot.
  virtual bool share(const std::string& path, const std::string& title,
                     const std::string& text, const std::string& mime_type) = 0;
};

}  // namespace mk

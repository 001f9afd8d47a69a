// Browser sharing (js/share.js): the system share sheet through the Web
// Share API where the browser has it for files, else the file is offered as
// a download.
#pragma once

#include "platform/share.h"
#include "platform/storage.h"

namespace mk::web {

class WebShare : public Share {
 public:
  explicit WebShare(Storage& storage) : storage_(storage) {}
  bool can_share(const std::string&) override { return true; }
  bool has_storage_permission() override { return true; }
  void request_storage_permission() override {}
  bool share(const std::string& path, const std::string& title, const std::string& text,
             const std::string& mime_type) override;

 private:
  Storage& storage_;
};

}  // namespace mk::web

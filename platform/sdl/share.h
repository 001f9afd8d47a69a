// The desktop's share sheet: the shared file is copied into the user's
// folder for its kind (pictures, music, documents), as the XDG user-dirs
// file names them (the file xdg-user-dir reads; read here without starting
// a process), under a name that does not overwrite one already there. The
// app is told where it went through `notify`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/share.h"
#include "platform/storage.h"

namespace mk::sdl {

// The user's folder of a kind ("PICTURES", "MUSIC", "DOCUMENTS"): from
// $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config), else ~/Pictures and the
// like, else the home folder.
std::filesystem::path user_dir(const std::string& kind);

class SdlShare : public Share {
 public:
  SdlShare(Storage& storage, std::function<void(const std::string&)> notify = {})
      : storage_(storage), notify_(std::move(notify)) {}

  bool can_share(const std::string&) override { return true; }
  bool has_storage_permission() override { return true; }
  void request_storage_permission() override {}
  bool share(const std::string& path, const std::string& title, const std::string& text,
             const std::string& mime_type) override;

  // Where the last shared file went.
  const std::filesystem::path& last_copy() const { return last_; }

 private:
  Storage& storage_;
  std::function<void(const std::string&)> notify_;
  std::filesystem::path last_;
};

}  // namespace mk::sdl

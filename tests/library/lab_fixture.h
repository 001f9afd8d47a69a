// Library tests: an app whose shipped files hold a built-in collection made
// from the project's own collection sources, and helpers for zips, song files
// and the library screen.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/layout.h"
#include "library/lab_screen.h"
#include "library/main_controls.h"
#include "platform/ini.h"
#include "tests/support/app_fixture.h"
#include "tests/support/zip_writer.h"

namespace mk::test {

// The bytes of a zip of the entries.
inline std::string zip_bytes(const ZipEntries& entries) { return stored_zip(entries); }

// The built-in collection's sources as zip entries.
inline ZipEntries collection_entries() {
  ZipEntries out;
  std::filesystem::path root = MK_COLLECTION_SRC;
  for (int n = 1;; ++n) {
    auto p = root / "shareFile0" / "arb" / (std::to_string(n) + ".ini");
    auto bytes = read_file(p);
    if (!bytes) break;
    out.emplace_back("shareFile0/arb/" + std::to_string(n) + ".ini", *bytes);
  }
  return out;
}

// A current-format song file with a few notes.
inline std::string song_text(const std::string& title, const std::string& performer, int country,
                             const std::string& mkam) {
  return "[Keis]\n0-0=100\n0-1=400\n4-0=500\n4-1=900\n[Tool]\nMusic Mkam=" + mkam +
         "\nMusic InstroName=Piano\n[ekaaa]\nname=-1\n[Prefs]\nMusic Row=2\nMusic Keis=2\nMusic Time=1400\n"
         "Music Name=" + title + "\nMusicer Name=" + performer + "\nMusic country=" + std::to_string(country) +
         "\n[Piano_2.0]\nVersion=v2.0\n";
}

class LabTest : public AppTest {
 protected:
  LabTest() {
    write_file_atomic(assets_.path() / "update.zip", zip_bytes(collection_entries()));
    make_app();
  }
  std::filesystem::path assets_dir() override { return assets_.path(); }

  // Starts the app and enters the library on `page` through its button.
  void enter_lab(int page = 0) {
    if (app().screen() != screens::main) start_to_main();
    Rect b = layout::main_screen::kNav[page == 0 ? 0 : 1].r;
    tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
    frames_until(screens::lab, 10);
  }
  update_o& upd() { return *app().rt.find<update_o>(); }
  load_lab_music& list() { return *app().rt.find<load_lab_music>(); }
  std::vector<int> numbers() {
    std::vector<int> out;
    for (const auto& r : upd().gridd) out.push_back(r.number);
    return out;
  }
  // Requests sent to a path so far.
  int sent(const std::string& path) {
    int n = 0;
    for (const auto& r : host().net.requests())
      if (r.path == path) ++n;
    return n;
  }
  const headless::NetRequest* last_request(const std::string& path) {
    const headless::NetRequest* out = nullptr;
    for (const auto& r : host().net.requests())
      if (r.path == path) out = &r;
    return out;
  }
  double ini_value(const std::string& file, const std::string& section, const std::string& key, double def = -1) {
    IniFile f(storage(), file);
    return f.read_real(section, key, def);
  }
  // Centre of list row i (yy 0) at x.
  static float row_y(int i) { return 201 + 56.0f * i + 28; }

  TempDir assets_;
};

inline constexpr const char* kLikeCounts = "/quvinet/db/displayquviN.php";

}  // namespace mk::test

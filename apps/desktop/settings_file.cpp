/*
 * Carries deployment settings between the INI file, the command line and a Deployment. One table
 * of keys and member pointers drives reading, writing and overriding. For the command line to win,
 * apply_options has to run after read_settings on the same Deployment.
 */
#include "apps/desktop/settings_file.h"

#include "platform/ini.h"
#include "platform/storage.h"

namespace mk::desktop {

namespace {

constexpr const char* kSection = "deployment";

struct Field {
  const char* key;
  std::string Deployment::*value;
};
// The order counts: apply_options matches these entries by position.
constexpr Field kFields[] = {
    {"server_url", &Deployment::server_url},
    {"access_value", &Deployment::access_value},
    {"maker_url", &Deployment::maker_url},
    {"privacy_url", &Deployment::privacy_url},
    {"store_url_android", &Deployment::store_url_android},
    {"store_url_ios", &Deployment::store_url_ios},
};

}  // namespace

bool read_settings(const std::filesystem::path& file, Deployment& d) {
  auto text = read_file(file);
  if (!text) return false;
  IniDocument doc = IniDocument::parse(*text);
  for (const Field& f : kFields) {
    std::string v = doc.read_string(kSection, f.key, "");
    if (!v.empty()) d.*f.value = v;
  }
  return true;
}

bool write_settings_template(const std::filesystem::path& file, const Deployment& d) {
  std::string text =
      "; maqamkeys: deployment settings. Take the \";\" off a key to set it; a key\n"
      "; left out or empty keeps its default (shown). The command line\n"
      "; (maqamkeys --help) wins over this file.\n"
      "[" + std::string(kSection) + "]\n";
  for (const Field& f : kFields) text += ";" + std::string(f.key) + "=" + d.*f.value + "\n";
  // The file holds the access value: only its owner may read it.
  return write_file_atomic(file, text, nullptr, kPrivateFileMode);
}

void apply_options(const Options& o, Deployment& d) {
  // Must follow the order of kFields, one entry for each; a swapped pair would still compile and
  // fill the wrong fields.
  const std::optional<std::string>* given[] = {&o.server_url,  &o.access_value,
                                              &o.maker_url,   &o.privacy_url,
                                              &o.store_url_android, &o.store_url_ios};
  // An option that holds an empty string still overwrites the field, unlike an empty key in the
  // file.
  for (size_t i = 0; i < std::size(kFields); ++i)
    if (*given[i]) d.*kFields[i].value = **given[i];
}

}  // namespace mk::desktop

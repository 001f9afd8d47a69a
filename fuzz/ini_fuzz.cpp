// INI documents: every INI file the app reads (quvi2.ini, lastmm.ini, the
// song list files, the like files, the take list) goes through this parser.
// A document written and read again must keep every key and value.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_app.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mk;
  IniDocument doc = IniDocument::parse(fuzz::as_text(data, size));
  for (const auto& s : doc.sections())
    for (const auto& [key, value] : s.keys) {
      doc.read_real(s.name, key, 0);
      if (doc.read_string(s.name, key, "") != value) std::abort();
    }
  const std::string text = doc.to_text();
  IniDocument again = IniDocument::parse(text);
  if (again.to_text() != text) std::abort();
  doc.write_string("tt", "maxmax0", std::string(fuzz::as_text(data, size)));
  doc.write_real("qq", "n1", 3.5);
  doc.remove_key("tt", "maxmax0");
  doc.remove_section("qq");
  return 0;
}

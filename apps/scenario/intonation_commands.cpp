#include "apps/scenario/intonation_commands.h"

#include "core/json.h"
#include "core/key_pitch.h"
#include "platform/ini.h"
#include "tuning/intonation_choice.h"

namespace mk {

namespace {

// Joins value(0) to value(n - 1) with commas; n = 0 gives [].
template <typename F>
std::string json_list(int n, F value) {
  std::string o = "[";
  for (int i = 0; i < n; ++i) o += (i ? "," : "") + json_number(value(i));
  return o + "]";
}

void print_intonation(App& app, std::ostream& out) {
  const Intonation& in = app.intonation;
  out << "{\"intonation\":" << json_string(in.system) << ",\"reference\":" << json_number(in.reference)
      << ",\"natural\":" << json_list(kPitchClasses, [&](int c) { return in.natural_cents(c); })
      << ",\"lowered\":" << json_list(kPitchClasses, [&](int c) { return in.lowered_cents(c); })
      << ",\"keys\":" << json_list(kKeys, [&](int k) { return key_cents(app, k); }) << "}\n";
}

}  // namespace

std::optional<std::string> run_intonation_command(App& app, const std::vector<std::string>& w, std::ostream& out) {
  if (w.empty()) return std::nullopt;
  if (w[0] == "intonation") {
    if (w.size() == 1) {
      print_intonation(app, out);
      return "";
    }
    if (w.size() != 2) return "intonation needs one name";
    return choose_intonation(app, w[1]);
  }
  if (w[0] == "cents") {
    if (w.size() == 2 && w[1] == "reset") {
      reset_class_cents(app);
      return "";
    }
    // The word "natural" shifts the class and the value one place to the right, so "cents natural
    // E 10" has four words and "cents E 10" three.
    const bool natural = w.size() == 4 && w[1] == "natural";
    if (w.size() != (natural ? 4u : 3u)) return "cents needs a pitch class (C .. B) and a value";
    const int c = pitch_class_of(w[natural ? 2 : 1]);
    if (c < 0) return "unknown pitch class: " + w[natural ? 2 : 1];
    auto v = parse_number(w[natural ? 3 : 2]);
    if (!v) return "cents needs a number";
    return set_class_cents(app, c, *v, natural);
  }
  return std::nullopt;
}

}  // namespace mk

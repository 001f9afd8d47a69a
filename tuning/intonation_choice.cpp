/*
 * Changes the shared app.intonation from a system's name, cents set by hand or a reference pitch.
 * A name is resolved in intonation_of, first among the built-in systems and then as a Scala file
 * of the tunings folder, and the result is built in a local Intonation that replaces the shared
 * one only once nothing has failed. The setters all end in changed(), which re-tunes the keys and
 * then rewrites the settings section. At start-up read_intonation_setting goes the other way and
 * writes nothing back.
 */
#include "tuning/intonation_choice.h"

#include <cmath>

#include "core/key_pitch.h"
#include "core/settings.h"
#include "platform/ini.h"
#include "tuning/key_tuning.h"
#include "tuning/scala.h"
#include "tuning/tuning_systems.h"

namespace mk {

namespace {

constexpr const char* kSection = "intonation";
// Longest name of a tunings file, in bytes: room for any sensible title.
constexpr size_t kMaxTuningName = 100;
// Most files of the folder offered: far more than anyone pages through on the
// screen, and it bounds the list a crowded folder would make.
constexpr size_t kMaxTuningFiles = 500;

// The settings key of a class's cents by hand: "lowered E", "natural E".
std::string hand_key(int c, bool natural) {
  return std::string(natural ? "natural " : "lowered ") + kClassNames[static_cast<size_t>(c)];
}

// The length is tested first, as the subtraction would wrap around for a tail longer than s.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Why a name cannot be a file of the tunings folder; "" when it can.
std::string file_name_problem(std::string_view name) {
  if (name.empty()) return "no name";
  if (name.size() > kMaxTuningName) return "the name is longer than " + std::to_string(kMaxTuningName) + " bytes";
  if (name == "." || name == "..") return "the name is not a file name";
  // Refusing both separators keeps the name a single path component. The bytes are taken as
  // unsigned char because those of UTF-8 Arabic are 0x80 and up: where plain char is signed they
  // would be negative, fall below 0x20 and be refused.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return "the name holds a character a file name cannot";
  return "";
}

std::string folder_path(std::string_view name, const char* ext) {
  return std::string(kTuningsFolder) + "/" + std::string(name) + ext;
}

// The text of a tunings file, refused when larger than a Scala file can be.
std::string read_bounded(App& app, const std::string& path, std::string& text) {
  auto size = app.storage().file_size(path);
  if (!size) return "cannot read " + path;
  if (*size > kMaxScalaBytes) return path + " is larger than " + std::to_string(kMaxScalaBytes / 1024) + " KB";
  auto t = app.storage().read_text(path);
  if (!t) return "cannot read " + path;
  text = std::move(*t);
  return "";
}

// The intonation of "tunings/NAME.scl" with "NAME.kbm" when there is one.
std::string load_scala(App& app, std::string_view name, Intonation& out) {
  std::string problem = file_name_problem(name);
  if (!problem.empty()) return problem;
  std::string text;
  const std::string scl = folder_path(name, ".scl");
  if (!app.storage().exists(scl)) return "no tuning named " + std::string(name);
  if (std::string e = read_bounded(app, scl, text); !e.empty()) return e;
  ScalaScale scale;
  if (std::string e = parse_scl(text, scale); !e.empty()) return scl + ": " + e;
  KeyboardMap map;
  const std::string kbm = folder_path(name, ".kbm");
  // The map is optional: a missing file passes a null pointer to intonation_from_scala, but one
  // that exists and cannot be read or parsed fails the whole load.
  const bool has_map = app.storage().exists(kbm);
  if (has_map) {
    if (std::string e = read_bounded(app, kbm, text); !e.empty()) return e;
    if (std::string e = parse_kbm(text, map); !e.empty()) return kbm + ": " + e;
  }
  Intonation in;
  in.reference = app.intonation.reference;
  if (std::string e = intonation_from_scala(scale, has_map ? &map : nullptr, in); !e.empty())
    return scl + ": " + e;
  in.system = std::string(name);
  out = in;
  return "";
}

// The intonation of a choice's name, keeping the reference pitch and the
// family in use; "" or the problem.
std::string intonation_of(App& app, std::string_view name, Intonation& out) {
  if (ends_with(name, ".scl")) name.remove_suffix(4);
  Intonation in;
  // Built-in names win over files of the same name, which is why intonation_choices leaves such
  // files out and export_scala refuses such names.
  if (const TuningSystem* s = find_system(name)) {
    in = system_intonation(*s, app.intonation.family, app.intonation.spelling);
    in.reference = app.intonation.reference;
  } else if (std::string e = load_scala(app, name, in); !e.empty()) {
    return e;
  }
  // Family and spelling come from the maqam, not from the system, so they are carried over for a
  // Scala file too and are there when a built-in system is chosen next.
  in.family = app.intonation.family;
  in.spelling = app.intonation.spelling;
  out = in;
  return "";
}

void changed(App& app) {
  apply_intonation(app);
  write_intonation_setting(app);
}

}  // namespace

std::vector<std::string> intonation_choices(App& app) {
  std::vector<std::string> names;
  for (const TuningSystem& s : tuning_systems()) names.emplace_back(s.name);
  size_t files = 0;
  // The counter stands last in the condition, so only names that pass the other tests use up the
  // limit. The size test drops a file called just ".scl", whose name would be empty.
  for (const std::string& f : app.storage().list_files(kTuningsFolder))
    if (ends_with(f, ".scl") && f.size() > 4 && !find_system(f.substr(0, f.size() - 4)) &&
        files++ < kMaxTuningFiles)
      names.push_back(f.substr(0, f.size() - 4));
  return names;
}

std::string choose_intonation(App& app, std::string_view name) {
  Intonation in;
  if (std::string e = intonation_of(app, name, in); !e.empty()) return e;
  app.intonation = in;
  changed(app);
  return "";
}

std::string set_class_cents(App& app, int c, double cents, bool natural) {
  if (c < 0 || c >= kPitchClasses) return "no such pitch class";
  // NaN would pass both comparisons, and once stored it would mean that the class has no cents by
  // hand.
  if (!std::isfinite(cents) || cents < kMinCents || cents > kMaxCents) return "cents must lie from -100 to 100";
  (natural ? app.intonation.user_natural : app.intonation.user_lowered)[static_cast<size_t>(c)] = cents;
  changed(app);
  return "";
}

void reset_class_cents(App& app) {
  // NaN marks a class without cents by hand; 0 could not, since it is a legal setting.
  app.intonation.user_lowered.fill(NAN);
  app.intonation.user_natural.fill(NAN);
  changed(app);
}

std::string set_reference(App& app, double hz) {
  if (!std::isfinite(hz) || hz < kMinReference || hz > kMaxReference)
    return "the reference pitch must lie from 415 to 466 Hz";
  app.intonation.reference = hz;
  changed(app);
  return "";
}

void read_intonation_setting(App& app) {
  IniFile ini(app.storage(), kSettingsFile);
  if (!ini.doc().has_section(kSection)) return;
  const std::string name = ini.read_string(kSection, "system", kDefaultSystem);
  const double hz = ini.read_real(kSection, "reference", kDefaultReference);
  // Must come before intonation_of, which copies the reference from app.intonation. A value out of
  // range is passed over and the present one stays.
  if (std::isfinite(hz) && hz >= kMinReference && hz <= kMaxReference) app.intonation.reference = hz;
  Intonation in;
  if (std::string e = intonation_of(app, name, in); !e.empty()) {
    app.pf.log("intonation " + name + ": " + e);
    // The reference taken above stays in force although the system was refused, so the keys may
    // still need tuning.
    if (!app.intonation.is_default()) apply_intonation(app);
    return;
  }
  for (int c = 0; c < kPitchClasses; ++c)
    for (bool natural : {false, true}) {
      const double v = ini.read_real(kSection, hand_key(c, natural), NAN);
      if (std::isfinite(v) && v >= kMinCents && v <= kMaxCents)
        (natural ? in.user_natural : in.user_lowered)[static_cast<size_t>(c)] = v;
    }
  app.intonation = in;
  if (!in.is_default()) apply_intonation(app);
}

void write_intonation_setting(App& app) {
  IniFile ini(app.storage(), kSettingsFile);
  // Only classes with cents by hand are written below, so without clearing the section first an
  // old "lowered E" would survive a reset and come back at the next start.
  ini.doc().remove_section(kSection);
  const Intonation& in = app.intonation;
  ini.write_string(kSection, "system", in.system);
  ini.write_real(kSection, "reference", in.reference);
  for (int c = 0; c < kPitchClasses; ++c)
    for (bool natural : {false, true}) {
      const double v = (natural ? in.user_natural : in.user_lowered)[static_cast<size_t>(c)];
      if (!std::isnan(v)) ini.write_real(kSection, hand_key(c, natural), v);
    }
  save_settings(app, ini);
}

std::string export_scala(App& app, std::string_view name) {
  if (std::string e = file_name_problem(name); !e.empty()) return e;
  if (find_system(name)) return "the name of a built-in system";
  Intonation in = app.intonation;
  // Only the copy gets the new name: exporting does not switch the instrument to the file.
  in.system = std::string(name);
  if (!app.storage().make_folder(kTuningsFolder)) return "cannot make the tunings folder";
  if (!app.storage().write_text(folder_path(name, ".scl"), scl_text(in)) ||
      !app.storage().write_text(folder_path(name, ".kbm"), kbm_text(in)))
    return "cannot write the tuning files";
  return "";
}

}  // namespace mk

// Choosing the intonation: a built-in system or a Scala file of the
// "tunings" folder, the cents of a lowered form set by hand, the reference
// pitch; and keeping the choice in the settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"

namespace mk {

// The folder of the app's storage whose Scala files (.scl, with an optional
// .kbm of the same name) join the built-in systems.
inline constexpr const char* kTuningsFolder = "tunings";

// The names of the choices: the built-in systems, then the folder's .scl
// files by name (without ".scl"), sorted.
std::vector<std::string> intonation_choices(App& app);

// Chooses a system by name: a built-in system or a Scala file of the tunings
// folder ("name" or "name.scl"). Keeps the reference pitch, clears the
// settings by hand, re-tunes the keys and stores the choice in the settings.
// "" on success, else why nothing changed.
std::string choose_intonation(App& app, std::string_view name);
// Sets the lowered form of class c at `cents` from its natural (or, with
// `natural`, the natural at `cents` from 12-EDO), kMinCents..kMaxCents;
// re-tunes the keys and stores it. "" or the problem.
std::string set_class_cents(App& app, int c, double cents, bool natural = false);
// Clears every setting by hand, of both forms.
void reset_class_cents(App& app);
// Sets the reference pitch (kMinReference..kMaxReference Hz).
std::string set_reference(App& app, double hz);

// The intonation settings of "quvi2.ini" (section "intonation"): read at
// start-up (a Scala file that is gone or bad gives the default system, with a
// log line) and written
// on every change.
void read_intonation_setting(App& app);
void write_intonation_setting(App& app);

// Writes the intonation in use as "tunings/NAME.scl" and "tunings/NAME.kbm",
// so that it can be chosen again or taken to another instrument. "" or the
// problem (a name that cannot be a file name, a failed write).
std::string export_scala(App& app, std::string_view name);

}  // namespace mk

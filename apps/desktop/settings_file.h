// The desktop's deployment settings: one INI file in the user's config
// folder, section [deployment], one key per field of mk::Deployment. A key
// that is missing or empty keeps its default; the command line wins over
// the file.
#pragma once

#include <filesystem>
#include <string>

#include "apps/desktop/options.h"
#include "platform/platform.h"

namespace mk::desktop {

// Reads the settings file over `d`; false when the file is missing or
// unreadable (then `d` is unchanged).
bool read_settings(const std::filesystem::path& file, Deployment& d);
// Writes a settings file that names every key with the value of `d`, each
// commented out, so that the defaults stay in force until the user sets one
// (whole or not at all).
bool write_settings_template(const std::filesystem::path& file, const Deployment& d);
// Applies the settings given on the command line.
void apply_options(const Options& o, Deployment& d);

}  // namespace mk::desktop

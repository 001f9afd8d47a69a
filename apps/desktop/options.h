// The desktop app's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mk::desktop {

struct Options {
  std::string storage_dir;    // "" for the default
  std::string assets_dir;     // "" for the default
  std::string settings_file;  // "" for the default
  std::string bank_cache;     // "" for the default
  // Deployment settings given on the command line; they win over the file.
  std::optional<std::string> server_url, access_value, maker_url, privacy_url,
      store_url_android, store_url_ios;
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool software = false;
  bool silent = false;
  bool render_bank = false;    // render the sound bank, then quit
  std::string font;
  std::string goto_screen;     // opened once the intro screen is reached
  std::string instrument;      // main instrument chosen once start-up is done
  long long frames = -1;       // run this many frames, then quit
  std::string screenshot;      // with frames: the last frame as PNG
  bool stats = false;
  // Low latency: the audio device's buffer asked for, in frames, and whether
  // a press starts its note when it arrives (off: in the next frame).
  int audio_buffer = 128;
  bool notes_on_arrival = true;
  // Run the scenario runner on this script instead ("-" standard input);
  // given after --headless or anywhere among the options.
  std::string headless_script;
  // Song export: the song file and the output (.wav, .mid); then quit.
  std::string export_song, export_out;
  // MIDI: the note of key C1, MIDI out on, the MIDI system ("alsa", "jack",
  // "" for either); unset values come from the settings file.
  std::optional<int> midi_base;
  bool midi_out = false;
  std::string midi_api;
};

enum class Parse { run, help, error };

// Reads the arguments (without the program name); `error` says what was wrong.
Parse parse_options(const std::vector<std::string>& args, Options& out, std::string& error);

// The text of --help.
std::string usage();

}  // namespace mk::desktop

/*
 * Reads the command line into Options, or stops with a one-line reason in error. parse_options
 * walks the arguments once: a table handles options that store a text, a chain of tests handles
 * flags and checked numbers, and the remaining arguments are collected. Rules that involve several
 * options are tested after the walk, so those options may come in either order. An option of the
 * table that is repeated keeps its last value. After an error Options may be half filled.
 */
#include "apps/desktop/options.h"

#include <charconv>

#include "midi/midi_keys.h"

namespace mk::desktop {

namespace {

// Takes the whole string or nothing: "12x", " 12", "+12", an empty string and a number too large
// for long long are refused. v may already hold 12 after "12x", so use it only when this returns
// true.
bool parse_int(const std::string& s, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at the first x, so "1280x720x2" fails on "720x2". w and h are written after both numbers
// pass, so a refused size leaves them as they were.
bool parse_size(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!parse_int(s.substr(0, x), a) || !parse_int(s.substr(x + 1), b)) return false;
  // Tested as long long, before the casts, so a huge number cannot wrap into the range.
  if (a < 320 || b < 180 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

// Plain text, not built from the code: a changed default, limit or option name must be changed
// here as well, such as the 64 to 4096 frames tested in parse_options.
std::string usage() {
  return R"(usage: maqamkeys [options]
       maqamkeys --headless SCRIPT [--storage DIR] [--assets DIR]
                 [--server-url URL [--access-value TEXT]]

The keyboard in a window: the layout scales to the window (F11 or Alt+Enter
toggles full screen).

Folders:
  --storage DIR             the app's storage (default $XDG_DATA_HOME/maqamkeys,
                            or ~/.local/share/maqamkeys)
  --assets DIR              the shipped files: pictures and sounds (default:
                            the installed share/maqamkeys/assets, else the
                            build's asset folder)
  --config FILE             the settings file (default
                            $XDG_CONFIG_HOME/maqamkeys/settings.ini)
  --cache DIR               the rendered sound bank (default
                            $XDG_CACHE_HOME/maqamkeys/sounds)

Deployment settings (each also a key of section [deployment] of the settings
file; the command line wins):
  --server-url URL          the library server's address
  --access-value TEXT       the access value sent with the server's requests
  --maker-url URL           the intro screen's first link
  --privacy-url URL         the intro screen's second link
  --store-url-android URL   the promotion icons' store address (Android)
  --store-url-ios URL       the promotion icons' store address (iOS)

Window:
  --fullscreen              start in full screen
  --size WxH                the window's size in points (default 1280x720)
  --software                draw with SDL's software renderer
  --font FILE               a font file to prefer for texts
  --silent                  no sound output (and no sound bank rendering)
  --audio-buffer FRAMES     the audio device's buffer, 64 to 4096 frames
                            (default 128; the device may grant another)
  --notes-in-frames         start a pressed key's note in the next frame
                            rather than when the press arrives

Playing:
  --instrument NAME         start with this main instrument instead of the
                            Piano (a selection name: Piano, Gitar, Qanoon,
                            Aud, Bazaq, Watariat, Bouq, Nay, Violin, Mijuiz,
                            Klarnet, Accordion, Rababa, Cello, Taud)

Runs for tests and measurements:
  --goto SCREEN             open SCREEN (e.g. main_r) once the intro is reached;
                            "on screen SCREEN" on standard error says when
  --frames N                run N frames, then quit
  --screenshot FILE         with --frames: save the last frame as a PNG file
  --render-bank             render the sound bank into its cache now (the
                            first start does it in the background), then quit
  --stats                   print the frame time (median, 99th percentile) of
                            600 frames of the main screen, then quit
  --headless SCRIPT         run the scenario runner on SCRIPT ("-" for
                            standard input) instead of the window; the
                            options may stand before or after SCRIPT
  --export SONG OUT         write the song file SONG as OUT, a WAV recording
                            (OUT.wav), a Standard MIDI File (OUT.mid) or
                            sheet music (OUT.musicxml), then quit

MIDI (also keys base, out and api of section [midi] of the settings file):
  --midi-base N             the MIDI note of key C1 (default 48)
  --midi-out                send every note played as MIDI (MPE, channels
                            2-16, quarter tones as pitch bends)
  --midi-api NAME           alsa or jack (default: whichever is there)

  --help                    this text
)";
}

Parse parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Each row has exactly one target. A plain string cannot tell an empty value from an option not
  // given; the optional ones can, so an empty text on the command line still counts as given.
  struct Valued {
    const char* name;
    std::string* plain;
    std::optional<std::string>* setting;
  };
  const Valued valued[] = {
      {"--storage", &o.storage_dir, nullptr},
      {"--assets", &o.assets_dir, nullptr},
      {"--config", &o.settings_file, nullptr},
      {"--cache", &o.bank_cache, nullptr},
      {"--font", &o.font, nullptr},
      {"--goto", &o.goto_screen, nullptr},
      {"--instrument", &o.instrument, nullptr},
      {"--screenshot", &o.screenshot, nullptr},
      {"--midi-api", &o.midi_api, nullptr},
      {"--server-url", nullptr, &o.server_url},
      {"--access-value", nullptr, &o.access_value},
      {"--maker-url", nullptr, &o.maker_url},
      {"--privacy-url", nullptr, &o.privacy_url},
      {"--store-url-android", nullptr, &o.store_url_android},
      {"--store-url-ios", nullptr, &o.store_url_ios},
  };
  bool headless = false;
  std::vector<std::string> plain;  // arguments that are not options
  // A lone "-" is not an option, so it can stand for standard input after --headless.
  auto is_option = [](const std::string& s) { return s.size() > 1 && s[0] == '-'; };
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because the name is cut at the = below while args[i] keeps the full text for the
    // unknown-option message.
    std::string a = args[i];
    if (!is_option(a)) {
      plain.push_back(a);
      continue;
    }
    std::string value;
    bool has_value = false;
    // --name=value is the same as --name value.
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      // Cut at the first =, so the value may hold more of them: --font=a=b gives "a=b".
      value = a.substr(eq + 1);
      a.resize(eq);
      has_value = true;
    }
    // Gives the value after = when there is one, even an empty one; else moves i to the next
    // argument and uses that, even if it starts with a dash.
    auto take = [&](std::string& into) {
      if (!has_value) {
        if (i + 1 >= args.size()) {
          error = a + " needs a value";
          return false;
        }
        value = args[++i];
      }
      into = value;
      return true;
    };
    // Ends the parse at once: an error in an earlier argument is returned before this is reached,
    // and what follows is not looked at.
    if (a == "--help" || a == "-h") return Parse::help;
    bool done = false;
    for (const Valued& v : valued) {
      if (a != v.name) continue;
      std::string s;
      if (!take(s)) return Parse::error;
      if (v.plain) *v.plain = s;
      if (v.setting) *v.setting = s;
      done = true;
      break;
    }
    if (done) continue;
    // A new flag without a value belongs in this list too, or --flag=text would be accepted and
    // the text dropped.
    if (has_value && (a == "--fullscreen" || a == "--software" || a == "--stats" ||
                      a == "--silent" || a == "--render-bank" || a == "--notes-in-frames" ||
                      a == "--midi-out")) {
      error = a + " takes no value";
      return Parse::error;
    }
    if (a == "--headless") {
      // The script follows, or stands anywhere else among the options.
      headless = true;
      // The script joins the plain arguments, where one count after the loop covers each way of
      // giving it. With --headless --silent run.txt the next argument is an option, so run.txt is
      // collected later.
      if (has_value) {
        plain.push_back(value);
      } else if (i + 1 < args.size() && !is_option(args[i + 1])) {
        plain.push_back(args[++i]);
      }
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--software") {
      o.software = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--silent") {
      o.silent = true;
    } else if (a == "--render-bank") {
      o.render_bank = true;
    } else if (a == "--midi-out") {
      o.midi_out = true;
    } else if (a == "--export") {
      // Two arguments must follow, whatever they look like; with i = 0 that takes at least 3
      // arguments in all. The = form holds one value and is refused.
      if (has_value || i + 2 >= args.size()) {
        error = "--export needs a song file and an output file";
        return Parse::error;
      }
      o.export_song = args[++i];
      o.export_out = args[++i];
    } else if (a == "--midi-base") {
      std::string s;
      if (!take(s)) return Parse::error;
      long long n = 0;
      if (!parse_int(s, n) || n < 0 || n > kMaxMidiBase) {
        error = "--midi-base wants a MIDI note from 0 to " + std::to_string(kMaxMidiBase) + ": " + s;
        return Parse::error;
      }
      o.midi_base = static_cast<int>(n);
    } else if (a == "--notes-in-frames") {
      o.notes_on_arrival = false;
    } else if (a == "--audio-buffer") {
      std::string s;
      if (!take(s)) return Parse::error;
      long long n = 0;
      // Below 64 frames the callback's own cost is too near the buffer's
      // time; above 4096 (85 ms) the keyboard is no longer playable.
      if (!parse_int(s, n) || n < 64 || n > 4096) {
        error = "--audio-buffer wants 64 to 4096 frames: " + s;
        return Parse::error;
      }
      o.audio_buffer = static_cast<int>(n);
    } else if (a == "--size") {
      std::string s;
      if (!take(s)) return Parse::error;
      if (!parse_size(s, o.width, o.height)) {
        error = "--size wants WIDTHxHEIGHT, at least 320x180: " + s;
        return Parse::error;
      }
    } else if (a == "--frames") {
      std::string s;
      if (!take(s)) return Parse::error;
      long long n = 0;
      // At least 1, so that a negative count can mean "not given" in the --screenshot test below.
      if (!parse_int(s, n) || n < 1) {
        error = "--frames wants a positive number: " + s;
        return Parse::error;
      }
      o.frames = n;
    } else {
      error = "unknown option: " + args[i];
      return Parse::error;
    }
  }
  // Waits for the end of the loop, since --headless may come after the script. Just the first
  // stray argument is named.
  if (!headless && !plain.empty()) {
    error = "unknown option: " + plain.front();
    return Parse::error;
  }
  if (headless) {
    // No script and one empty name get the first message; with two or more, the first two are
    // named.
    if (plain.size() != 1 || plain.front().empty()) {
      error = plain.size() < 2 ? "--headless needs a script (\"-\" for standard input)"
                            : "--headless takes one script: " + plain[0] + " and " + plain[1];
      return Parse::error;
    }
    o.headless_script = plain.front();
  }
  // An empty name passes as not given; case counts, so "ALSA" is refused.
  if (!o.midi_api.empty() && o.midi_api != "alsa" && o.midi_api != "jack") {
    error = "--midi-api wants alsa or jack: " + o.midi_api;
    return Parse::error;
  }
  // Tested after the loop, so --screenshot may stand before --frames.
  if (!o.screenshot.empty() && o.frames < 0) {
    error = "--screenshot needs --frames N";
    return Parse::error;
  }
  return Parse::run;
}

}  // namespace mk::desktop

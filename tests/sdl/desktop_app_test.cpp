// The desktop app's command line, settings file and folders, and the device
// services that need no window: opening web addresses, the recorder, the
// share sheet.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "apps/desktop/desktop_app.h"
#include "apps/desktop/options.h"
#include "apps/desktop/paths.h"
#include "apps/desktop/settings_file.h"
#include "platform/sdl/device.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/share.h"
#include "tests/support/app_fixture.h"
#include "tests/support/wait.h"

namespace mk::test {
namespace {

using desktop::Options;
using desktop::Parse;

// Sets an environment variable for the scope of a test.
class EnvVar {
 public:
  // Keeps the name pointer without copying it, so the name must outlive the object; the tests pass
  // string literals.
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // Copied into a string before setenv runs, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    // An empty optional means the variable was not set at all, which differs from set to an empty
    // string, so it is removed rather than restored as "".
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The arguments hold no program name: the first element is already an option or the script.
Parse parse(std::vector<std::string> args, Options& o, std::string& err) {
  return desktop::parse_options(args, o, err);
}

TEST(DesktopOptions, ReadsEveryOption) {
  Options o;
  std::string err;
  // Mixes both spellings, a value as the next argument and a value after an equals sign
  // (--assets=/a). The ASSERT ends the test on a refusal, before the optionals below are
  // dereferenced.
  ASSERT_EQ(parse({"--storage", "/s", "--assets=/a", "--config", "/c.ini", "--server-url",
                   "http://srv:1", "--access-value", "k", "--maker-url", "https://m",
                   "--privacy-url", "https://p", "--store-url-android", "https://sa",
                   "--store-url-ios", "https://si", "--fullscreen", "--size", "1920x1080",
                   "--software", "--silent", "--font", "/f.ttf", "--goto", "main_r", "--frames",
                   "30", "--screenshot", "out.png", "--stats", "--audio-buffer", "256",
                   "--notes-in-frames"},
                  o, err),
            Parse::run)
      << err;
  EXPECT_EQ(o.storage_dir, "/s");
  EXPECT_EQ(o.assets_dir, "/a");
  EXPECT_EQ(o.settings_file, "/c.ini");
  EXPECT_EQ(*o.server_url, "http://srv:1");
  EXPECT_EQ(*o.access_value, "k");
  EXPECT_EQ(*o.maker_url, "https://m");
  EXPECT_EQ(*o.privacy_url, "https://p");
  EXPECT_EQ(*o.store_url_android, "https://sa");
  EXPECT_EQ(*o.store_url_ios, "https://si");
  EXPECT_TRUE(o.fullscreen && o.software && o.silent && o.stats);
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  EXPECT_EQ(o.font, "/f.ttf");
  EXPECT_EQ(o.goto_screen, "main_r");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.audio_buffer, 256);
  // This switch works by clearing a flag: notes_on_arrival starts out true, as the untouched
  // Options below shows.
  EXPECT_FALSE(o.notes_on_arrival);
  Options d;
  EXPECT_EQ(d.audio_buffer, 128);  // low latency by default
  EXPECT_TRUE(d.notes_on_arrival);
}

TEST(DesktopOptions, RefusesBadInputWithAReason) {
  // Covers a missing value, numbers out of range or not numeric, half a size, an unknown name, a
  // value given to a plain switch, and a bare word without --headless. --screenshot is refused
  // alone here, though the full command above, which also has --frames, is accepted.
  const std::vector<std::vector<std::string>> bad = {
      {"--storage"},           {"--frames", "0"},          {"--frames", "ten"},
      {"--size", "12x7"},      {"--size", "1280"},         {"--bogus"},
      {"--fullscreen=yes"},    {"--screenshot", "x.png"},  {"stray"},
      {"--audio-buffer", "32"}, {"--audio-buffer", "8192"}, {"--notes-in-frames=1"},
  };
  for (const auto& args : bad) {
    Options o;
    std::string err;
    EXPECT_EQ(parse(args, o, err), Parse::error) << args[0];
    EXPECT_FALSE(err.empty());
  }
  Options o;
  std::string err;
  // Help wins even after a valid option has already been read.
  EXPECT_EQ(parse({"--frames", "3", "--help"}, o, err), Parse::help);
}

// The scenario runner's script may stand anywhere among the options, also
// after options that take values.
TEST(DesktopOptions, HeadlessTakesItsScriptInAnyOrder) {
  // In the fourth order the script comes before --headless, so a bare word cannot be refused as
  // soon as it is met; whether it is allowed depends on the rest of the line.
  const std::vector<std::vector<std::string>> orders = {
      {"--headless", "run.txt", "--server-url", "http://h:1", "--storage", "/s"},
      {"--headless", "--server-url", "http://h:1", "run.txt", "--storage", "/s"},
      {"--server-url", "http://h:1", "--storage", "/s", "--headless", "run.txt"},
      {"run.txt", "--storage=/s", "--server-url=http://h:1", "--headless"},
      {"--headless=run.txt", "--storage", "/s", "--server-url", "http://h:1"},
  };
  for (const auto& args : orders) {
    Options o;
    std::string err;
    ASSERT_EQ(parse(args, o, err), Parse::run) << err << " " << args[1];
    EXPECT_EQ(o.headless_script, "run.txt") << args[1];
    EXPECT_EQ(o.storage_dir, "/s") << args[1];
    // value_or makes an option that was never set fail the comparison instead of dereferencing an
    // empty optional.
    EXPECT_EQ(o.server_url.value_or(""), "http://h:1") << args[1];
  }
  Options in;
  std::string err;
  ASSERT_EQ(parse({"--headless", "-", "--storage", "/s"}, in, err), Parse::run) << err;
  EXPECT_EQ(in.headless_script, "-");
  // In turn: no script at all, an option where the script might stand, two scripts, and an empty
  // name after the equals sign. The message has to name --headless so the user knows which option
  // is at fault.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--headless"}, {"--headless", "--storage", "/s"}, {"--headless", "a", "b"}, {"--headless="}}) {
    Options o;
    EXPECT_EQ(parse(bad, o, err), Parse::error) << bad.back();
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  }
}

TEST(DesktopOptions, HelpListsEveryOption) {
  std::string u = desktop::usage();
  // This list is kept by hand: an option added to the parser but not here goes unchecked.
  for (const char* opt : {"--storage", "--assets", "--config", "--server-url", "--access-value",
                          "--maker-url", "--privacy-url", "--store-url-android", "--store-url-ios",
                          "--fullscreen", "--size", "--software", "--font", "--silent", "--goto",
                          "--frames", "--screenshot", "--stats", "--headless", "--help",
                          "--audio-buffer", "--notes-in-frames"})
    EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

TEST(DesktopSettings, FileOverDefaultsAndCommandLineOverFile) {
  TempDir d;
  // The maqamkeys folder is not created here, so writing the template has to create it as well as
  // the file.
  auto file = d.path() / "maqamkeys" / "settings.ini";
  Deployment defaults;
  Deployment dep;
  EXPECT_FALSE(desktop::read_settings(file, dep));
  ASSERT_TRUE(desktop::write_settings_template(file, dep));
  // It will hold the access value: only its owner may read it.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The template names every key but sets none.
  std::string text = *read_file(file);
  for (const char* key : {"server_url", "access_value", "maker_url", "privacy_url",
                          "store_url_android", "store_url_ios"})
    EXPECT_NE(text.find(std::string(";") + key + "="), std::string::npos) << key;
  Deployment back;
  // A value unlike the default, so that a template which set the key, even to its default, would
  // be noticed.
  back.server_url = "changed";
  ASSERT_TRUE(desktop::read_settings(file, back));
  EXPECT_EQ(back.server_url, "changed");
  EXPECT_EQ(back.maker_url, defaults.maker_url);

  // Replaces the template. The temporary stream closes at the end of the statement, so the text is
  // on disk before it is read. The lines try spaces around the equals sign, quotes to strip, an
  // empty value and a key in a foreign section.
  std::ofstream(file) << "; mine\n[deployment]\nserver_url = \"http://lib.example:9\"\n"
                         "access_value=\nprivacy_url=https://p.example\n[other]\nmaker_url=no\n";
  Deployment read;
  ASSERT_TRUE(desktop::read_settings(file, read));
  EXPECT_EQ(read.server_url, "http://lib.example:9");
  EXPECT_EQ(read.access_value, defaults.access_value);  // empty keeps the default
  EXPECT_EQ(read.privacy_url, "https://p.example");
  EXPECT_EQ(read.maker_url, defaults.maker_url);        // other sections do not count

  // Only privacy_url is given on the command line, so it alone may replace what the file supplied;
  // server_url must come through unchanged.
  Options o;
  o.privacy_url = "https://cli.example";
  desktop::apply_options(o, read);
  EXPECT_EQ(read.privacy_url, "https://cli.example");
  EXPECT_EQ(read.server_url, "http://lib.example:9");
}

TEST(DesktopPaths, FollowTheXdgFolders) {
  TempDir d;
  {
    // The inner block restores both variables at its end, before the fallback cases below set them
    // again.
    EnvVar data("XDG_DATA_HOME", (d.path() / "data").string());
    EnvVar config("XDG_CONFIG_HOME", (d.path() / "config").string());
    EXPECT_EQ(desktop::default_storage_dir(), d.path() / "data" / "maqamkeys");
    EXPECT_EQ(desktop::default_settings_file(), d.path() / "config" / "maqamkeys" / "settings.ini");
  }
  EnvVar home("HOME", d.path().string());
  // A relative path and an empty value both count as not set, so the folders fall back to their
  // usual places under HOME.
  EnvVar data("XDG_DATA_HOME", "relative/not/used");
  EnvVar config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(desktop::default_storage_dir(), d.path() / ".local/share" / "maqamkeys");
  EXPECT_EQ(desktop::default_settings_file(), d.path() / ".config/maqamkeys/settings.ini");
}

TEST(DesktopStats, MedianAndNinetyNinthPercentile) {
  std::vector<double> v;
  for (int i = 1; i <= 600; ++i) v.push_back(i);
  auto p = desktop::percentiles(v);
  // Results are members of the list, not interpolated: the 300th of 600 values for the median,
  // where averaging the middle pair would give 300.5, and the 594th (0.99 x 600) for the
  // percentile.
  EXPECT_EQ(p.median, 300);
  EXPECT_EQ(p.p99, 594);
  // No samples gives 0, and a single sample serves as its own percentile.
  EXPECT_EQ(desktop::percentiles({}).median, 0);
  EXPECT_EQ(desktop::percentiles({7}).p99, 7);
}

TEST(DesktopDevice, OpensAddressesAsOneArgumentWithoutAShell) {
  TempDir d;
  auto log = d.path() / "args.txt";
  auto opener = d.path() / "opener.sh";
  // A small script plays the opener: it writes its argument count on one line, then appends its
  // first argument with no newline. The stream is closed at once, since a file still open for
  // writing may not be executable.
  std::ofstream(opener) << "#!/bin/sh\necho \"$#\" > '" << log.string() << "'\nprintf '%s' \"$1\" >> '"
                        << log.string() << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  sdl::SdlDevice dev(opener.string());
  // The space, semicolon, $(...), ampersand and quotes would each mean something to a shell. One
  // would split the address or run touch, which the count of 1 and the absent pwned file rule out.
  const std::string url = "https://x.example/a b;c?q=$(touch " + (d.path() / "pwned").string() + ")&r='1'";
  // Success does not mean the opener has finished, so the log is polled until it holds "1", a
  // newline and the whole address: 2 + url.size() bytes.
  ASSERT_TRUE(dev.open_url(url));
  // The opener writes the count, then the argument: wait for both.
  ASSERT_TRUE(wait_until([&] { return read_file(log).value_or("").size() >= 2 + url.size(); },
                         [&] { dev.update(); }));
  std::ifstream in(log);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(std::filesystem::exists(d.path() / "pwned"));

  // Refused in turn: a scheme that is not a web address, a line break inside the address, and an
  // empty string.
  EXPECT_FALSE(dev.open_url("file:///etc/passwd"));
  EXPECT_FALSE(dev.open_url("https://x.example/\nnext"));
  EXPECT_FALSE(dev.open_url(""));
  // A program that cannot be started is reported to the caller as false.
  sdl::SdlDevice nobody("no-such-opener-program");
  EXPECT_FALSE(nobody.open_url("https://x.example/"));

  EXPECT_TRUE(dev.has_permission("android.permission.RECORD_AUDIO"));
  EXPECT_EQ(dev.os_name(), "desktop");
  // The bound is inclusive, so 3 allows four values. With even draws, the chance that 200 of them
  // miss one is about 4 x 0.75^200, far too small to make the test flaky.
  bool seen[4] = {};
  for (int i = 0; i < 200; ++i) {
    int r = dev.random_int(3);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 3);
    seen[r] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
  EXPECT_EQ(dev.random_int(0), 0);
  EXPECT_EQ(dev.random_int(-5), 0);
}

TEST(DesktopRecorder, RecordsAWavFileAndPlaysItBack) {
  // SDL reads this when its audio starts, so it is set before the recorder exists; declared first,
  // it is restored last, after the recorder is gone.
  EnvVar audio("SDL_AUDIODRIVER", "dummy");
  TempDir d;
  Storage st(d.path(), d.path());
  sdl::SdlRecorder rec(st);
  EXPECT_FALSE(rec.start("../outside.wav"));
  // A machine that cannot capture skips the rest, the playback checks included, rather than
  // failing.
  if (!rec.start("take1.wav")) GTEST_SKIP() << "no capture device: " << SDL_GetError();
  EXPECT_TRUE(rec.recording());
  EXPECT_FALSE(rec.start("take2.wav"));  // one at a time
  // Some sound from the microphone, then the end.
  EXPECT_TRUE(wait_until([&] { return rec.captured_samples() > 0; }, [&] { rec.update(); }));
  // The file is read straight after this, so its header sizes must be final once stop returns.
  rec.stop();
  EXPECT_FALSE(rec.recording());
  auto bytes = st.read_text("take1.wav");
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 44u);
  EXPECT_EQ(bytes->substr(0, 4), "RIFF");
  EXPECT_EQ(bytes->substr(8, 8), "WAVEfmt ");
  // Reads four bytes, lowest first: 44 AC 00 00 in hex gives 44100. Unsigned bytes avoid sign
  // extension, and the cast keeps the top byte from shifting into the sign bit of an int.
  auto u32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
  };
  // The RIFF size leaves out its own first 8 bytes and the data size leaves out the 44-byte
  // header: a 244-byte file holds 236 and 200.
  EXPECT_EQ(u32(4), bytes->size() - 8);
  EXPECT_EQ(u32(40), bytes->size() - 44);
  EXPECT_GT(u32(24), 0u);  // the rate

  // A short tone to play back.
  std::vector<std::int16_t> tone(4800, 1000);
  ASSERT_TRUE(st.write_text("tone.wav", sdl::SdlRecorder::wav_bytes(tone, 48000, 1)));
  ASSERT_TRUE(rec.play("tone.wav"));
  EXPECT_TRUE(rec.playing());
  rec.stop_playback();
  EXPECT_FALSE(rec.playing());
  EXPECT_FALSE(rec.play("missing.wav"));
  ASSERT_TRUE(st.write_text("junk.wav", "not a wav"));
  EXPECT_FALSE(rec.play("junk.wav"));
  // A take the check refuses never reaches the device.
  sdl::SdlRecorder strict(st, [](const std::string&, std::string* why) {
    *why = "too long";
    return false;
  });
  // The other recorder has just played this same file, so only the check can be what refuses it.
  EXPECT_FALSE(strict.play("tone.wav"));
  EXPECT_FALSE(strict.playing());
}

TEST(DesktopShare, CopiesIntoTheUsersFolderWithoutOverwriting) {
  TempDir d;
  // Points home at the temporary folder, so the copies never land in the real user's folders.
  EnvVar home("HOME", d.path().string());
  EnvVar config("XDG_CONFIG_HOME", (d.path() / "cfg").string());
  std::filesystem::create_directories(d.path() / "cfg");
  // $HOME stands literally in the file, and the reader has to expand it: the pictures folder
  // becomes Bilder under the temporary home.
  std::ofstream(d.path() / "cfg" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  Storage st(d.path() / "st", d.path());
  ASSERT_TRUE(st.write_text("notat1/sheet.jpg", "jpeg bytes"));
  std::vector<std::string> told;
  sdl::SdlShare share(st, [&](const std::string& where) { told.push_back(where); });
  ASSERT_TRUE(share.share("notat1/sheet.jpg", "Sheet", "", "image/jpeg"));
  // The same file again: its name is now taken, so the copy gets " (2)" before the extension and
  // the first one stays.
  ASSERT_TRUE(share.share("notat1/sheet.jpg", "Sheet", "", "image/jpeg"));
  auto first = d.path() / "Bilder" / "sheet.jpg";
  auto second = d.path() / "Bilder" / "sheet (2).jpg";
  EXPECT_EQ(read_file(first), "jpeg bytes");
  EXPECT_EQ(read_file(second), "jpeg bytes");
  EXPECT_EQ(told, (std::vector<std::string>{first.string(), second.string()}));
  EXPECT_FALSE(share.share("missing.jpg", "", "", "image/jpeg"));
  // This path leads back to a file that exists, so it is refused for climbing out of the storage
  // folder, not for being missing.
  EXPECT_FALSE(share.share("../st/notat1/sheet.jpg", "", "", "image/jpeg"));
  // Without a user-dirs entry: the usual folder under home.
  ASSERT_TRUE(st.write_text("take.wav", "RIFF"));
  // The sound type selects the music folder, for which the user-dirs file has no line.
  ASSERT_TRUE(share.share("take.wav", "", "", "audio/wav"));
  EXPECT_TRUE(std::filesystem::exists(d.path() / "Music" / "take.wav"));
}

}  // namespace
}  // namespace mk::test

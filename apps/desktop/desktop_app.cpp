/*
 * Turns parsed options into one run of the program: a bank render, a song export, a measured run,
 * a fixed number of frames or the normal window loop. run_desktop settles folders and settings
 * first and returns early for the jobs that need no window; otherwise it builds sound, host, app
 * and MIDI in that order and joins them with callbacks that refer to its locals. At the end MIDI
 * lets go first, then the app goes, then the host. desktop_main parses the arguments and picks
 * between this, the help text and the scenario runner.
 */
#include "apps/desktop/desktop_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "apps/desktop/desktop_midi.h"
#include "apps/desktop/asset_check.h"
#include "apps/desktop/desktop_sound.h"
#include "apps/desktop/export_command.h"
#include "apps/desktop/paths.h"
#include "apps/desktop/settings_file.h"
#include "apps/scenario/scenario.h"
#include "audio/sample_file.h"
#include "core/app.h"
#include "instruments/catalogue.h"
#include "instruments/voices.h"
#include "platform/sdl/host.h"

namespace mk::desktop {

namespace fs = std::filesystem;

namespace {

constexpr int kStatsFrames = 600;
constexpr int kStatsWarmup = 60;
constexpr int kStatsMaxStartFrames = 3000;

}  // namespace

// Takes its argument by value, since it sorts it and the caller's order must stay as it was. No
// values give 0 for both figures.
Percentiles percentiles(std::vector<double> v) {
  Percentiles p;
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  auto rank = [&](double q) {
    // Nearest rank is 1-based: of 5 values q = 0.5 gives ceil(2.5) = 3, so v[2], and q = 0.99
    // gives ceil(4.95) = 5, so v[4]. The clamp keeps the index inside the vector.
    size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(i, 1, v.size()) - 1];
  };
  p.median = rank(0.5);
  p.p99 = rank(0.99);
  return p;
}

int run_desktop(const Options& o, std::ostream& out, std::ostream& err) {
  fs::path storage = o.storage_dir.empty() ? default_storage_dir() : fs::path(o.storage_dir);
  fs::path assets = o.assets_dir.empty() ? default_assets_dir() : fs::path(o.assets_dir);
  fs::path settings = o.settings_file.empty() ? default_settings_file() : fs::path(o.settings_file);

  Deployment deployment;
  // A file named with --config that cannot be read is left alone; just the default path gets a
  // template. It is written before apply_options, so one run's command-line values do not end up
  // in it.
  if (!read_settings(settings, deployment) && o.settings_file.empty()) {
    // First run: leave a settings file with the defaults to edit.
    write_settings_template(settings, deployment);
  }
  apply_options(o, deployment);

  fs::path cache = o.bank_cache.empty() ? default_bank_cache() : fs::path(o.bank_cache);
  if (o.render_bank) {
    std::string error;
    ProgressLine progress(out, "rendering the sound bank");
    bool ok = DesktopSound::render_bank(cache, [&](double p) { progress(p); }, error);
    progress.end();
    if (!ok) {
      err << "maqamkeys: the sound bank failed: " << error << "\n";
      return 1;
    }
    out << "the sound bank is in " << cache.string() << "\n";
    return 0;
  }

  const MidiSettings midi = midi_settings(settings, o);
  const ExportSettings exports = desktop_export_settings(storage, cache, assets, midi.base);
  if (!o.export_song.empty()) return run_export(o, exports, cache, out, err);

  // The sound needs a clock now: the host, which has one of its own, takes the finished sound in
  // its constructor.
  sdl::SdlClock sound_clock;
  SoundSettings ss;
  ss.user_sounds = storage / "sounds";
  ss.bank_cache = cache;
  ss.shipped = assets / "sounds";
  ss.silent = o.silent;
  ss.buffer_frames = o.audio_buffer;
  DesktopSound sound(ss, sound_clock);

  sdl::HostOptions ho;
  ho.storage_root = storage;
  ho.app_files = assets;
  ho.window.width = o.width;
  ho.window.height = o.height;
  ho.window.fullscreen = o.fullscreen;
  ho.window.software = o.software || o.stats;
  ho.deployment = deployment;
  ho.font = o.font;
  ho.take_check = [](const std::string& path, std::string* why) {
    return probe_sample_file(path, kMaxTakeSeconds, why);
  };
  auto host = std::make_unique<sdl::SdlHost>(ho, sound.sound());
  if (!host->ok()) {
    err << "maqamkeys: " << host->error() << "\n";
    return 1;
  }
  if (!host->window().software_gl_driver().empty())
    host->platform().log("OpenGL draws in software here (" + host->window().software_gl_driver() +
                         "): drawing with SDL's software renderer");
  host->platform().log("sound: " + sound.description());
  sound.log = host->platform().log;
  const std::string no_pictures = missing_pictures(assets);
  if (!no_pictures.empty()) err << "maqamkeys: " << no_pictures << "\n";
  // While the sound bank renders, a thin bar at the bottom shows how far;
  // without pictures, a line at the top says why the screen is blank.
  host->overlay = [&sound, no_pictures](sdl::SdlDraw& d) {
    if (!no_pictures.empty()) {
      TextStyle ts;
      ts.color = Color{240, 200, 90, 255};
      ts.scale = 0.8f;
      ts.halign = HAlign::center;
      ts.wrap_width = 1200;
      d.text(no_pictures, 640, 300, ts);
    }
    if (!sound.rendering()) return;
    const Rect bar{340, 690, 600, 6};
    // The dark frame goes first, one unit larger on each side, or it would cover the fill; at
    // progress 0.5 the fill is 300 of 600 units wide.
    d.fill_rect({bar.x - 1, bar.y - 1, bar.w + 2, bar.h + 2}, Color{0, 0, 0, 160});
    d.fill_rect({bar.x, bar.y, bar.w * sound.render_progress(), bar.h}, Color{230, 190, 90, 230});
  };
  auto app = std::make_unique<App>(host->platform(), host->runtime());
  // The folders are the sampler's own, in the same order, so registers are looked for where the
  // sounds are.
  DesktopMidi midi_io(midi, host->clock, exports.wav.sound_folders);
  midi_io.log = host->platform().log;
  midi_io.attach(*app);
  // MIDI that arrives between frames wakes the loop and plays at once.
  midi_io.on_arrival([h = host.get()] { h->wake(); });
  // The arrival callback runs on MIDI's thread and does no more than wake the loop; the messages
  // themselves are taken here.
  host->woken = [&midi_io] { midi_io.take_now(); };
  BackgroundExport exporter(exports, default_export_dir());
  app->exporter = &exporter;
  app->play_on_arrival = o.notes_on_arrival;

  // --stats without --goto measures the main screen. With neither option the target is empty, and
  // both flags below start out true, so nothing is opened or reported.
  std::string target = o.stats && o.goto_screen.empty() ? screens::main : o.goto_screen;
  bool went = target.empty();
  bool arrived = target.empty();
  bool chosen = o.instrument.empty();
  host->before_frame = [&] {
    midi_io.update();
    sound.update();
    if (went && !arrived && app->screen() == target) {
      // For scripts and tests that act on the window once it shows SCREEN.
      arrived = true;
      host->platform().log("on screen " + target);
    }
    // Both requests below wait for the intro and run once: their flags are set first, so coming
    // back to the intro later does not repeat them. The instrument is changed before the screen is
    // left.
    if (app->screen() != screens::intro) return;
    if (!chosen) {
      // Start-up has loaded the Piano by now; the chosen instrument replaces it.
      chosen = true;
      if (!find_instrument(o.instrument))
        err << "maqamkeys: no instrument named " << o.instrument << "; playing the Piano\n";
      app->snd = o.instrument;
      give_intrument(*app);
      if (!find_instrument(o.instrument)) app->snd = "Piano";
    }
    if (!went) {
      went = true;
      app->goto_screen(target);
    }
  };
  app->start();
  if (!target.empty() && !host->runtime().has_screen(target)) {
    err << "maqamkeys: no screen named " << target << "\n";
    midi_io.on_arrival(nullptr);
    midi_io.detach();
    app.reset();
    host.reset();
    return 2;
  }

  int code = 0;
  if (o.stats) {
    // One frame at a time until the target shows; the limit ends the wait if it does not, and the
    // report names the screen actually showing.
    for (int i = 0; i < kStatsMaxStartFrames && app->screen() != target; ++i) host->run(1, false);
    host->run(kStatsWarmup, false);
    // Whatever was timed up to here is dropped, so the 600 frames below are the whole sample.
    host->clear_timings();
    host->set_record_timings(true);
    host->run(kStatsFrames, false);
    std::vector<double> frame, draw, present;
    for (const auto& t : host->timings()) {
      frame.push_back(t.frame_ms);
      draw.push_back(t.draw_ms);
      present.push_back(t.present_ms);
    }
    const auto& view = host->draw.view();
    out << "frames: " << frame.size() << " of screen " << app->screen() << ", renderer "
        << host->window().renderer_name() << ", " << view.output_w << "x" << view.output_h
        << " pixels\n";
    auto line = [&](const char* what, const std::vector<double>& v) {
      Percentiles p = percentiles(v);
      char buf[160];
      std::snprintf(buf, sizeof buf, "%-13s median %7.3f ms   p99 %7.3f ms\n", what, p.median, p.p99);
      out << buf;
    };
    // SDL batches the draw calls and carries them out when presenting.
    line("draw calls", draw);
    line("render+show", present);
    line("whole frame", frame);
  } else if (o.frames > 0) {
    // Capture is switched on for the last frame alone: with --frames 10, nine frames run without
    // it and the tenth is saved.
    host->run(o.frames - 1);
    if (!o.screenshot.empty()) host->set_capture(true);
    host->run(1);
    if (!o.screenshot.empty() && !host->save_capture(o.screenshot)) {
      err << "maqamkeys: cannot write " << o.screenshot << "\n";
      code = 1;
    }
  } else {
    host->run();
  }
  // The app first: it removes the screen's objects, whose destroy events
  // use it, while the runtime still exists.
  midi_io.on_arrival(nullptr);
  // Must come while the app exists: it takes MIDI's hook out of app->note_out.
  midi_io.detach();
  app.reset();
  host.reset();
  return code;
}

int desktop_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string error;
  switch (parse_options(args, o, error)) {
    case Parse::help:
      std::cout << usage();
      return 0;
    case Parse::error:
      std::cerr << "maqamkeys: " << error << "\n(maqamkeys --help lists the options)\n";
      return 2;
    case Parse::run:
      break;
  }
  if (!o.headless_script.empty()) {
    std::vector<std::string> s = {"maqamkeys"};
    if (!o.storage_dir.empty()) s.insert(s.end(), {"--storage", o.storage_dir});
    // The runner gets just the options passed here; the assets folder is named even when it is the
    // default.
    s.insert(s.end(), {"--assets", o.assets_dir.empty() ? default_assets_dir().string() : o.assets_dir});
    // A real library server for the runner, as maqamkeys-scenario takes it.
    if (o.server_url) s.insert(s.end(), {"--server-url", *o.server_url});
    if (o.access_value) s.insert(s.end(), {"--access-value", *o.access_value});
    s.push_back(o.headless_script);
    // The pointers lead into the strings of s, so s must not change from here on. The closing null
    // follows the convention of argv and is not counted in the size passed.
    std::vector<char*> sargv;
    for (auto& a : s) sargv.push_back(a.data());
    sargv.push_back(nullptr);
    return scenario_main(static_cast<int>(s.size()), sargv.data());
  }
  return run_desktop(o, std::cout, std::cerr);
}

}  // namespace mk::desktop

#include "core/app.h"

#include "core/intro.h"
#include "core/layout.h"
#include "core/main_screen.h"
#include "core/navigation.h"
#include "core/shell_hooks.h"
#include "core/startup.h"
#include "instruments/tone_screen.h"
#include "library/lab_screen.h"
#include "library/pickshare_screen.h"
#include "notation/notat_screen.h"
#include "notation/sheet_screen.h"
#include "notation/training_screen.h"
#include "rhythm/ekaa_screen.h"
#include "storage/music_screen.h"
#include "tuning/intonation_screen.h"
#include "tuning/main_controls.h"
#include "voice/mysongs_screen.h"
#include "voice/record_screen.h"

namespace mk {

App::App(Platform& platform, Runtime& runtime)
    : pf(platform), rt(runtime), hooks(std::make_unique<ShellHooks>()) {}

// Runs while the App's members still exist, so objects that refer to it go first. The runtime must
// outlive the App: owners destroy the App before the host.
App::~App() { rt.clear(); }

namespace {

ScreenDef startup_screen(App& app) {
  return {screens::startup, {[&app] { return std::make_unique<logo_o>(app); }}};
}

ScreenDef intro_screen(App& app) {
  // The two link buttons copy their url from here into their factories when the screen is defined,
  // not when the button is made.
  const Deployment& d = app.pf.deployment;
  return {screens::intro,
          {
              [&app] { return std::make_unique<lang_o>(app, "intro_bg"); },
              [&app] { return std::make_unique<arabic_o>(app); },
              [&app, url = d.maker_url] {
                return std::make_unique<LinkButton>(app, "privacy_o", "btn_link_maker",
                                                    layout::intro::kLinkMaker, url);
              },
              [&app, url = d.privacy_url] {
                return std::make_unique<LinkButton>(app, "privacy_o1", "btn_link_privacy",
                                                    layout::intro::kLinkPrivacy, url);
              },
              [&app] { return std::make_unique<promo_icon>(app, 0); },
              [&app] { return std::make_unique<promo_icon>(app, 1); },
              [&app] { return std::make_unique<black_fade_in_o_1>(app); },
          }};
}

}  // namespace

void App::start() {
  rt.define_screen(startup_screen(*this));
  rt.define_screen(intro_screen(*this));
  rt.define_screen(main_screen(*this));
  rt.define_screen(tone_screen(*this));
  rt.define_screen(mkamat_screen(*this));
  rt.define_screen(intonation_screen(*this));
  rt.define_screen(ekaa_screen(*this));
  rt.define_screen(music_screen(*this));
  rt.define_screen(notat_screen(*this));
  rt.define_screen(sheet_screen(*this));
  rt.define_screen(training_screen(
      *this, [this] { return std::make_unique<main_draw1>(*this, training_status_placement()); }));
  rt.define_screen(record_screen(*this));
  rt.define_screen(mysongs_screen(*this));
  rt.define_screen(lab_screen(*this));
  rt.define_screen(pickshare_screen(*this));
  rt.goto_screen(screens::startup);
}

}  // namespace mk

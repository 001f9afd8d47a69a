// The set of platform services one running app uses. A backend (headless or
// desktop) owns them; the app only sees these interfaces.
#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/net.h"
#include "platform/recorder.h"
#include "platform/share.h"
#include "platform/sound.h"
#include "platform/storage.h"

namespace mk {

// Deployment settings: what differs between installations of the app.
struct Deployment {
  std::string server_url = "http://127.0.0.1:8377";  // the library server
  std::string access_value = "12345";                // sent as `hash`
  std::string maker_url = "https://maqamkeys.example/";
  std::string privacy_url = "https://maqamkeys.example/privacy";
  std::string store_url_android = "https://play.example/store/apps/maqamkeys";
  std::string store_url_ios = "https://apps.example/app/maqamkeys";
};

struct Platform {
  Input& input;
  Draw& draw;
  Sound& sound;
  Clock& clock;
  Storage& storage;
  Net& net;
  Dialogs& dialogs;
  Device& device;
  Recorder& recorder;
  Share& share;
  Deployment deployment;
  // The runtime's log (debug lines such as "Extraction Failed!").
  std::function<void(const std::string&)> log = [](const std::string&) {};
};

}  // namespace mk

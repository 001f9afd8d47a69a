/*
 * Lists the main screen's recorder and player controls as factories, each making its object when
 * run. play and Pouse get no circle here and use their defaults, unlike on the training screen.
 */
#include "performance/main_controls.h"

#include "performance/pause.h"
#include "performance/player.h"
#include "performance/recorder.h"
#include "performance/seek_bar.h"
#include "performance/stop_play.h"

namespace mk {

void add_player_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<Record>(app); });
  objects.push_back([&app] { return std::make_unique<play>(app); });
  objects.push_back([&app] { return std::make_unique<Pouse>(app); });
  objects.push_back([&app] { return std::make_unique<StopPlay>(app); });
  objects.push_back([&app] { return std::make_unique<NAVzone>(app); });
}

}  // namespace mk

// The main screen's objects of this area: the save control and the song
// list button.
#pragma once

#include <vector>

#include "core/app.h"
#include "core/button.h"

namespace mk {

// The save control: a press asks for the song's name (after a recording of
// this run), the dialog's reply writes the song and adds it to the list.
class save : public Button {
 public:
  explicit save(App& app);
  const char* kind() const override { return "save"; }
  void pressed_on(int, const TouchPoint&) override;
  void async(const AsyncEvent& e) override;
};

// Appends the save control and the song list button to the main screen's objects.
void add_song_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk

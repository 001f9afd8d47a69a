// export_o: the song list's export control. A press writes the open song
// (the one last opened, from the list or the library, or saved) as a WAV
// recording, a Standard MIDI File and MusicXML sheet music into the user's
// music folder, off the frame loop; the control shows how far it got and a
// message says where the files went.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// Top right of the song list, beside the title.
inline constexpr Rect kExportButton{1090, 14, 180, 50};

class export_o : public AppObject {
 public:
  explicit export_o(App& app) : AppObject(app) { area = kExportButton; }
  const char* kind() const override { return "export_o"; }
  void released_on(int, const TouchPoint&) override;
  void step() override;
  void draw() override;
};

}  // namespace mk

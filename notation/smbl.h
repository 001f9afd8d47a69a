// The staff's note symbols: each note written on the notation screen is a
// symbol placed at its note's staff point that travels to the left.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// The white note (0 = C1 .. 14 = C3) whose staff point key k is written on:
// its own note for a white key, the white note below for a black key.
int smbl_note(int key);
// The staff points (white notes 0..14) of the ledger lines that white note
// n stands on or above: C1 below the staff, A2 and C3 above it.
std::vector<int> ledger_notes(int n);
// The picture state of key k's symbol: 0 natural, 1 quarter-flat, 2 sharp,
// 3 quarter-lowered sharp; + 4 for the second set (D2 and up, G#2 and Bb2).
int smbl_state(int key, double keytone);

// ObjSmbl: a symbol. Every frame it fades past the reading line (automatic
// mode) or holds the staff there (by-hand mode), goes when it has left the
// staff or faded out, and moves left with the playback speed while the
// staff runs.
class ObjSmbl : public AppObject {
 public:
  ObjSmbl(App& app, int key);
  const char* kind() const override { return "ObjSmbl"; }
  void create() override;
  void step() override;
  void draw() override;

  int key;
  int serial;          // its number in notatlist1
  int state;           // picture state, fixed when made
  double x, y;         // the notehead's point
  double opacity = 1;

 private:
  PictureId sprite_ = kNoPicture;
};

// make_smbl: creates key k's symbol at its staff point and returns it.
ObjSmbl& make_smbl(App& app, int key);
// The live symbol with a serial number, or nullptr.
ObjSmbl* find_smbl(App& app, int serial);
// Destroys every symbol and empties both queue lists.
void clear_smbls(App& app);

}  // namespace mk

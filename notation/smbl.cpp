#include "notation/smbl.h"

#include <cmath>

#include "core/layout.h"
#include "performance/pause.h"

namespace mk {

namespace {
// The white note under each black key 15..24: C#1 on C1, Eb1 on D1, ...
constexpr int kBlackOn[10] = {0, 1, 3, 4, 5, 7, 8, 10, 11, 12};
constexpr double kFadePerFrame = 0.06;
constexpr double kTravelAt100 = 12;
// Ledger lines: a stroke as wide as the notehead and its margins, in the
// staff's ink.
constexpr double kLedgerHalfWidth = 20, kLedgerThickness = 1.6;
constexpr Color kLedgerInk{38, 30, 22, 230};
}  // namespace

std::vector<int> ledger_notes(int n) {
  // The staff's lines are E1 G1 B1 D2 F2 (2, 4 .. 10): C1 stands on the
  // ledger line below, A2 and C3 on the first and second above (B2 above
  // the first).
  if (n <= 0) return {0};
  if (n >= 14) return {12, 14};
  if (n >= 12) return {12};
  return {};
}

int smbl_note(int key) {
  // An unknown key lands on note 0 rather than indexing kBlackOn out of range.
  if (key < 0 || key >= kKeys) return 0;
  return key < 15 ? key : kBlackOn[key - 15];
}

int smbl_state(int key, double keytone) {
  const bool black = key >= 15;
  const bool second = black ? key >= 23 : key >= 8;
  // Key 16 with a changed keytone gives 2 + 1 = 3; key 23 at keytone 1 gives 2 + 4 = 6.
  const int base = (black ? 2 : 0) + (keytone != 1 ? 1 : 0);
  return base + (second ? 4 : 0);
}

ObjSmbl::ObjSmbl(App& app, int k)
    : AppObject(app),
      key(k),
      serial(++app.smbl_serial),
      state(smbl_state(k, k >= 0 && k < kKeys ? app.keytone[static_cast<size_t>(k)] : 1)),
      x(layout::notation::kPointX),
      y(layout::notation::point_y(smbl_note(k))) {
  depth = 10;
}

void ObjSmbl::create() { sprite_ = app.draw().sprite("smbl"); }

void ObjSmbl::step() {
  const bool automatic = app.notat1 <= 2;
  if (x < layout::notation::kReadingX) {
    if (automatic) {
      opacity -= kFadePerFrame;
    } else {
      app.notatplay = 0;
      pause_event(app);
    }
  }
  if (x < 0 || opacity <= 0) {
    runtime().remove_object(*this);
    return;
  }
  // Moves whole units a frame: at a spedmusic of 95 the 11.4 is cut to 11.
  if (app.notatplay == 1) x -= std::floor(kTravelAt100 * app.spedmusic / 100);
}

void ObjSmbl::draw() {
  PictureStyle st;
  st.state = state;
  st.opacity = static_cast<float>(opacity < 0 ? 0 : opacity);
  // A note outside the staff stands on its ledger lines, which travel and
  // fade with it.
  Color ink = kLedgerInk;
  ink.a = static_cast<uint8_t>(kLedgerInk.a * st.opacity);
  for (int n : ledger_notes(smbl_note(key)))
    app.draw().fill_rect({x - kLedgerHalfWidth, layout::notation::point_y(n) - kLedgerThickness / 2,
                          2 * kLedgerHalfWidth, kLedgerThickness},
                         ink);
  app.draw().picture(sprite_, static_cast<float>(x - layout::notation::kSmblHeadX),
                     static_cast<float>(y - layout::notation::kSmblHeadY), st);
}

ObjSmbl& make_smbl(App& app, int key) { return app.rt.create<ObjSmbl>(app, key); }

ObjSmbl* find_smbl(App& app, int serial) {
  for (Object* o : app.rt.objects())
    if (auto* s = dynamic_cast<ObjSmbl*>(o); s && s->serial == serial) return s;
  return nullptr;
}

void clear_smbls(App& app) {
  for (Object* o : app.rt.objects())
    if (dynamic_cast<ObjSmbl*>(o)) app.rt.remove_object(*o);
  app.notatlist0.clear();
  app.notatlist1.clear();
}

}  // namespace mk

#include "tuning/tuning.h"

namespace mk {

namespace {
// Key index of each chromatic flag number 1..25 (index 0 unused).
constexpr int kKeyOfFlag[kKeys + 1] = {-1, 0,  15, 1,  16, 2,  3,  17, 4,  18, 5,  19, 6, 7,
                                       20, 8,  21, 9,  10, 22, 11, 23, 12, 24, 13, 14};
}  // namespace

int key_of_flag(int flag) { return (flag >= 1 && flag <= kKeys) ? kKeyOfFlag[flag] : -1; }

int flag_of_key(int key) {
  for (int n = 1; n <= kKeys; ++n)
    if (kKeyOfFlag[n] == key) return n;
  return -1;
}

void lower_key(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  tonekey_sub(app, flag_of_key(k)) = 1;
  app.keytone[k] = kQuarterTone;
  app.sound().set_pitch(app.InstroName[k], kQuarterTone);
}

void raise_key(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  tonekey_sub(app, flag_of_key(k)) = 0;
  app.keytone[k] = 1;
  app.sound().set_pitch(app.InstroName[k], 1);
}

void Mset_off(App& app) {
  app.keytone.fill(1);
  app.Tonekeysub.fill(0);
}

void All_to_1(App& app) {
  for (int k = 0; k < kKeys; ++k) {
    app.keytone[k] = 1;
    app.sound().set_pitch(app.InstroName[k], 1);
  }
}

}  // namespace mk

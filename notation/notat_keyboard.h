// The notation screen's keyboard. In automatic mode it plays like the main
// keyboard (main voice only) and writes each new press on the staff; in
// by-hand mode only the key of the oldest queued note sounds, takes that
// note off the staff and lets the staff run on.
#pragma once

#include <array>

#include "core/keyboard.h"

namespace mk {

// The key under (x, y) with the notation keyboard's bounds (all exclusive),
// or -1.
int notat_key_at(float x, float y);

class Keis_Control_Notat : public Keis_Control {
 public:
  using Keis_Control::Keis_Control;
  const char* kind() const override { return "Keis_Control_Notat"; }
  void create() override;
  void step() override;

  // The key each touch slot last took from the queue (-1 none).
  const std::array<int, kTouchPoints>& remembered() const { return slot_key_; }

 private:
  // Takes the queue's head for key k, pressed by touch slot `slot` (-1: a
  // held key).
  void take_head(int slot, int k);
  std::array<int, kTouchPoints> slot_key_{};
  // Keys held from the computer keyboard or MIDI that took a note while
  // held: like a finger's remembered key, one hold takes one note.
  std::array<bool, kKeys> held_took_{};
};

}  // namespace mk

// The desktop's MIDI out learns each instrument's register from the sound
// files on a thread of its own, and files that come later (the sound bank
// rendering on the first start) too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/desktop/desktop_midi.h"
#include "midi/midi_keys.h"
#include "midi/sounding_notes.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

class DesktopMidiTest : public AppTest {};

TEST_F(DesktopMidiTest, MidiOutLearnsTheRegistersFromTheSoundFilesAlsoLaterOnes) {
  TempDir sounds;
  auto put_set = [&](const std::string& prefix, int c1) {
    for (int k = 0; k < kKeys; ++k)
      write_key_sound(sounds.path() / (prefix + std::to_string(k) + ".wav"), c1 + key_semitone_of(k), 0.05);
  };
  put_set("Kanoon", 60);
  start_to_main();
  desktop::MidiSettings settings;
  settings.out = true;
  desktop::DesktopMidi midi(settings, host().clock, {sounds.path().string()});
  midi.attach(app());
  auto learned = [&](const char* prefix, int c1) {
    // Waits for the finder (its first look, then its first look again).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      midi.update();
      if (midi.sounding_notes()->c1(prefix) == c1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  EXPECT_TRUE(learned("Kanoon", 60));
  EXPECT_EQ(midi.sounding_notes()->c1("Piano"), kDefaultMidiBase) << "no files yet: the base";
  put_set("FLUT", 60);
  EXPECT_TRUE(learned("FLUT", 60)) << "files that came later";
  midi.detach();
}

}  // namespace
}  // namespace mk::test

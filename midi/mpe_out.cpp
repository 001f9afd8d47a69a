/*
 * Keeps one voice per member channel, while channel_of_key_ leads from a key back to the voice it
 * started. key_on() picks a voice, fills it and sends the note; key_off() ends it or marks it
 * ringing; update() follows the sound's pitch and ends the note once the sound has stopped.
 * Note-offs leave through end(), which also frees the voice. start() has to run before the first
 * note, since the bends are computed for the range it sets.
 */
#include "midi/mpe_out.h"

#include <algorithm>
#include <cmath>

#include "core/app.h"
#include "midi/midi_keys.h"

namespace mk {

namespace {

constexpr int kRpnMsb = 101, kRpnLsb = 100, kDataMsb = 6, kDataLsb = 38;
constexpr int kMpeConfiguration = 6;  // RPN 6: the zone's member channels
constexpr int kNoteOffVelocity = 64;

}  // namespace

MpeOut::MpeOut(Midi& midi, int base) : midi_(midi), notes_(base) {
  // Zero would name voice 0, so a key without a voice needs -1.
  channel_of_key_.fill(-1);
}

void MpeOut::send(int status, int d1, int d2) { midi_.send(midi::message(status, d1, d2)); }

void MpeOut::start() {
  // Lower zone: manager channel 1 with 15 member channels.
  const int manager = midi::kControl | 0;
  send(manager, kRpnMsb, 0);
  send(manager, kRpnLsb, kMpeConfiguration);
  send(manager, kDataMsb, kChannels);
  for (int v = 0; v < kChannels; ++v) {
    const int cc = midi::kControl | (kFirstChannel + v);
    send(cc, kRpnMsb, 0);
    send(cc, kRpnLsb, 0);
    send(cc, kDataMsb, kBendRangeSemitones);
    send(cc, kDataLsb, 0);
    send(cc, kRpnMsb, 127);  // RPN null: later data entries change nothing
    send(cc, kRpnLsb, 127);
    midi_.send(midi::bend(kFirstChannel + v, midi::kBendCentre));
  }
}

// Prefers the channel that has been free longest, so that a new note's bend disturbs a fading
// release tail as little as possible. At first every order is 0 and the lowest channel wins.
int MpeOut::pick_channel() {
  int best = -1;
  for (int v = 0; v < kChannels; ++v)
    if (voices_[static_cast<size_t>(v)].key < 0 &&
        (best < 0 || voices_[static_cast<size_t>(v)].order < voices_[static_cast<size_t>(best)].order))
      best = v;
  if (best >= 0) return best;
  // Every channel sounds: the oldest ringing note gives its channel up, or
  // else the oldest note.
  for (int pass = 0; pass < 2 && best < 0; ++pass)
    for (int v = 0; v < kChannels; ++v) {
      const Voice& voice = voices_[static_cast<size_t>(v)];
      if (pass == 0 && !voice.ringing) continue;
      if (best < 0 || voice.order < voices_[static_cast<size_t>(best)].order) best = v;
    }
  end(best);
  return best;
}

void MpeOut::end(int v) {
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.key < 0) return;
  send(midi::kNoteOff | (kFirstChannel + v), voice.note, kNoteOffVelocity);
  if (channel_of_key_[static_cast<size_t>(voice.key)] == v) channel_of_key_[static_cast<size_t>(voice.key)] = -1;
  voice.key = -1;
  voice.ringing = false;
  // While the voice is free, order tells when it was freed, which is what pick_channel() compares.
  voice.order = ++order_;
}

void MpeOut::key_on(App& app, int k, double gain) {
  if (k < 0 || k >= kKeys) return;
  // A note left ringing keeps its mapping, so pressing its key again ends that note before another
  // channel is picked.
  if (channel_of_key_[static_cast<size_t>(k)] >= 0) end(channel_of_key_[static_cast<size_t>(k)]);
  const int v = pick_channel();
  Voice& voice = voices_[static_cast<size_t>(v)];
  const SoundId sound = app.InstroName[k];
  voice.natural = notes_.note(app.sound().name(sound));
  const NoteBend nb = note_bend(voice.natural, app.sound().pitch(sound));
  voice.key = k;
  voice.ringing = false;
  voice.note = nb.note;
  voice.bend = nb.bend;
  voice.sound = sound;
  voice.order = ++order_;
  channel_of_key_[static_cast<size_t>(k)] = v;
  const int ch = kFirstChannel + v;
  midi_.send(midi::bend(ch, nb.bend));
  // A note-on with velocity 0 means note-off, hence the floor of 1. A gain of 0.5 gives 63.5,
  // which rounds to 64.
  voice.velocity = std::clamp(static_cast<int>(std::lround(gain * 127)), 1, 127);
  send(midi::kNoteOn | ch, nb.note, voice.velocity);
}

void MpeOut::key_off(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  const int v = channel_of_key_[static_cast<size_t>(k)];
  if (v < 0) return;
  Voice& voice = voices_[static_cast<size_t>(v)];
  // A sound left to ring out: the note ends with it (update()).
  if (app.ToneType == 0 && app.sound().playing(voice.sound)) {
    voice.ringing = true;
    return;
  }
  end(v);
}

void MpeOut::update(App& app) {
  Sound& s = app.sound();
  for (int v = 0; v < kChannels; ++v) {
    Voice& voice = voices_[static_cast<size_t>(v)];
    if (voice.key < 0) continue;
    if (!s.playing(voice.sound)) {
      end(v);
      continue;
    }
    const int natural = voice.natural;
    const double cents = ratio_cents(s.pitch(voice.sound));
    const double from_note = cents - 100.0 * (voice.note - natural);
    // With natural and note both 48, a ratio of 2 is 1200 cents away, so the note moves to 60 with
    // the bend centred. At exactly 200 cents it stays, its bend clamped to 16383.
    if (std::abs(from_note) > 100.0 * kBendRangeSemitones) {
      // Beyond the bend range (the octave switch): the note moves.
      const int key = voice.key;
      const bool ringing = voice.ringing;
      // end() sends the note-off with the old note number, so it runs before voice.note changes;
      // it also clears key and ringing, which is why both are saved first.
      end(v);
      const NoteBend nb = note_bend(natural, s.pitch(voice.sound));
      voice.key = key;
      voice.ringing = ringing;
      voice.note = nb.note;
      voice.bend = nb.bend;
      channel_of_key_[static_cast<size_t>(key)] = v;
      midi_.send(midi::bend(kFirstChannel + v, nb.bend));
      send(midi::kNoteOn | (kFirstChannel + v), nb.note, voice.velocity);
      continue;
    }
    const int bend = bend_for(natural, voice.note, cents);
    if (bend != voice.bend) {
      voice.bend = bend;
      midi_.send(midi::bend(kFirstChannel + v, bend));
    }
  }
}

void MpeOut::all_off() {
  for (int v = 0; v < kChannels; ++v) end(v);
}

}  // namespace mk

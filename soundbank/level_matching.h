// Evening out a rendered group: the decay of a sampled instrument's keys
// across the soundfont's zones, and the level of every group (an
// instrument's keys against each other and the instrument as a whole on its
// target). samples[i] belongs to jobs[i]; jobs of one group share its name.
#pragma once

#include <vector>

#include "audio/sample.h"
#include "soundbank/render_job.h"

namespace mk {

// Where a one-shot ends: once it has died this far under its peak.
constexpr double kRingOutFloorDb = -60;

// The keys of a struck or plucked General MIDI instrument decay alike: a
// soundfont's zones are recorded apart, and one key may ring twice as long
// as its neighbour. Each key's slow envelope (past its first 200 ms) is
// drawn to a straight line over the notes at every moment, keeping its own
// faster movements (beating), and the sound ends again where it has died
// kRingOutFloorDb under its peak. Other groups are left alone.
void match_decays(const std::vector<RenderJob>& jobs, std::vector<Sample>& samples,
                  int rate = 48000);

// Brings every group to its target loudness, the keys of an instrument
// evened out against each other, every sound's peak under full scale. An
// instrument's level is the middle of two measures of its keys: the
// attack and the second after it (sound_loudness_db), and the first 1.5 s
// integrated (integrated_loudness_db), so that a quickly dying set and a
// held one sound as loud by either.
void match_levels(const std::vector<RenderJob>& jobs, std::vector<Sample>& samples,
                  int rate = 48000);

}  // namespace mk

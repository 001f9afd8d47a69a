#include "soundbank/rhythm_bank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "soundbank/instrument_bank.h"

namespace mk {

namespace {

constexpr int kDrums = 9;  // the GM drum channel (channel 10 counted from 1)
constexpr double kMinLoop = 4.0;

// The families.
enum Family {
  kMaqsum, kBaladi, kSaidi, kMalfuf, kWahda, kAyoub, kSamai, kKhaleeji, kDabke, kMasmoudi,
  kChiftetelli, kZaffa, kRumba, kWaltz, kMarch, kFox, kKaratchi, kSudasi, kTurkish, kSlow,
  kMawal, kHeavy, kMaghreb, kFamilies
};

const std::array<RhythmPattern, kFamilies> kPatterns = {{
    {"maqsum", "DT-TD-T-", 0.5, 100},
    {"baladi", "DD-TD-T-", 0.5, 96},
    {"saidi", "DT-DD-T-", 0.5, 108},
    {"malfuf", "D--T--T-", 0.25, 120},
    {"wahda", "D--kT-k-", 0.5, 84},
    {"ayoub", "D-kDT-k-", 0.25, 112},
    {"samai", "D--T-DDT--", 0.5, 150},
    {"khaleeji", "D--DC-C-", 0.5, 96},
    {"dabke", "B-DTB-T-", 0.5, 112},
    {"masmoudi", "DD-kD-kTD-T-T-k-", 0.5, 104},
    {"chiftetelli", "D--kk-D-D-T--T--", 0.5, 124},
    {"zaffa", "D-TkT-T-D-T-T-kk", 0.5, 110},
    {"rumba", "X--X--X---X-X---", 0.25, 104},
    {"waltz", "D-T-T-", 0.5, 170},
    {"march", "B-S-B-S-", 0.5, 116},
    {"fox", "B-TkB-Tk", 0.5, 120},
    {"karatchi", "D--T-DT-", 0.5, 116},
    {"sudasi", "D-TD-T", 0.5, 138},
    {"turkish", "D-T-D-TTT", 0.5, 150},
    {"slow", "D---T-k-D-D-T---", 0.5, 132},
    {"mawal", "D-------T-------", 0.5, 120},
    {"heavy", "D-D-T--kD-k-T---", 0.5, 88},
    {"maghreb", "D-kTD-kTD-T-", 0.5, 132},
}};

// Which family a rhythm belongs to, from its label.
Family family_of(std::string_view n) {
  auto has = [&](const char* w) { return n.find(w) != std::string_view::npos; };
  if (has("Maqsom") || has("Sharqy") || has("Orienta") || has("Dance") || has("Tabla") || has("Solo"))
    return kMaqsum;
  if (has("Balady") || has("Shaaby") || has("Mahaba") || has("Arosa")) return kBaladi;
  if (has("Saidi") || has("Bahry") || has("Hachaa")) return kSaidi;
  if (has("Laf") || has("Mkhalif") || has("Huja") || has("Ktkfty") || has("Daza")) return kMalfuf;
  if (has("Wahda") || has("Beiaty") || has("Drama")) return kWahda;
  if (has("Ayob") || has("Zana") || has("Bandry") || has("Hiwa")) return kAyoub;
  if (has("Samiry") || has("Samry") || has("Mwshahat") || has("Ashory")) return kSamai;
  if (has("Khal") || has("Khel") || has("Khlj") || has("Emara") || has("Khbeity") || has("Adany") ||
      has("Jonoby") || has("Jinoby") || has("Joby") || has("Sawahily") || has("Dawsry") ||
      has("Yanb3awy") || has("Shakshka") || has("Tambora") || has("Sharih"))
    return kKhaleeji;
  if (has("Dabka") || has("Ataba") || has("Arb Arb")) return kDabke;
  if (has("Masmody") || has("Moraba")) return kMasmoudi;
  if (has("Shfttly") || has("Gepsy") || has("Jorjina")) return kChiftetelli;
  if (has("Zafa")) return kZaffa;
  if (has("Rumba") || has("Malaia") || has("Mashklny")) return kRumba;
  if (has("False")) return kWaltz;
  if (has("Marsh")) return kMarch;
  if (has("Fox")) return kFox;
  if (has("Karatchy")) return kKaratchi;
  if (has("Sdeisy") || has("Bakhta") || has("Basta")) return kSudasi;
  if (has("Turky")) return kTurkish;
  if (has("Slow")) return kSlow;
  if (has("Mawal")) return kMawal;
  if (has("Thaqeel") || has("Iraqy") || has("Kurdi")) return kHeavy;
  if (has("Moroc") || has("Jazair") || has("Amazigi")) return kMaghreb;
  return kMaqsum;
}

struct Voice {
  int key, velocity;
};

// The GM drum notes of a stroke, in the family's kit.
Voice stroke(char c, Family f) {
  const bool gulf = f == kKhaleeji || f == kSamai;
  switch (c) {
    case 'D': return gulf ? Voice{36, 104} : Voice{64, 110};  // kick drum / low conga
    case 'T': return gulf ? Voice{39, 92} : Voice{62, 96};    // clap / muted high conga
    case 'k': return {60, 62};                                // high bongo, soft
    case 'B': return {36, 112};                               // bass drum
    case 'S': return {38, 96};                                // snare
    case 'C': return {39, 96};                                // clap
    case 'R': return {54, 58};                                // tambourine
    case 'X': return {75, 96};                                // claves
    default: return {0, 0};
  }
}

}  // namespace

const RhythmPattern& rhythm_pattern(const std::string& label) {
  return kPatterns[static_cast<size_t>(family_of(label))];
}

RenderJob rhythm_job(const RhythmNames& catalogue, size_t s) {
  const Family f = family_of(catalogue.at(s).first);
  const RhythmPattern& p = kPatterns[static_cast<size_t>(f)];
  // The variation of this rhythm within its family, from its rank there:
  // four ways of filling the pattern, then tempos 3 % apart.
  int rank = 0;
  for (size_t o = 0; o < s; ++o) rank += family_of(catalogue[o].first) == f;
  const int v = rank % 4;
  const double bpm = p.bpm * (1 + 0.03 * (rank / 4 - 2));
  // Steps fall on whole samples at 48000 and 44100 Hz alike (1/300 s), so
  // both passes put every stroke on the same sample of the loop.
  const double step = std::round(p.step_beats * 60 / bpm * 300) / 300;
  const int steps = static_cast<int>(std::strlen(p.steps));
  const double bar = steps * step;
  const int bars = static_cast<int>(std::ceil(kMinLoop / bar - 1e-9));

  RenderJob job;
  job.name = catalogue[s].second;
  job.group = job.name;  // each loop levelled on its own
  job.shape = Shape::kLoop;
  job.channels = 1;
  job.length = bars * bar;
  job.loudness_db = -24;
  job.programs[kDrums] = 0;  // the standard kit
  // Two passes: the renderer keeps the second, whose start carries the
  // first pass's tails, so the loop wraps round seamlessly.
  for (int pass = 0; pass < 2; ++pass) {
    for (int b = 0; b < bars; ++b) {
      const bool last = b == bars - 1;
      for (int i = 0; i < steps; ++i) {
        char c = p.steps[i];
        // Ghost strokes in the rests (variations 1 and 3), a fill of ka
        // strokes closing the loop (variations 2 and 3).
        if (c == '-' && (v == 1 || v == 3) && i % 2 == 1) c = 'k';
        if (last && (v >= 2) && i >= steps - 2 && c == '-') c = 'k';
        const double t = pass * job.length + b * bar + i * step;
        const Voice vo = stroke(c, f);
        if (vo.key > 0) {
          // Accent the first stroke of the bar, soften the ghosts.
          const int vel = std::min(127, vo.velocity + (i == 0 ? 10 : 0) - (c == 'k' ? (i * 5) % 11 : 0));
          job.notes.push_back({t, step * 0.9, kDrums, vo.key, vel});
        }
        // The last variation closes the loop with a roll.
        if (last && v == 3 && i == steps - 1)
          job.notes.push_back({t + step / 2, step * 0.4, kDrums, stroke('k', f).key, 70});
        // A riq on the beats of some rhythms.
        if ((v == 2 || rank % 3 == 1) && f != kRumba && f != kMarch && std::fmod(i * p.step_beats, 1.0) == 0)
          job.notes.push_back({t, step * 0.5, kDrums, stroke('R', f).key, stroke('R', f).velocity});
        if (f == kRumba && i % 4 == 2) job.notes.push_back({t, step * 0.5, kDrums, 70, 60});  // maracas
        if (f == kRumba && (i == 6 || i == 14)) job.notes.push_back({t, step * 0.9, kDrums, 64, 92});
      }
    }
  }
  return job;
}

std::vector<RenderJob> rhythm_jobs(const RhythmNames& catalogue) {
  std::vector<RenderJob> jobs;
  jobs.reserve(catalogue.size());
  for (size_t s = 0; s < catalogue.size(); ++s) jobs.push_back(rhythm_job(catalogue, s));
  return jobs;
}

std::vector<RenderJob> full_bank_jobs(const RhythmNames& catalogue) {
  std::vector<RenderJob> jobs = bank_jobs();
  for (auto& j : rhythm_jobs(catalogue)) jobs.push_back(std::move(j));
  return jobs;
}

}  // namespace mk

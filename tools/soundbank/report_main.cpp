// maqamkeys-bank-report: measures a rendered sound bank and flags what is
// out of limits; exits 1 when anything is.
//
//   maqamkeys-bank-report DIR [--all] [--rate HZ] [--track NAME]
//
// --track NAME prints the pitch of one sound by both methods every 50 ms
// (over 200 ms windows), to see vibrato, drift and the loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/sample_file.h"
#include "tools/soundbank/bank_report.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/sound_shaping.h"

namespace {

int track(const std::string& dir, const std::string& name, int rate) {
  int note = -1;
  for (const auto& in : mk::bank_instruments())
    for (int k = 0; k < 25; ++k)
      if (std::string(in.prefix) + std::to_string(k) == name) note = mk::key_note(in, k);
  mk::Sample s;
  std::string error;
  if (note < 0 || !mk::load_sample_file((std::filesystem::path(dir) / (name + ".wav")).string(), rate, &s, &error)) {
    std::fprintf(stderr, "no key sound %s in %s %s\n", name.c_str(), dir.c_str(), error.c_str());
    return 2;
  }
  std::vector<float> mono = mk::mono_mix(s.data, s.channels);
  const double want = mk::midi_hz(note);
  const size_t w = static_cast<size_t>(rate / 5), hop = static_cast<size_t>(rate / 20);
  std::printf("%s: note %d, %.2f Hz, loop %lld..%lld\n", name.c_str(), note, want,
              static_cast<long long>(s.loop_start), static_cast<long long>(s.loop_end));
  for (size_t at = 0; at + w <= mono.size(); at += hop)
    std::printf("%6.2f s  period %+8.2f  partials %+8.2f\n", static_cast<double>(at) / rate,
                mk::cents(mk::period_pitch_hz(&mono[at], w, rate, want), want),
                mk::cents(mk::partial_fit_hz(&mono[at], w, rate, want), want));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::string traced;
  bool all = false;
  int rate = 48000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--all") all = true;
    else if (a == "--rate" && i + 1 < argc) rate = std::atoi(argv[++i]);
    else if (a == "--track" && i + 1 < argc) traced = argv[++i];
    else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
    else dir.clear(), i = argc;
  }
  if (dir.empty() || rate < 8000 || rate > 384000) {
    std::fprintf(stderr, "usage: maqamkeys-bank-report DIR [--all] [--rate HZ] [--track NAME]\n");
    return 2;
  }
  if (!traced.empty()) return track(dir, traced, rate);
  mk::BankReport report = mk::report_bank(dir, rate);
  mk::print_report(report, stdout, all);
  return report.flagged() == 0 ? 0 : 1;
}

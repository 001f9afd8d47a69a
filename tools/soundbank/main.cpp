// maqamkeys-soundbank: renders the instrument sound bank, the jingles and the rhythm loops
// into a folder of WAV files.
//
//   maqamkeys-soundbank --out DIR [--soundfont FILE] [--only NAME,NAME...]
//                       [--every-voice-from FILE] [--threads N] [--force] [--list]
//
// What is in DIR as its stamp file records it is kept; --force renders
// everything again and compares each file with the record.
// --every-voice-from FILE renders every General MIDI voice from that one
// soundfont (to compare sources with the bank report).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/rhythm_bank.h"

namespace {

// Returns 2 so that main can print the help and leave in one statement; 1 is kept for a render
// that failed.
int usage() {
  std::fprintf(stderr,
               "usage: maqamkeys-soundbank --out DIR [--soundfont FILE] "
               "[--only NAME,...] [--every-voice-from FILE] [--threads N] [--force] [--list]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  mk::BankSettings settings;
  std::string only, every_voice_from;
  bool force = false, list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--out" && (v = value())) settings.cache_dir = v;
    else if (a == "--soundfont" && (v = value())) settings.soundfont = v;
    else if (a == "--only" && (v = value())) only = v;
    else if (a == "--every-voice-from" && (v = value())) every_voice_from = v;
    else if (a == "--threads" && (v = value())) settings.threads = std::atoi(v);
    else if (a == "--force") force = true;
    else if (a == "--list") list = true;
    else return usage();
  }
  std::vector<mk::RenderJob> jobs = mk::full_bank_jobs(mk::bank_rhythms());
  if (list) {
    for (const auto& j : jobs) std::printf("%s\n", j.name.c_str());
    return 0;
  }
  if (settings.cache_dir.empty()) return usage();
  if (!every_voice_from.empty()) {
    if (!std::filesystem::is_regular_file(every_voice_from)) {
      std::fprintf(stderr, "no soundfont %s\n", every_voice_from.c_str());
      return 2;
    }
    for (auto& j : jobs)
      if (j.synth == mk::Synth::kGeneralMidi && j.tune_note >= 0) j.soundfont = every_voice_from;
  }
  if (!only.empty()) {
    std::vector<mk::RenderJob> picked;
    std::stringstream names(only);
    std::string name;
    while (std::getline(names, name, ','))
      for (const auto& j : jobs)
        if (j.name == name || j.group == name) picked.push_back(j);
    if (picked.empty()) {
      std::fprintf(stderr, "no sound named %s\n", only.c_str());
      return 2;
    }
    jobs = std::move(picked);
  }
  settings.force = force;
  mk::BankBuilder bank(settings, jobs);
  auto t0 = std::chrono::steady_clock::now();
  bank.start();
  int shown = -1;
  while (!bank.done()) {
    int pct = static_cast<int>(bank.progress() * 100);
    if (pct != shown) {
      std::fprintf(stderr, "\rrendering %3d%%", pct);
      shown = pct;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bank.wait();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "\r");
  if (bank.failed()) {
    std::fprintf(stderr, "failed: %s\n", bank.error().c_str());
    return 1;
  }
  const size_t rendered = jobs.size() - static_cast<size_t>(bank.kept());
  if (rendered == 0) {
    std::printf("up to date: %zu sounds in %s, every file as recorded\n", jobs.size(),
                settings.cache_dir.c_str());
  } else {
    std::printf("rendered %zu sounds into %s in %.1f s (%d kept as recorded)\n", rendered,
                settings.cache_dir.c_str(), secs, bank.kept());
  }
  for (const std::string& group : bank.rendered_again())
    std::printf("%s rendered again: its render differed from the recorded one\n", group.c_str());
  return 0;
}

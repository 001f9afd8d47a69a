// maqamkeys-webassets: encodes the rendered sound bank (a folder of WAV
// files) for the browser: NAME.ogg for every NAME.wav, and index.json with
// each sound's rate, length and loop region in seconds.
//
//   maqamkeys-webassets --bank DIR --out DIR [--quality Q] [--threads N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/webassets/sound_encoder.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr, "usage: maqamkeys-webassets --bank DIR --out DIR [--quality 0..1] [--threads N]\n");
  return 2;
}

// Sound names are file names the page puts in a URL and a JSON key.
bool plain_name(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string bank, out;
  // Vorbis quality 0.3 keeps the attacks clean; the whole bank is then
  // about 13 MB against 132 MB of WAV.
  double quality = 0.3;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--bank" && v) bank = argv[++i];
    else if (a == "--out" && v) out = argv[++i];
    else if (a == "--quality" && v) quality = std::clamp(std::atof(argv[++i]), 0.0, 1.0);
    else if (a == "--threads" && v) threads = std::max(1, std::atoi(argv[++i]));
    else return usage();
  }
  if (bank.empty() || out.empty()) return usage();
  std::error_code ec;
  fs::create_directories(out, ec);
  std::vector<fs::path> wavs;
  for (const auto& e : fs::directory_iterator(bank, ec))
    if (e.is_regular_file() && e.path().extension() == ".wav" && plain_name(e.path().stem().string()))
      wavs.push_back(e.path());
  if (ec || wavs.empty()) {
    std::fprintf(stderr, "maqamkeys-webassets: no WAV files in %s\n", bank.c_str());
    return 1;
  }
  std::sort(wavs.begin(), wavs.end());

  std::map<std::string, mk::webassets::EncodedSound> done;
  std::mutex lock;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i; (i = next++) < wavs.size();) {
      const std::string name = wavs[i].stem().string();
      const fs::path ogg = fs::path(out) / (name + ".ogg");
      mk::webassets::EncodedSound s;
      std::string error;
      if (!mk::webassets::encode_sound(wavs[i].string(), ogg.string(), quality, s, error)) {
        std::fprintf(stderr, "maqamkeys-webassets: %s\n", error.c_str());
        failed = true;
        continue;
      }
      std::lock_guard<std::mutex> g(lock);
      done[name] = s;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  std::ofstream index(fs::path(out) / "index.json");
  index << "{\n";
  bool first = true;
  char line[256];
  for (const auto& [name, s] : done) {
    std::snprintf(line, sizeof line, "%s\"%s\": {\"rate\": %d, \"frames\": %lld, \"loopStart\": %.9f, \"loopEnd\": %.9f}",
                  first ? "" : ",\n", name.c_str(), s.rate, s.frames, s.loop_start_s, s.loop_end_s);
    index << line;
    first = false;
  }
  index << "\n}\n";
  std::printf("encoded %zu sounds into %s\n", done.size(), out.c_str());
  return failed ? 1 : 0;
}

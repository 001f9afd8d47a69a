// Renders the app's artwork into the asset folder.
//
//   maqamkeys_artwork --out DIR --data DIR --svg DIR [--only SUBSTRING] [--list]
//
// --list prints every picture (path, size in layout units) without drawing.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
#include "jobs.h"
#include "preview.h"

namespace {

int usage() {
  // The caller returns the 2 as exit status, which sets a wrong command line apart from a failed
  // run, which gives 1.
  std::fprintf(stderr, "usage: maqamkeys_artwork --out DIR --data DIR --svg DIR [--only TEXT] [--list] [--jobs N] | --out DIR --preview DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, data, svg, only, preview;
  bool list = false;
  // hardware_concurrency may return 0 when the count is unknown, so the result is held between 1
  // and 8.
  unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it as an option. False when the option is the last argument.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    if (a == "--out") {
      if (!value(out)) return usage();
    } else if (a == "--data") {
      if (!value(data)) return usage();
    } else if (a == "--svg") {
      if (!value(svg)) return usage();
    } else if (a == "--only") {
      if (!value(only)) return usage();
    } else if (a == "--jobs") {
      std::string n;
      if (!value(n)) return usage();
      // atoi gives 0 for text that is not a number, which becomes one thread. The limit of 8
      // applies to the default, not to this value.
      threads = std::max(1, std::atoi(n.c_str()));
    } else if (a == "--preview") {
      if (!value(preview)) return usage();
    } else if (a == "--list") {
      list = true;
    } else {
      return usage();
    }
  }
  // Previews need just the output folder, so this mode ends before the data and SVG folders are
  // asked for.
  if (!preview.empty()) {
    if (out.empty()) return usage();
    int n = mk::art::write_previews(out, preview);
    std::printf("artwork: %d previews in %s\n", n, preview.c_str());
    return n > 0 ? 0 : 1;
  }
  // Listing writes no files and can do without --out, but building the jobs still needs the
  // inputs.
  if (data.empty() || svg.empty() || (!list && out.empty())) return usage();

  mk::art::Inputs in;
  in.svg_dir = svg;
  std::string error;
  if (!mk::art::read_lines(data + "/rhythm_names_ar.txt", in.rhythm_names_ar, error)) {
    std::fprintf(stderr, "artwork: %s\n", error.c_str());
    return 1;
  }
  if (in.rhythm_names_ar.size() != 120) {
    std::fprintf(stderr, "artwork: rhythm_names_ar.txt has %zu lines, expected 120\n", in.rhythm_names_ar.size());
    return 1;
  }

  std::vector<mk::art::Job> jobs = mk::art::all_jobs(in);
  if (!only.empty()) {
    // The text is matched anywhere in the path, so a folder name selects the whole folder.
    std::erase_if(jobs, [&](const mk::art::Job& j) { return j.path.find(only) == std::string::npos; });
  }
  if (list) {
    for (const auto& j : jobs) std::printf("%s %d %d\n", j.path.c_str(), j.width, j.height);
    return 0;
  }

  auto t0 = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex log;
  auto worker = [&] {
    // next++ hands each index to exactly one worker. With 3 jobs and 2 threads, indices 0 to 2 are
    // drawn, then each worker gets a number past the end (3 and 4) and stops.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const auto& j = jobs[i];
      mk::art::Canvas c(j.width, j.height);
      j.draw(c.cr());
      std::string err;
      if (!c.save_png(out + "/" + j.path, err)) {
        // The lock keeps messages from different threads apart. A failed picture is counted and
        // the worker goes on with the next.
        std::lock_guard<std::mutex> g(log);
        std::fprintf(stderr, "artwork: %s: %s\n", j.path.c_str(), err.c_str());
        ++failures;
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  // The workers use locals of main by reference, so they must have ended before the failures are
  // read and main returns.
  for (auto& t : pool) t.join();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  // The list of what was made, for the app's packaging and for checks.
  if (only.empty()) {
    std::ofstream m(out + "/artwork_manifest.txt");
    for (const auto& j : jobs) m << j.path << ' ' << j.width << ' ' << j.height << '\n';
  }
  std::printf("artwork: %zu pictures in %.2f s (%u threads)%s\n", jobs.size(), secs, threads,
              failures ? ", with failures" : "");
  return failures ? 1 : 0;
}

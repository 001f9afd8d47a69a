// Time of the readers of outside input against the size of the input: each
// must grow in proportion to it (a quadratic reader shows as 4x per 2x).
//   INI documents of N keys: ours beside GLib's GKeyFile, the same text.
//   split_load of a like-count body of N pieces.
//   A like-count reply of N counts stored and read back into the grid, as
//   the frame loop does in the frame the reply arrives.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/app.h"
#include "library/catalogue.h"
#include "platform/headless/host.h"
#include "platform/ini.h"
#include "storage/song_file.h"

#ifdef MK_HAVE_GLIB
#include <glib.h>
#endif

namespace {

std::string ini_text(int keys) {
  std::string text = "[qq]\n";
  for (int i = 0; i < keys; ++i) text += "n" + std::to_string(i) + "=" + std::to_string(i % 977) + "\n";
  return text;
}

std::string counts_body(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += std::to_string(i % 1000) + ",";
  return body + "__2,3";
}

void BM_IniParse(benchmark::State& state) {
  const std::string text = ini_text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(mk::IniDocument::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IniParse)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond);

#ifdef MK_HAVE_GLIB
void BM_GKeyFileParse(benchmark::State& state) {
  const std::string text = ini_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GKeyFile* f = g_key_file_new();
    g_key_file_load_from_data(f, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
    benchmark::DoNotOptimize(f);
    g_key_file_free(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GKeyFileParse)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond);
#endif

void BM_IniWriteKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    mk::IniDocument doc;
    for (int i = 0; i < n; ++i) doc.write_real("qq", "n" + std::to_string(i), i);
    benchmark::DoNotOptimize(doc.to_text());
  }
}
BENCHMARK(BM_IniWriteKeys)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond);

void BM_SplitLoad(benchmark::State& state) {
  const std::string body = counts_body(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(mk::split_load(",", body, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SplitLoad)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond);

// The whole reply handling of one frame: store the counts, update the grid.
void BM_LikeCountReply(benchmark::State& state) {
  std::random_device rd;
  const auto root = std::filesystem::temp_directory_path() / ("maqamkeys-bench-" + std::to_string(rd()));
  {
    mk::headless::HeadlessHost host(root / "storage", root / "files");
    mk::App app(host.platform(), host.runtime());
    app.pageonline = 0;
    // A grid of every song, as the list shows it.
    mk::LabGrid grid(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < grid.size(); ++i) grid[i].number = static_cast<int>(i + 1);
    const std::string body = counts_body(static_cast<int>(state.range(0)));
    for (auto _ : state) {
      mk::LikeCounts likes;
      mk::store_like_counts(app, body, &likes);
      mk::update_grid_counts(likes, grid);
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LikeCountReply)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Shaping and reordering the lines of a corpus of song titles, performer names
// and sung-text lines: ours (both entries) against FriBidi doing its bidi
// levels, Arabic joining, shaping with ligatures and reordering. UTF-8 in and
// out on both sides, one output string per line.
#include <benchmark/benchmark.h>
#include <fribidi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "text/arabic_shaping.h"

namespace {

// The static local is filled on the first call and returned by reference afterwards, so every
// benchmark works on the same lines and the file is read once. A file that cannot be opened yields
// no lines, just like an empty one, and both end the program with status 1 instead of timing an
// empty loop.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::ifstream in(MK_TEXT_CORPUS);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    if (out.empty()) {
      std::fprintf(stderr, "corpus missing: %s\n", MK_TEXT_CORPUS);
      std::exit(1);
    }
    return out;
  }();
  return lines;
}

// Call it after the timed loop, when iterations() is the final count. One iteration is a pass over
// the whole corpus: 3 lines in 1000 iterations count as 3000 items. Bytes are those of the input,
// without the newlines that getline removes.
void count_lines(benchmark::State& state) {
  std::size_t bytes = 0;
  for (const std::string& line : corpus()) bytes += line.size();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_AdjustArabicText1(benchmark::State& state) {
  // Built before timing starts, and the same object is handed to every call in every iteration.
  mk::LetterTableCache cache;
  for (auto _ : state) {
    for (const std::string& line : corpus()) {
      std::string shaped = mk::adjust_arabic_text1(cache, line);
      // Keeps the optimiser from dropping the call. The string dies inside the loop, so its
      // release is timed too, as in the other benchmarks here.
      benchmark::DoNotOptimize(shaped.data());
    }
  }
  count_lines(state);
}
BENCHMARK(BM_AdjustArabicText1);

void BM_AdjustArabicText(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : corpus()) {
      std::string shaped = mk::adjust_arabic_text(line);
      benchmark::DoNotOptimize(shaped.data());
    }
  }
  count_lines(state);
}
BENCHMARK(BM_AdjustArabicText);

// FriBidi with its working arrays allocated once, sized for the longest line.
class FribidiShaper {
 public:
  // A UTF-8 character takes at least one byte, so max_bytes also bounds the characters; going
  // back, each needs at most 4 bytes, plus room for the terminator. Nothing grows later: shape()
  // must not get a line longer than max_bytes, or it writes past the arrays.
  explicit FribidiShaper(std::size_t max_bytes)
      : text_(max_bytes + 1), types_(max_bytes + 1), brackets_(max_bytes + 1),
        levels_(max_bytes + 1), joining_(max_bytes + 1), utf8_(max_bytes * 4 + 4) {}

  std::string shape(const std::string& line) {
    FriBidiChar* s = text_.data();
    const FriBidiStrIndex n = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, line.data(), static_cast<FriBidiStrIndex>(line.size()), s);
    fribidi_get_bidi_types(s, n, types_.data());
    fribidi_get_bracket_types(s, n, types_.data(), brackets_.data());
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    // Returns the highest level plus one, so 0 can only mean failure.
    if (fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), n, &direction,
                                            levels_.data()) == 0) {
      return {};
    }
    fribidi_get_joining_types(s, n, joining_.data());
    // Refines joining_ in place from the neighbouring letters; fribidi_shape needs that result to
    // choose the letter forms.
    fribidi_join_arabic(types_.data(), n, levels_.data(), joining_.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    // Must run before the reordering, while the letters are still in logical order. A ligature
    // takes one slot and leaves a fill character in the other, so n stays valid for the arrays
    // beside s.
    fribidi_shape(flags, levels_.data(), n, joining_.data(), s);
    if (fribidi_reorder_line(flags, types_.data(), n, 0, direction, levels_.data(), s,
                             nullptr) == 0) {
      return {};
    }
    // Drops the fill characters in place: 5 slots with one fill give kept = 4. kept never passes
    // i, so no unread character is overwritten.
    FriBidiStrIndex kept = 0;
    for (FriBidiStrIndex i = 0; i < n; ++i) {
      if (s[i] != FRIBIDI_CHAR_FILL) s[kept++] = s[i];
    }
    const FriBidiStrIndex bytes =
        fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, s, kept, utf8_.data());
    return std::string(utf8_.data(), static_cast<std::size_t>(bytes));
  }

 private:
  std::vector<FriBidiChar> text_;
  std::vector<FriBidiCharType> types_;
  std::vector<FriBidiBracketType> brackets_;
  std::vector<FriBidiLevel> levels_;
  std::vector<FriBidiArabicProp> joining_;
  std::vector<char> utf8_;
};

void BM_FriBidi(benchmark::State& state) {
  // Measured in bytes, the unit the constructor expects, and outside the timed loop.
  std::size_t longest = 0;
  for (const std::string& line : corpus()) longest = std::max(longest, line.size());
  FribidiShaper shaper(longest);
  for (auto _ : state) {
    for (const std::string& line : corpus()) {
      std::string shaped = shaper.shape(line);
      benchmark::DoNotOptimize(shaped.data());
    }
  }
  count_lines(state);
}
BENCHMARK(BM_FriBidi);

}  // namespace

BENCHMARK_MAIN();

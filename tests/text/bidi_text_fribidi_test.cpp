// The screens' bidirectional text against the desktop's shaper: FriBidi lays
// out the same lines of Arabic with numbers, paths, Latin names, brackets
// and isolates, and both must draw the same code points.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fribidi_reference.h"
#include "text/bidi_text.h"
#include "text/utf8.h"
#include "text_test_util.h"

namespace mk {
namespace {

using testing::fribidi_display_text;
using testing::hex;

// FriBidi keeps the isolate marks (a renderer draws nothing for them) and
// leaves hamza as U+0621 where we draw its isolated form.
std::u32string fribidi_drawn(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : fribidi_display_text(text)) {
    if (c >= 0x2066 && c <= 0x2069) continue;
    out.push_back(c == 0x0621 ? 0xFE80 : c);
  }
  return out;
}

std::u32string u32(const char* utf8) { return utf8_decode(utf8); }

TEST(BidiTextFribidi, TheScreensLinesAgree) {
  const std::u32string fsi(1, kFirstStrongIsolate), pdi(1, kPopDirectionalIsolate);
  const std::vector<std::u32string> lines = {
      u32("الضبط: 53 كوما"),
      u32("الضبط: ") + fsi + u32("my rast") + pdi,
      u32("تم التصدير الى:"),
      fsi + u32("/tmp/a b/rast test.wav") + pdi,
      u32("تم التصدير الى ") + fsi + u32("/tmp/a b/rast test.wav") + pdi + u32(" و ") + fsi +
          u32("/tmp/a b/rast test.mid") + pdi,
      u32("الراست: 9 8 5 9 9 8 5"),
      u32("السيكاه 8192/6561 فوق الراست"),
      u32("كوما فيثاغورية واحدة (531441/524288) تحت طبيعيتها"),
      u32("سلم (2^(n/24)) متساو عام 1932"),
      u32("A4 = 440.0 Hz"),
      u32("المرجع 415.5 هرتز، -45.3 سنت، +1"),
      u32("Rast_Mi مقام"),
      u32("50% من 24-EDO"),
  };
  for (const std::u32string& line : lines) {
    EXPECT_EQ(hex(bidi_display(line)), hex(fribidi_drawn(line))) << utf8_encode(line);
  }
}

TEST(BidiTextFribidi, UnpairedBrackets) {
  for (const char* t : {"( ب", "ب (", "( 7 ب", "(7) ب (", "[x] ب (7) ("}) {
    const std::u32string line = u32(t);
    EXPECT_EQ(hex(bidi_display(line)), hex(fribidi_drawn(line))) << t;
  }
}

TEST(BidiTextFribidi, RandomLinesAgree) {
  // Words of Arabic letters (alef maksura joins differently by design),
  // numbers with their separators, Latin words, paths and signs, some in
  // isolates, with single spaces between them.
  std::vector<char32_t> letters;
  for (char32_t c = 0x0621; c <= 0x063A; ++c) letters.push_back(c);
  for (char32_t c = 0x0641; c <= 0x064A; ++c)
    if (c != 0x0649) letters.push_back(c);
  const std::vector<std::u32string> others = {U"12",  U"415.5", U"-45.3", U"+1",   U"9/8",  U"50%",  U"3:4",
                                              U"Hz",  U"A4",    U"mine",  U"/tmp", U"a/b",  U"(",    U")",
                                              U":",   U"-",     U"=",     U".",    U"(7)",  U"[x]",  U"2^(n/24)"};
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> percent(0, 99), words(1, 8), length(1, 6);
  std::uniform_int_distribution<size_t> letter(0, letters.size() - 1), other(0, others.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::u32string text;
    for (int w = words(rng); w > 0; --w) {
      if (!text.empty()) text.push_back(U' ');
      const int kind = percent(rng);
      std::u32string word;
      if (kind < 50) {
        for (int n = length(rng); n > 0; --n) word.push_back(letters[letter(rng)]);
      } else {
        word = others[other(rng)];
      }
      // An isolate around a word with a strong letter: FriBidi 1.0.8 lays
      // an isolate of neutrals alone out right to left, where the
      // algorithm (rule P3) makes it left to right.
      const bool strong = kind < 50 || word.find_first_of(U"Hzminetpab") != std::u32string::npos;
      if (strong && percent(rng) < 15) word = std::u32string(1, kFirstStrongIsolate) + word + kPopDirectionalIsolate;
      text += word;
    }
    if (text.size() < 2) continue;
    const bool rtl = percent(rng) < 90;
    if (!rtl) continue;  // the reference lays out right-to-left paragraphs
    ASSERT_EQ(hex(bidi_display(text)), hex(fribidi_drawn(text))) << utf8_encode(text);
  }
}

}  // namespace
}  // namespace mk

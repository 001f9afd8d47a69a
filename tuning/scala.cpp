/*
 * Reads Scala scale and keyboard map files into an `Intonation` and writes one back as the same
 * two formats. The parsers take text line by line into a local result; the conversion then lays
 * the scale's degrees on 12 or 24 places per octave and stores each class as its distance from
 * equal temperament. Reading functions return an empty string on success or a message for the
 * user, and touch `out` only on success. The writers use the 24-place layout that the conversion
 * accepts.
 */
#include "tuning/scala.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/number_text.h"

namespace mk {

namespace {

// Middle C at 12-EDO with A4 = 440 Hz.
const double kMiddleC = 440 * std::exp2(-9.0 / 12);

std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  // A line of blanks alone gives an empty view, which the parsers skip.
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The first word of a trimmed line.
std::string_view first_word(std::string_view s) {
  // What follows the first blank is dropped, so a remark after a pitch or a map entry does no
  // harm.
  size_t e = s.find_first_of(" \t");
  return e == std::string_view::npos ? s : s.substr(0, e);
}

// Calls f(line_number, line) for each line ("\n" or "\r\n" breaks).
template <typename F>
void each_line(std::string_view text, F f) {
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t e = text.find('\n', at);
    std::string_view line = text.substr(at, e == std::string_view::npos ? std::string_view::npos : e - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // `f` returns false to stop the reading early. A last line without a break is still passed on,
    // and a break at the very end adds no empty line.
    if (!f(++number, line)) return;
    if (e == std::string_view::npos) break;
    at = e + 1;
  }
}

bool whole(std::string_view w, long long& v) {
  auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  // The number must fill the word: "12x" fails, as does a value too large for `v`. `v` may have
  // been changed even when this returns false.
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool real(std::string_view w, double& v) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  auto r = read_double(w);
  // Infinity and NaN are refused here, so later range tests work on finite numbers.
  if (!r || !std::isfinite(*r)) return false;
  v = *r;
  return true;
}

std::string at_line(int n, const std::string& what) { return "line " + std::to_string(n) + ": " + what; }

// A pitch word: cents when it holds a period, else a ratio n/d or n.
std::string pitch_cents(std::string_view w, double& cents) {
  // The period decides: "2." is two cents, while "2" is the ratio 2/1, an octave of 1200 cents.
  // Cents may be negative.
  if (w.find('.') != std::string_view::npos) {
    if (!real(w, cents)) return "\"" + std::string(w) + "\" is not a number of cents";
    return "";
  }
  // Tested ahead of the unsigned reading below, which would refuse the sign with a less exact
  // message.
  if (!w.empty() && w.front() == '-') return "a ratio cannot be negative";
  size_t slash = w.find('/');
  std::string_view num = w.substr(0, slash);
  std::string_view den = slash == std::string_view::npos ? std::string_view("1") : w.substr(slash + 1);
  uint64_t n = 0, d = 0;
  auto a = std::from_chars(num.data(), num.data() + num.size(), n);
  auto b = std::from_chars(den.data(), den.data() + den.size(), d);
  if (num.empty() || den.empty() || a.ec != std::errc() || a.ptr != num.data() + num.size() ||
      b.ec != std::errc() || b.ptr != den.data() + den.size())
    return "\"" + std::string(w) + "\" is not a ratio or a number of cents";
  if (n == 0 || d == 0) return "a ratio needs two numbers above 0";
  // For 3/2 this is 1200 x (1.584963 - 1) = 701.955. Both numbers are above 0 by now, so the
  // logarithms are finite.
  cents = 1200 * static_cast<double>(std::log2(static_cast<long double>(n)) - std::log2(static_cast<long double>(d)));
  return "";
}

// Into (-600, 600].
double around_zero(double cents) {
  // The floor brings the value into 0 up to 1200, then the upper half moves down: 700 becomes
  // -500, -50 becomes 1150 and then -50 again, and -600 becomes 600.
  cents -= 1200 * std::floor(cents / 1200);
  return cents > 600 ? cents - 1200 : cents;
}

std::string cents_text(double c) {
  char buf[48];
  // A whole value keeps its decimals, 700 as 700.000000, and that period makes it read back as
  // cents instead of a ratio.
  std::snprintf(buf, sizeof buf, "%.6f", c);
  return buf;
}

}  // namespace

std::string parse_scl(std::string_view text, ScalaScale& out) {
  if (text.size() > kMaxScalaBytes) return "the file is larger than " + std::to_string(kMaxScalaBytes / 1024) + " KB";
  ScalaScale s;
  int state = 0;  // 0 description, 1 count, 2 pitches
  long long count = 0;
  std::string err;
  each_line(text, [&](int n, std::string_view line) {
    // Tested on the untrimmed line: a "!" after leading blanks does not start a comment.
    if (!line.empty() && line.front() == '!') return true;
    if (state == 0) {
      // Handled before blank lines are skipped, because an empty description still takes up its
      // line.
      s.description = std::string(trim(line));
      state = 1;
      return true;
    }
    std::string_view t = trim(line);
    if (t.empty()) return true;
    std::string_view w = first_word(t);
    if (state == 1) {
      if (!whole(w, count) || count < 0) {
        err = at_line(n, "the number of notes is not a whole number");
      } else if (count == 0) {
        err = at_line(n, "the scale has no notes");
      } else if (count > kMaxScalaNotes) {
        // The bound on the count also bounds the list, since reading stops once `count` pitches
        // are held.
        err = at_line(n, "the scale claims " + std::string(w) + " notes; at most " +
                             std::to_string(kMaxScalaNotes) + " are read");
      }
      state = 2;
      return err.empty();
    }
    double c = 0;
    std::string e = pitch_cents(w, c);
    if (!e.empty()) {
      err = at_line(n, e);
      return false;
    }
    s.cents.push_back(c);
    return static_cast<long long>(s.cents.size()) < count;  // text after the notes is not read
  });
  if (!err.empty()) return err;
  if (state < 2) return "the file has no number of notes";
  if (static_cast<long long>(s.cents.size()) < count)
    return "the scale names " + std::to_string(count) + " notes but holds " + std::to_string(s.cents.size());
  out = std::move(s);
  return "";
}

std::string parse_kbm(std::string_view text, KeyboardMap& out) {
  if (text.size() > kMaxScalaBytes) return "the file is larger than " + std::to_string(kMaxScalaBytes / 1024) + " KB";
  KeyboardMap m;
  // Values 0 to 6 are the header entries in file order, with the frequency at 5; from 7 on the
  // lines are map entries.
  int field = 0;
  std::string err;
  each_line(text, [&](int n, std::string_view line) {
    if (!line.empty() && line.front() == '!') return true;
    std::string_view t = trim(line);
    if (t.empty()) return true;
    std::string_view w = first_word(t);
    long long v = 0;
    if (field == 5) {
      if (!real(w, m.frequency) || m.frequency <= 0) err = at_line(n, "the frequency is not a number above 0");
    } else if (field < 7) {
      static constexpr const char* kWhat[7] = {"size of the map", "first note", "last note", "middle note",
                                               "reference note", "", "formal octave degree"};
      static constexpr long long kMax[7] = {kMaxMapSize, 127, 127, 127, 127, 0, kMaxScalaNotes};
      if (!whole(w, v) || v < 0 || v > kMax[field])
        err = at_line(n, std::string("the ") + kWhat[field] + " must be a whole number from 0 to " +
                             std::to_string(kMax[field]));
      // The store also runs after a failed check, which is harmless: `m` is local and the error
      // return drops it. Slot 5 is null because the frequency was handled above.
      int* slot[7] = {&m.size, &m.first, &m.last, &m.middle, &m.reference_note, nullptr, &m.octave_degree};
      *slot[field] = static_cast<int>(v);
    } else if (static_cast<int>(m.map.size()) < m.size) {
      if (w == "x" || w == "X") {
        // -1 marks an unmapped key; degree 0 is a real one, the scale's starting note.
        m.map.push_back(-1);
      } else if (!whole(w, v) || v < 0 || v > kMaxScalaNotes) {
        err = at_line(n, "a map entry must be a scale degree or x");
      } else {
        m.map.push_back(static_cast<int>(v));
      }
    } else {
      return false;  // text after the map is not read
    }
    ++field;
    return err.empty();
  });
  if (!err.empty()) return err;
  if (field < 7) return "the file ends before the formal octave degree";
  if (m.first > m.last) return "the first note lies above the last";
  m.map.resize(static_cast<size_t>(m.size), -1);  // entries left out are unmapped
  out = std::move(m);
  return "";
}

std::string intonation_from_scala(const ScalaScale& scale, const KeyboardMap* map, Intonation& out) {
  const int n = static_cast<int>(scale.cents.size());
  if (n == 0) return "the scale has no notes";
  std::vector<int> m;
  if (map && map->size > 0) {
    m = map->map;
  } else {
    // Without a map, place j plays degree j from 0 to n - 1; the last note of the scale is the
    // period, not a place.
    for (int j = 0; j < n; ++j) m.push_back(j);
  }
  const int places = static_cast<int>(m.size());
  if (places != 12 && places != 24)
    return map && map->size > 0
               ? "a keyboard map of " + std::to_string(places) + " keys does not fit: the keyboard takes 12 or 24"
               : "a scale of " + std::to_string(n) + " notes needs a keyboard map (.kbm) of 12 or 24 keys";
  // An octave degree of 0 means the last note of the scale.
  const int od = map && map->octave_degree > 0 ? map->octave_degree : n;
  if (od > n) return "the formal octave degree lies beyond the scale";
  // Degree 0 is the unwritten 1/1, so degree d sits at index d - 1. The lambda checks no bounds:
  // `od` is tested just before its use, and the map's degrees are tested below before the loop
  // that looks them up.
  auto degree = [&](int d) { return d == 0 ? 0.0 : scale.cents[static_cast<size_t>(d - 1)]; };
  const double period = degree(od);
  if (std::fabs(period - 1200) > kOctaveTolerance)
    return "the scale repeats at " + cents_text(period) + " cents; the keyboard repeats at the octave";
  for (int d : m)
    if (d > n) return "the map names degree " + std::to_string(d) + " of a scale of " + std::to_string(n);

  // NaN marks places without a note. The others hold the distance from the equal step: with 12
  // places, 386.3 cents at place 4 gives 386.3 - 400 = -13.7.
  std::vector<double> off(static_cast<size_t>(places), NAN);
  for (int j = 0; j < places; ++j)
    if (m[static_cast<size_t>(j)] >= 0)
      off[static_cast<size_t>(j)] = around_zero(degree(m[static_cast<size_t>(j)]) - 1200.0 / places * j);
  // Starts from the caller's intonation, so that its name, and its reference pitch when there is
  // no map, are kept.
  Intonation in = out;
  for (int c = 0; c < kPitchClasses; ++c) {
    const size_t at = static_cast<size_t>(c);
    const double nat = off[places == 12 ? at : 2 * at];
    in.natural[at] = std::isnan(nat) ? 0 : nat;
    in.lowered[at] = kDefaultLowered;
    if (places == 24) {
      // The lowered form lies one quarter-tone place below its natural: E (4) has its natural at 8
      // and this at 7, and C wraps round to 23.
      const double low = off[(2 * at + 23) % 24];
      // `low` is measured from a place 50 cents under the natural's, while `lowered` counts from
      // the natural itself. With E at 386 and its lowered form at 355, `low` is 5 and the natural
      // -14, giving 5 - 50 + 14 = -31.
      if (!std::isnan(low)) in.lowered[at] = low - 50 - in.natural[at];
    }
    if (std::fabs(in.natural[at]) > kMaxCents || in.lowered[at] < kMinCents || in.lowered[at] > kMaxCents)
      return std::string("the notes of ") + kClassNames[at] + " lie more than 100 cents from their places";
    in.user_lowered[at] = NAN;
    in.user_natural[at] = NAN;
  }
  if (map) {
    const int j = map->reference_note - map->middle;
    // A remainder that is never negative, so reference notes below the middle work: with 12
    // places, 57 against 60 gives j = -3, place 9 and octave -1.
    const int pos = ((j % places) + places) % places;
    const int oct = (j - pos) / places;
    if (m[static_cast<size_t>(pos)] < 0) return "the reference note is not mapped";
    const double ref_cents = degree(m[static_cast<size_t>(pos)]) + oct * period;
    // The frequency of the scale's 1/1. In equal temperament with note 69 at 440 Hz and middle
    // note 60, 440 is divided by 900 cents, giving about 261.63 Hz.
    const double one = map->frequency / std::exp2(ref_cents / 1200);
    // Compared with middle C and folded to the nearest octave, so a 1/1 placed whole octaves away
    // gives the same reference.
    const double hz = kDefaultReference * std::exp2(around_zero(1200 * std::log2(one / kMiddleC)) / 1200);
    // Written as a negated range so that NaN is refused too; the 1e-9 lets a limit value through
    // after rounding.
    if (!(hz >= kMinReference - 1e-9 && hz <= kMaxReference + 1e-9))
      return "the map's frequency puts A4 at " + cents_text(hz) + " Hz, outside 415 to 466";
    in.reference = hz;
  }
  // With this off, `intonation_follow_family` leaves the lowered forms just read in place when a
  // maqam is applied.
  in.builtin = false;
  out = in;
  return "";
}

std::string scl_text(const Intonation& in) {
  std::string t = "! " + in.system + ".scl\n!\nmaqamkeys intonation " + in.system + "\n 24\n!\n";
  const double c0 = in.natural_cents(0);
  for (int j = 1; j < 24; ++j) {
    // Odd and even steps share a class: 7 is the lowered E and 8 its natural, both class 4. Step
    // 23 wraps to class 0, the lowered C of the next octave, and keeps its 1200 cents in the line
    // below.
    const int c = (j + 1) / 2 % kPitchClasses;
    double p = 100.0 * ((j + 1) / 2) + in.natural_cents(c);
    if (j % 2 == 1) p += in.lowered_cents(c);  // the lowered form of the class above
    // Degree 0 must be 0 cents, so C's own shift is taken off each pitch; kbm_text puts it into
    // the frequency instead.
    t += " " + cents_text(p - c0) + "\n";
  }
  t += " 2/1\n";
  return t;
}

std::string kbm_text(const Intonation& in) {
  // As the reference note and the middle note are both 60, this is the frequency of 1/1 itself:
  // 261.625565 Hz when both shifts are 0 cents.
  const double hz = kMiddleC * std::exp2((in.reference_cents() + in.natural_cents(0)) / 1200);
  std::string t = "! " + in.system + ".kbm\n! Size of map:\n24\n! First MIDI note number to retune:\n0\n"
                  "! Last MIDI note number to retune:\n127\n"
                  "! Middle note where the first entry of the mapping is mapped to:\n60\n"
                  "! Reference note for which frequency is given:\n60\n"
                  "! Frequency to tune the above note to:\n" + cents_text(hz) + "\n"
                  "! Scale degree to consider as formal octave:\n24\n! Mapping.\n";
  // Each place maps to the degree of its own number, the order in which scl_text writes them.
  for (int j = 0; j < 24; ++j) t += std::to_string(j) + "\n";
  return t;
}

}  // namespace mk

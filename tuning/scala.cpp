/*
 * Turns Scala text into the keyboard's intonation and writes an intonation back as Scala text. The
 * two parsers fill a ScalaScale and a KeyboardMap, and intonation_from_scala combines them: it
 * works out the pitch of each of the 25 keys, requires the octaves to agree, and reduces the
 * result to one natural and one lowered value per pitch class. Problems travel as message strings,
 * with an empty string for success, and results are built in locals, so a failed call leaves the
 * caller's object as it was.
 */
#include "tuning/scala.h"

#include <algorithm>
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
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The first word of a trimmed line.
std::string_view first_word(std::string_view s) {
  size_t e = s.find_first_of(" \t");
  return e == std::string_view::npos ? s : s.substr(0, e);
}

// Calls f(line_number, line) for each line ("\n" or "\r\n" breaks).
template <typename F>
void each_line(std::string_view text, F f) {
  // Comment and blank lines are counted too, so the numbers match the file as an editor shows it.
  // The callback returns false to stop early, and a final line break does not produce an extra
  // empty line.
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t e = text.find('\n', at);
    std::string_view line = text.substr(at, e == std::string_view::npos ? std::string_view::npos : e - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!f(++number, line)) return;
    if (e == std::string_view::npos) break;
    at = e + 1;
  }
}

// The end pointer must reach the end of the word, so "12x" is refused instead of being read as 12.
// A number too large for the type also fails.
bool whole(std::string_view w, long long& v) {
  auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool real(std::string_view w, double& v) {
  // One leading plus sign is dropped before the number is read. On failure v keeps its earlier
  // value.
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  auto r = read_double(w);
  if (!r || !std::isfinite(*r)) return false;
  v = *r;
  return true;
}

std::string at_line(int n, const std::string& what) { return "line " + std::to_string(n) + ": " + what; }

// A pitch word: cents when it holds a period, else a ratio n/d or n.
std::string pitch_cents(std::string_view w, double& cents) {
  // The period alone decides the reading: "702." is 702 cents, while "3/2" and "2" are ratios.
  if (w.find('.') != std::string_view::npos) {
    if (!real(w, cents)) return "\"" + std::string(w) + "\" is not a number of cents";
    return "";
  }
  if (!w.empty() && w.front() == '-') return "a ratio cannot be negative";
  size_t slash = w.find('/');
  // Without a slash, substr takes the whole word as the numerator and the denominator is 1, so "2"
  // gives 1200 cents.
  std::string_view num = w.substr(0, slash);
  std::string_view den = slash == std::string_view::npos ? std::string_view("1") : w.substr(slash + 1);
  uint64_t n = 0, d = 0;
  auto a = std::from_chars(num.data(), num.data() + num.size(), n);
  auto b = std::from_chars(den.data(), den.data() + den.size(), d);
  if (num.empty() || den.empty() || a.ec != std::errc() || a.ptr != num.data() + num.size() ||
      b.ec != std::errc() || b.ptr != den.data() + den.size())
    return "\"" + std::string(w) + "\" is not a ratio or a number of cents";
  // Zero has to be refused before the logarithms below, which would give an infinite or undefined
  // result.
  if (n == 0 || d == 0) return "a ratio needs two numbers above 0";
  // For 3/2 this is 1200 * (1.58496 - 1), about 701.955 cents.
  cents = 1200 * static_cast<double>(std::log2(static_cast<long double>(n)) - std::log2(static_cast<long double>(d)));
  return "";
}

std::string cents_text(double c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", c);
  return buf;
}

}  // namespace

std::string parse_scl(std::string_view text, ScalaScale& out) {
  if (text.size() > kMaxScalaBytes) return "the file is larger than " + std::to_string(kMaxScalaBytes / 1024) + " KB";
  ScalaScale s;
  // The callback moves through these states as lines arrive; a line starting with "!" is skipped
  // in each of them and changes nothing.
  int state = 0;  // 0 description, 1 count, 2 pitches
  long long count = 0;
  std::string err;
  each_line(text, [&](int n, std::string_view line) {
    if (!line.empty() && line.front() == '!') return true;
    if (state == 0) {
      // The description is taken before the blank-line test below, so an empty line here counts as
      // an empty description. Skipping it would make the next line, the count, pass for the
      // description.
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
    // With a count of 12, the twelfth pitch returns false and ends the reading; a file that runs
    // out earlier is caught by the size check after the loop.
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
  // Counts the values read so far: 0 to 6 are the header in the order of KeyboardMap::lines, and
  // from 7 on each value is a map entry.
  int field = 0;
  std::string err;
  each_line(text, [&](int n, std::string_view line) {
    if (!line.empty() && line.front() == '!') return true;
    std::string_view t = trim(line);
    if (t.empty()) return true;
    std::string_view w = first_word(t);
    long long v = 0;
    if (field < 7) m.lines[static_cast<size_t>(field)] = n;
    // The frequency is the one header value that may have a fraction, so it is read apart; index 5
    // in the tables below only holds its place.
    if (field == 5) {
      if (!real(w, m.frequency) || m.frequency <= 0) err = at_line(n, "the frequency is not a number above 0");
    } else if (field < 7) {
      static constexpr const char* kWhat[7] = {"size of the map", "first note", "last note", "middle note",
                                               "reference note", "", "formal octave degree"};
      static constexpr long long kMax[7] = {kMaxMapSize, 127, 127, 127, 127, 0, kMaxScalaNotes};
      if (!whole(w, v) || v < 0 || v > kMax[field])
        err = at_line(n, std::string("the ") + kWhat[field] + " must be a whole number from 0 to " +
                             std::to_string(kMax[field]));
      // The value is stored even when the check above failed. That does no harm, since the error
      // makes parse_kbm return before m reaches the caller.
      int* slot[7] = {&m.size, &m.first, &m.last, &m.middle, &m.reference_note, nullptr, &m.octave_degree};
      *slot[field] = static_cast<int>(v);
    } else if (static_cast<int>(m.map.size()) < m.size) {
      if (w == "x" || w == "X") {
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

namespace {

// The keyboard's 25 keys, C1 to C3, by semitone.
constexpr int kKeyboardSemitones = 25;

// Rounds down for negative a too, where plain division rounds toward zero; b must be positive. For
// -1 and 12 it gives -(12 / 12) = -1, so the key just below the middle note falls in the octave
// below, at position 11.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The name of key k of the keyboard (0..24): "C1", "Eb2" ...
std::string key_name(int semitone) {
  return std::string(kClassNames[static_cast<size_t>(semitone % 12)]) + std::to_string(semitone / 12 + 1);
}

// A line number for a message: "line N: " or nothing when unknown.
std::string on_line(int n) { return n > 0 ? "line " + std::to_string(n) + ": " : ""; }

}  // namespace

// `out` is input as well as result: its reference pitch is used when there is no map, and fields
// not set here carry over. The checks on size, period and map degrees come first because the
// lambdas index the scale and the map without testing bounds.
std::string intonation_from_scala(const ScalaScale& scale, const KeyboardMap* map, Intonation& out) {
  const int n = static_cast<int>(scale.cents.size());
  if (n == 0) return "the scale has no notes";
  // A map of size 0 still supplies the range, middle note and reference, but the scale's own
  // length then serves as the repeating pattern.
  const bool patterned = map && map->size > 0;
  const int places = patterned ? map->size : n;
  if (places != 12 && places != 24)
    return patterned ? "a keyboard map of " + std::to_string(places) + " keys does not fit: the keyboard takes 12 or 24"
                     : "a scale of " + std::to_string(n) + " notes needs a keyboard map (.kbm) of 12 or 24 keys";
  const int od = map && map->octave_degree > 0 ? map->octave_degree : n;
  if (od > n) return "the formal octave degree lies beyond the scale";
  // Degree 0 is the implied 1/1, which the file does not list, so degree d sits at index d - 1.
  auto degree = [&](int d) { return d == 0 ? 0.0 : scale.cents[static_cast<size_t>(d - 1)]; };
  const double period = degree(od);
  if (std::fabs(period - 1200) > kOctaveTolerance)
    return "the scale repeats at " + cents_text(period) + " cents; the keyboard repeats at the octave";
  if (patterned)
    for (int d : map->map)
      if (d > n) return "the map names degree " + std::to_string(d) + " of a scale of " + std::to_string(n);

  // Without a map degree 0 is middle C (key 60) at the reference in use.
  const int middle = map ? map->middle : 60;
  const int first = map ? map->first : 0, last = map ? map->last : 127;
  // Cents of key `key` above the middle note's degree 0; false when unmapped.
  auto key_cents = [&](int key, double& cents) {
    const int j = key - middle;
    const int size = patterned ? places : n;
    // With 12 places and middle note 60, key 59 gives j = -1, o = -1 and i = 11. In an equal scale
    // that is 1100 - 1200 = -100 cents, one semitone below the middle note.
    const int o = floor_div(j, size), i = j - o * size;
    const int d = patterned ? map->map[static_cast<size_t>(i)] : i;
    if (d < 0) return false;
    cents = degree(d) + o * period;
    return true;
  };
  // The reference: cents from 440 Hz of the reference key's frequency.
  double ref_cents = 0, ref_hz_cents = out.reference_cents() - 900;  // middle C at the reference in use
  if (map) {
    // Only an unmapped reference note is refused here; one outside the first to last range still
    // serves to fix the pitch.
    if (!key_cents(map->reference_note, ref_cents)) return on_line(map->lines[4]) + "the reference note is not mapped";
    ref_hz_cents = 1200 * std::log2(map->frequency / kDefaultReference);
  }
  // A place's key number and the 12-EDO pitch of its natural, in semitones
  // from A4: C1 is key 48 (MIDI) or 36 (quarter tones).
  auto natural_key = [&](int semitone) { return places == 12 ? 48 + semitone : 36 + 2 * semitone; };
  // Cents from its 12-EDO natural of a place; `fallback` when it is not
  // retuned. `bad_line` names the range's line when the key lies outside it.
  auto place_cents = [&](int key, int semitone, double fallback, int& bad_line) {
    bad_line = key < first ? (map ? map->lines[1] : 0) : key > last ? (map ? map->lines[2] : 0) : 0;
    double c = 0;
    if (bad_line || !key_cents(key, c)) return fallback;
    // The last term removes the key's equal-tempered distance from A4, which is semitone 21. For
    // C2 in an equal scale without a map, at a reference of 440 Hz, this is -900 + 0 + 900 = 0.
    return ref_hz_cents + (c - ref_cents) - 100.0 * (semitone - 21);
  };

  // Every key of a class must get the same tuning: the keyboard plays one
  // tuning of a note in every octave.
  std::array<double, kPitchClasses> nat{}, low{};
  std::array<int, kPitchClasses> seen{}, seen_line{};
  seen.fill(-1);
  for (int semitone = 0; semitone < kKeyboardSemitones; ++semitone) {
    const size_t c = static_cast<size_t>(semitone % 12);
    int line_n = 0, line_l = 0;
    const double v = place_cents(natural_key(semitone), semitone, 0, line_n);
    // The lowered form has the key number just below its natural. Subtracting v makes l relative
    // to the retuned natural, not to the equal-tempered one: a natural at +10 and a lowered place
    // at -40 give -50.
    const double l = places == 24 ? place_cents(natural_key(semitone) - 1, semitone, kDefaultLowered, line_l) - v
                                  : kDefaultLowered;
    // The first key of a class sets its values and later octaves are compared with them. The line
    // is kept as well, since a mismatch may come from the first key lying outside the map's range.
    if (seen[c] < 0) {
      nat[c] = v;
      low[c] = l;
      seen[c] = semitone;
      seen_line[c] = line_n ? line_n : line_l;
    } else if (std::fabs(nat[c] - v) > kSameNoteCents || std::fabs(low[c] - l) > kSameNoteCents) {
      const int line = line_n ? line_n : line_l ? line_l : seen_line[c];
      return on_line(line) + key_name(seen[c]) + " and " + key_name(semitone) +
             " would sound different tunings of one note (" +
             (line ? "the map's first to last note leaves part of the keyboard untuned"
                   : "the map does not repeat at the octave") +
             "); the keyboard tunes a note alike in every octave";
    }
  }

  Intonation in = out;
  if (map) {
    // The reference pitch: where C's place puts A4, held to 415..466 Hz (a
    // frequency we wrote with 6 decimals may land a hair outside).
    double r = nat[0];
    const double lo = 1200 * std::log2(kMinReference / kDefaultReference),
                 hi = 1200 * std::log2(kMaxReference / kDefaultReference);
    if (r < lo - kReferenceToleranceCents || r > hi + kReferenceToleranceCents)
      return on_line(map->lines[5]) + "the map's frequency puts A4 at " +
             cents_text(kDefaultReference * std::exp2(r / 1200)) + " Hz, outside 415 to 466";
    r = std::clamp(r, lo, hi);
    // Clamped again in Hz, because the conversion back from cents can round to just past a limit.
    in.reference = std::clamp(kDefaultReference * std::exp2(r / 1200), kMinReference, kMaxReference);
  }
  const double r = in.reference_cents();
  for (int c = 0; c < kPitchClasses; ++c) {
    const size_t at = static_cast<size_t>(c);
    // The offsets in nat are measured from 440 Hz, so the reference is taken out here; otherwise
    // it would be counted twice.
    in.natural[at] = nat[at] - r;
    in.lowered[at] = low[at];
    if (std::fabs(in.natural[at]) > kMaxCents || in.lowered[at] < kMinCents || in.lowered[at] > kMaxCents)
      return std::string("the notes of ") + kClassNames[at] + " lie more than 100 cents from their places";
    // Overwrites the user values copied from `out`, so none from the earlier intonation survives
    // beside the new scale.
    in.user_lowered[at] = NAN;
    in.user_natural[at] = NAN;
  }
  in.builtin = false;
  out = in;
  return "";
}

std::string scl_text(const Intonation& in) {
  std::string t = "! " + in.system + ".scl\n!\nmaqamkeys intonation " + in.system + "\n 24\n!\n";
  const double c0 = in.natural_cents(0);
  for (int j = 1; j < 24; ++j) {
    // Odd steps are lowered forms and even steps naturals. Step 1 is class 1 lowered, step 2 class
    // 1 natural, and step 23 wraps to class 0, the lowered C of the next octave: 1200 less a
    // quarter tone.
    const int c = (j + 1) / 2 % kPitchClasses;
    double p = 100.0 * ((j + 1) / 2) + in.natural_cents(c);
    if (j % 2 == 1) p += in.lowered_cents(c);  // the lowered form of the class above
    // Pitches are written relative to the natural C, which is degree 0 and therefore not listed;
    // the closing 2/1 makes the count 24.
    t += " " + cents_text(p - c0) + "\n";
  }
  t += " 2/1\n";
  return t;
}

std::string kbm_text(const Intonation& in) {
  // Key 60 sounds the natural C, so the frequency includes C's own offset as well as the
  // reference. When the pair is read back, intonation_from_scala takes that sum as the reference
  // and measures the other naturals from it.
  const double hz = kMiddleC * std::exp2((in.reference_cents() + in.natural_cents(0)) / 1200);
  std::string t = "! " + in.system + ".kbm\n! Size of map:\n24\n! First MIDI note number to retune:\n0\n"
                  "! Last MIDI note number to retune:\n127\n"
                  "! Middle note where the first entry of the mapping is mapped to:\n60\n"
                  "! Reference note for which frequency is given:\n60\n"
                  "! Frequency to tune the above note to:\n" + cents_text(hz) + "\n"
                  "! Scale degree to consider as formal octave:\n24\n! Mapping.\n";
  // Each key maps to the degree of the same number, so key 59, one below the middle note, reaches
  // degree 23 an octave down: the lowered C.
  for (int j = 0; j < 24; ++j) t += std::to_string(j) + "\n";
  return t;
}

}  // namespace mk

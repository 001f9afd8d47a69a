/*
 * Keeps a performance's intonation in a section of its song file and brings it back on opening.
 * The writer leaves the section out for a default intonation, and its absence sends the reader to
 * the default. The reader fills a fresh Intonation and replaces app.intonation whole, so nothing
 * of the previous song's tuning stays except family and spelling.
 */
#include "storage/song_intonation.h"

#include <cmath>
#include <string>

namespace mk {

namespace {

std::string natural_key(int c) { return std::string("Natural ") + kClassNames[static_cast<size_t>(c)]; }
std::string lowered_key(int c) { return std::string("Lowered ") + kClassNames[static_cast<size_t>(c)]; }

// Both bounds are allowed; NaN and infinities fail.
bool in_range(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

void write_song_intonation(App& app, IniFile& f) {
  const Intonation& in = app.intonation;
  if (in.is_default()) return;
  f.write_string(kIntonationSection, "System", in.system);
  f.write_real(kIntonationSection, "Reference", in.reference);
  for (int c = 0; c < kPitchClasses; ++c) {
    f.write_real(kIntonationSection, natural_key(c), in.natural_cents(c));
    f.write_real(kIntonationSection, lowered_key(c), in.lowered_cents(c));
  }
}

void read_song_intonation(App& app, const IniFile& f) {
  if (!f.has_section(kIntonationSection)) {
    song_default_intonation(app);
    return;
  }
  Intonation in;
  {
    // Taken all or nothing: one class outside kMinCents..kMaxCents drops the stored name, the
    // reference and the other classes as well.
    Intonation stored;
    stored.system = f.read_string(kIntonationSection, "System", kDefaultSystem);
    stored.builtin = false;  // the stored values, not the system's of today
    stored.reference = f.read_real(kIntonationSection, "Reference", kDefaultReference);
    bool ok = in_range(stored.reference, kMinReference, kMaxReference);
    for (int c = 0; c < kPitchClasses; ++c) {
      const size_t at = static_cast<size_t>(c);
      // A missing key takes its fallback, which then goes through the same range test.
      stored.natural[at] = f.read_real(kIntonationSection, natural_key(c), 0);
      stored.lowered[at] = f.read_real(kIntonationSection, lowered_key(c), kDefaultLowered);
      ok = ok && in_range(stored.natural[at], kMinCents, kMaxCents) &&
           in_range(stored.lowered[at], kMinCents, kMaxCents);
    }
    if (ok) in = stored;
    else app.pf.log("song intonation out of range: the default is used");
  }
  in.family = app.intonation.family;
  in.spelling = app.intonation.spelling;
  app.intonation = in;
}

void song_default_intonation(App& app) {
  Intonation in;
  in.family = app.intonation.family;
  in.spelling = app.intonation.spelling;
  app.intonation = in;
}

}  // namespace mk

#include "tuning/tuning_systems.h"

#include <cmath>

namespace mk {

namespace {

// A Holdrian comma: the 53rd part of the octave.
constexpr double kComma53 = 1200.0 / 53;
// The Pythagorean comma, 531441/524288, in cents.
const double kPythagoreanComma = 1200 * std::log2(531441.0 / 524288.0);

// Each class's note as a number of pure fifths (3/2) from C: the natural as
// the keys are named (C C# D Eb E F F# G G# A Bb B), and the black keys
// spelled as sharps (C# D# F# G# A#) and as flats (Db Eb Gb Ab Bb).
constexpr std::array<int, kPitchClasses> kFifths = {0, 7, 2, -3, 4, -1, 6, 1, 8, 3, -2, 5};
constexpr std::array<int, kPitchClasses> kSharpFifths = {0, 7, 2, 9, 4, -1, 6, 1, 8, 3, 10, 5};
constexpr std::array<int, kPitchClasses> kFlatFifths = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};
// The naturals of Safi al-Din's gamut: its black keys are flats.
constexpr std::array<int, kPitchClasses> kGamutFifths = kFlatFifths;

using Cents = std::array<double, kPitchClasses>;

// The Pythagorean note of each class, in cents from 12-EDO.
Cents pythagorean(const std::array<int, kPitchClasses>& fifths) {
  Cents n{};
  const double fifth = 1200 * std::log2(1.5);
  for (int c = 0; c < kPitchClasses; ++c) {
    double cents = fifths[static_cast<size_t>(c)] * fifth;
    cents -= 1200 * std::floor(cents / 1200);  // into the octave above C
    n[static_cast<size_t>(c)] = cents - 100.0 * c;
  }
  return n;
}

// The 53-comma step of each class: a fifth is 31 commas, so a note n fifths
// from C lies 31n commas above it (whole tone 9, limma 4, apotome 5).
Cents commas53(const std::array<int, kPitchClasses>& fifths) {
  Cents n{};
  for (int c = 0; c < kPitchClasses; ++c) {
    int steps = (31 * fifths[static_cast<size_t>(c)]) % 53;
    if (steps < 0) steps += 53;
    n[static_cast<size_t>(c)] = steps * kComma53 - 100.0 * c;
  }
  return n;
}

std::array<FamilyLowering, 5> uniform(double cents) {
  return {{{"Rast", cents}, {"Baiati", cents}, {"Sekah", cents}, {"Saba", cents}, {"", cents}}};
}

const std::array<TuningSystem, kTuningSystems> kSystems = {{
    {"24-EDO", "ربع تون متساوي", "24 equal quarter tones",
     "24 equal divisions of the octave (2^(n/24)), the quarter-tone scale of Mikha'il Mishaqa "
     "and of the Cairo Congress of Arab Music, 1932",
     {}, uniform(kDefaultLowered),
     "أربعة وعشرون ربع تون متساوية في الأوكتاف، سلم ميخائيل مشاقة ومؤتمر الموسيقى العربية في القاهرة "
     "عام 1932",
     {}, {}},
    {"53-comma", "53 كوما", "53 Holdrian commas",
     "53 equal Holdrian commas (1200/53 cents): naturals on the Pythagorean steps "
     "(tone 9, limma 4, apotome 5 commas), neutral notes 2 commas below the natural, as the "
     "Syrian oud player Mohamed Alsiadi gives Arabic Rast in commas (9 7 6 9 9 7 6)",
     commas53(kFifths), uniform(-2 * kComma53),
     "53 كوما هولدرية متساوية في الأوكتاف: الطبيعية على درجات فيثاغورس (الطنين 9 كومات والبقية 4 "
     "والأبوتوم 5)، والنغمات المحايدة كومتان تحت طبيعيتها، كما يكتب عازف العود السوري محمد السيادي "
     "مقام الراست بالكومات: 9 7 6 9 9 7 6",
     commas53(kSharpFifths), commas53(kFlatFifths)},
    {"AEU", "أرل-أزكي-أوزديلك", "Arel-Ezgi-Uzdilek",
     "Arel-Ezgi-Uzdilek theory of Turkish makam music: naturals a chain of pure fifths from C, "
     "the koma-flat notes (segah 8192/6561 above rast) one Pythagorean comma "
     "(531441/524288) below their natural",
     pythagorean(kFifths), uniform(-kPythagoreanComma),
     "نظرية أرل-أزكي-أوزديلك في الموسيقى التركية: الطبيعية سلسلة من الخامسات التامة من دو، والنغمات "
     "المخفضة كوما فيثاغورية واحدة (531441/524288) تحت طبيعيتها، فالسيكاه 8192/6561 فوق الراست",
     pythagorean(kSharpFifths), pythagorean(kFlatFifths)},
    {"al-Farabi", "الفارابي", "al-Farabi",
     "al-Farabi's 'ud (Kitab al-musiqi al-kabir): Pythagorean naturals, the wusta of Zalzal at "
     "27/22 and the neutral second 12/11, each 33/32 below its Pythagorean natural",
     pythagorean(kFifths), uniform(-1200 * std::log2(33.0 / 32.0)),
     "عود الفارابي في كتاب الموسيقى الكبير: طبيعية فيثاغورية، ووسطى زلزل 27/22 والثانية المحايدة "
     "12/11، كل منهما 33/32 تحت طبيعيتها الفيثاغورية",
     pythagorean(kSharpFifths), pythagorean(kFlatFifths)},
    {"Turkish-53", "53 كوما تركية", "53 commas, Turkish practice",
     "53 equal Holdrian commas as Turkish makam practice writes the Arel-Ezgi-Uzdilek notes: "
     "naturals on the Pythagorean steps (tone 9, bakiye 4, kucuk mucenneb 5 commas), each "
     "koma-flat note 1 comma below its natural, so that Rast runs 9 8 5 9 9 8 5",
     commas53(kFifths), uniform(-kComma53),
     "53 كوما هولدرية كما تكتب الممارسة التركية نغمات أرل-أزكي-أوزديلك: الطبيعية على درجات فيثاغورس "
     "(الطنين 9 كومات والبقية 4 والمجنب الصغير 5)، وكل نغمة مخفضة كوما واحدة تحت طبيعيتها، فيجري "
     "الراست: 9 8 5 9 9 8 5",
     commas53(kSharpFifths), commas53(kFlatFifths)},
    {"Safi-al-Din", "صفي الدين الأرموي", "Safi al-Din al-Urmawi",
     "Safi al-Din al-Urmawi, Kitab al-adwar (1252): the 17-note gamut, pure fifths from four above C "
     "to twelve below it, each tone 9/8 divided as limma, limma and comma (256/243, 256/243, "
     "531441/524288); the black keys are its flats Db Eb Gb Ab Bb, the neutral notes one comma "
     "below their naturals (8192/6561 above C for E); B at 243/128 and the lowered notes the "
     "gamut lacks continue the same chain",
     pythagorean(kGamutFifths), uniform(-kPythagoreanComma),
     "صفي الدين الأرموي، كتاب الأدوار (1252): سلم السبع عشرة نغمة من خامسات تامة، من أربع فوق دو إلى "
     "اثنتي عشرة تحتها، وكل طنين 9/8 مقسوم بقية وبقية وكوما؛ والمفاتيح السوداء بيمولاته، والنغمات "
     "المحايدة كوما تحت طبيعيتها (8192/6561 فوق دو للمي)، وسي 243/128 وما ينقص السلم من المخفضات "
     "يكمل السلسلة نفسها",
     pythagorean(kSharpFifths), pythagorean(kFlatFifths)},
}};

}  // namespace

const std::array<TuningSystem, kTuningSystems>& tuning_systems() { return kSystems; }

const TuningSystem* find_system(std::string_view name) {
  for (const TuningSystem& s : kSystems)
    if (name == s.name) return &s;
  return nullptr;
}

double family_lowering(const TuningSystem& system, std::string_view family) {
  for (const FamilyLowering& f : system.lowering)
    if (family == f.family) return f.cents;
  for (const FamilyLowering& f : system.lowering)
    if (std::string_view(f.family).empty()) return f.cents;
  return kDefaultLowered;
}

double spelled_lowering(const TuningSystem& system, int c, Spelling spelling, std::string_view family) {
  const size_t at = static_cast<size_t>(c);
  const double natural = system.natural[at];
  double spelled = natural;
  if (is_black_class(c)) spelled = spelling == Spelling::sharp ? system.sharp[at] : system.flat[at];
  // In 24-EDO every spelling lies on the natural: the step alone, exactly.
  if (spelled == natural) return family_lowering(system, family);
  return spelled + family_lowering(system, family) - natural;
}

Intonation system_intonation(const TuningSystem& system, std::string_view family, const ClassSpelling& spelling) {
  Intonation in;
  in.system = system.name;
  in.builtin = true;
  in.family = std::string(family);
  in.spelling = spelling;
  in.natural = system.natural;
  for (int c = 0; c < kPitchClasses; ++c)
    in.lowered[static_cast<size_t>(c)] = spelled_lowering(system, c, spelling[static_cast<size_t>(c)], family);
  return in;
}

}  // namespace mk

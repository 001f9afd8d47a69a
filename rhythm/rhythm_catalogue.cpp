/*
 * Maps a rhythm's catalogue index to its English name, Arabic name, on-screen label and sound
 * resource name. The two source lists share one order, and the label tables and resource names are
 * derived from them on first use and then kept, so returned references stay valid for the rest of
 * the run. Indexes run from 0, whereas rhythm numbers start at kFirstRhythmNumber and are
 * converted before lookup. Values outside the catalogue give an empty string, which rhythm_sound
 * turns into kNoSound.
 */
#include "rhythm/rhythm_catalogue.h"

#include <array>
#include <cstdlib>
#include <map>

#include "text/arabic_shaping.h"

namespace mk {

namespace {

// Position is identity here: slots store indexes, and "Rumba" stands at both 6 and 10 as two
// rhythms. Moving an entry changes what a stored index means, and its Arabic counterpart must move
// with it.
const std::array<std::string, kRhythms> kEnglish = {
    "Shaaby1", "Shaaby2", "Sharqy", "Dabka", "Hiwa", "Ktkfty", "Rumba", "Khlj Rmb", "Mkhalif",
    "Malaia", "Rumba", "Mashklny", "Iraqy", "Jonoby", "Dance", "Sharqy1", "Sharqy2", "Sharqy3",
    "Sharqy4", "Karatchy", "Zana1", "Sdeisy", "Zana2", "Maqsom", "Marsh", "Solo", "Tabla",
    "Moraba", "Wahda", "Zafa", "Adany", "Bahry", "Arb Arb", "Ayob1", "Ayob2", "Balady", "Beiaty",
    "Bandry1", "Bandry2", "Bandry3", "Bakhta", "Basta", "Dabka Lb", "Dabka Sh", "Drama",
    "Emaraty", "False", "Fox", "Huja1", "Huja2", "Basta3", "Iraqy1", "Iraqy2", "Iraqy3",
    "Jinoby", "Jorjina", "Gepsy", "Jazairy", "Joby", "Karatchy", "Ktkfty", "Khaligy1",
    "Khaligy2", "Basta4", "Khelijy4", "Khbeity", "Kurdi Irq", "Laf1", "Laf2", "Maqsom1",
    "Samiry M", "Masmody", "Samry Asl", "Moroc1", "Hachaa", "Mawal1", "Mawal2", "Mwshahat",
    "Orienta", "Rumba1", "Rumba2", "Saidi", "Samiry1", "Shaaby", "Slow", "Shfttly", "Turky",
    "Thaqeel", "Wahda2", "Zafa2", "Samiry2", "Shaaby3", "Ashory", "Emarati3", "Basta2",
    "Khbeity2", "Khalijy6", "Daza", "Dawsry", "Samiry", "Sawahily1", "Sawahily2", "Samiry3",
    "Sharih", "Khaligy8", "Khaligy9", "Shakshka", "Tambora", "Ataba", "Iraqy5", "Iraqy6",
    "Iraqy7", "Iraqy8", "Hiwa", "Yanb3awy", "Moraba", "Mahaba", "Jazairi2", "Arosa", "Amazigi"};

// Arabic names in catalogue order and reading order, as the rhythm picker's
// pages print them (tools/artwork/data/rhythm_names_ar.txt holds the same).
const std::array<const char*, kRhythms> kArabicReading = {
    "شعبي1", "شعبي2", "شرقي", "دبكة", "هيوة", "كتكفتي", "رومبا", "خليجي رومبا", "مخالف", "ملاية",
    "رومبا", "مشكلني", "عراقي", "جنوبي", "رقص", "شرقي1", "شرقي2", "شرقي3", "شرقي4", "كراتشي",
    "زانة1", "سداسي", "زانة2", "مقسوم", "مارش", "سولو", "طبلة", "مربع", "وحدة", "زفة", "عدني",
    "بحري", "عرب عرب", "أيوب1", "أيوب2", "بلدي", "بياتي", "بندري1", "بندري2", "بندري3", "بختة",
    "بستة", "دبكة لبنانية", "دبكة شامية", "دراما", "إماراتي", "فالس", "فوكس", "هوجة1", "هوجة2",
    "بستة3", "عراقي1", "عراقي2", "عراقي3", "جنوبي", "جورجينا", "غجري", "جزائري", "جوبي", "كراتشي",
    "كتكفتي", "خليجي1", "خليجي2", "بستة4", "خليجي4", "خبيتي", "كردي عراقي", "لف1", "لف2", "مقسوم1",
    "سامري م", "مصمودي", "سامري أصلي", "مغربي1", "هجع", "موال1", "موال2", "موشحات", "أورينتال",
    "رومبا1", "رومبا2", "صعيدي", "سامري1", "شعبي", "سلو", "شفتلي", "تركي", "ثقيل", "وحدة2", "زفة2",
    "سامري2", "شعبي3", "عاشوري", "إماراتي3", "بستة2", "خبيتي2", "خليجي6", "دزة", "دوسري", "سامري",
    "سواحلي1", "سواحلي2", "سامري3", "شرح", "خليجي8", "خليجي9", "شكشكة", "طنبورة", "عتابا", "عراقي5",
    "عراقي6", "عراقي7", "عراقي8", "هيوة", "ينبعاوي", "مربع", "محبة", "جزائري2", "عروسة", "أمازيغي",
};

// The two label tables, stored in reverse catalogue order (element 119 - s
// is index s); the Arabic one in display form, shaped once.
struct NameTables {
  // Filled and read through the same mirrored index, so both sides must change together.
  std::array<std::string, kRhythms> arabic, english;
};
const NameTables& name_tables() {
  static const NameTables tables = [] {
    NameTables t;
    for (int s = 0; s < kRhythms; ++s) {
      // With 120 rhythms, index 0 is stored at 119 and index 119 at 0.
      const size_t at = static_cast<size_t>(kRhythms - 1 - s);
      // Shaping is done here once, so drawing a label needs only a lookup. A missing list entry
      // would be a null pointer, which string_view cannot take.
      t.arabic[at] = adjust_arabic_text(std::string_view(kArabicReading[static_cast<size_t>(s)]));
      t.english[at] = kEnglish[static_cast<size_t>(s)];
    }
    return t;
  }();
  return tables;
}

// Makes names unique, because the English list repeats some and each rhythm needs its own sound.
const std::array<std::string, kRhythms>& resource_names() {
  static const std::array<std::string, kRhythms> names = [] {
    std::array<std::string, kRhythms> out;
    std::map<std::string, int> seen;
    for (int s = 0; s < kRhythms; ++s) {
      std::string n = kEnglish[static_cast<size_t>(s)];
      // Replaced before counting, so repeats are compared in their final spelling: "Khlj Rmb"
      // becomes "Khlj_Rmb".
      for (char& c : n)
        if (c == ' ') c = '_';
      // The first "Rumba" keeps its plain name and the second becomes "Rumba_2", distinct from the
      // listed "Rumba2". The suffix depends on list order, so reordering repeats would swap their
      // sounds.
      int times = ++seen[n];
      if (times > 1) n += "_" + std::to_string(times);
      out[static_cast<size_t>(s)] = n;
    }
    return out;
  }();
  return names;
}

}  // namespace

const std::string& rhythm_english_name(int s) {
  static const std::string none;
  return (s >= 0 && s < kRhythms) ? kEnglish[static_cast<size_t>(s)] : none;
}

// Unlike rhythm_name, gives the text in reading order, unshaped, for any language setting.
const std::string& rhythm_arabic_reading(int s) {
  static const std::string none;
  static const std::array<std::string, kRhythms> names = [] {
    std::array<std::string, kRhythms> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = kArabicReading[i];
    return out;
  }();
  return (s >= 0 && s < kRhythms) ? names[static_cast<size_t>(s)] : none;
}

const std::string& rhythm_name(int s, int lang) {
  static const std::string none;
  // A slot value from the settings file may be anything: outside the
  // catalogue it names nothing (the mirrored lookup would name another).
  if (s < 0 || s >= kRhythms) return none;
  // Mirrors the index as the tables do: |5 - 119| = 114, where index 5 was stored.
  const size_t at = static_cast<size_t>(std::abs(s - (kRhythms - 1)));
  const NameTables& t = name_tables();
  // Any language other than 1 gets the Arabic label.
  return lang == 1 ? t.english[at] : t.arabic[at];
}

void rhythm_name_table(const App& app, const std::array<int, 4>& slots,
                       std::array<std::string, 4>& labels) {
  // An empty or invalid slot gets an empty label.
  for (size_t i = 0; i < labels.size(); ++i) labels[i] = rhythm_name(slots[i], app.lang);
}

const std::string& rhythm_resource_name(int number) {
  static const std::string none;
  // The first rhythm number maps to index 0; lower numbers turn negative and are refused below.
  int s = number - kFirstRhythmNumber;
  return (s >= 0 && s < kRhythms) ? resource_names()[static_cast<size_t>(s)] : none;
}

// Takes a rhythm number, not a catalogue index.
SoundId rhythm_sound(App& app, int number) {
  const std::string& name = rhythm_resource_name(number);
  return name.empty() ? kNoSound : app.sound().sound(name);
}

}  // namespace mk

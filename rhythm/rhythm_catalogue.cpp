#include "rhythm/rhythm_catalogue.h"

#include <array>
#include <map>

namespace mk {

namespace {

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

const std::array<std::string, kRhythms>& resource_names() {
  static const std::array<std::string, kRhythms> names = [] {
    std::array<std::string, kRhythms> out;
    std::map<std::string, int> seen;
    for (int s = 0; s < kRhythms; ++s) {
      std::string n = kEnglish[static_cast<size_t>(s)];
      for (char& c : n)
        if (c == ' ') c = '_';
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

const std::string& rhythm_resource_name(int number) {
  static const std::string none;
  int s = number - kFirstRhythmNumber;
  return (s >= 0 && s < kRhythms) ? resource_names()[static_cast<size_t>(s)] : none;
}

SoundId rhythm_sound(App& app, int number) {
  const std::string& name = rhythm_resource_name(number);
  return name.empty() ? kNoSound : app.sound().sound(name);
}

}  // namespace mk

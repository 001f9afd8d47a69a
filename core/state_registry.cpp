/*
 * Maps variable names to pointers to AppState members, so that one lookup serves variables of
 * different types. read_state and write_state find the entry, then std::visit runs the branch
 * compiled for that member's type: single numbers, texts, the numbered flags, the grid, or the
 * other arrays. Both work directly on the live state. Failures come back as an empty optional or
 * as a message, and a failed write leaves the variable as it was.
 */
#include "core/state_registry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <variant>

#include "core/json.h"
#include "platform/ini.h"

namespace mk {

namespace {

using IntArr4 = std::array<int, 4>;
using FlagArr = std::array<int, kKeys + 1>;

// A variable: a pointer to its member, by type.
using Member = std::variant<int AppState::*, double AppState::*, std::string AppState::*,
                            KeyInts AppState::*, KeyReals AppState::*, FlagArr AppState::*,
                            IntArr4 AppState::*, std::vector<std::string> AppState::*,
                            std::vector<int> AppState::*, std::vector<double> AppState::*,
                            std::vector<GridRow> AppState::*, long AppState::*>;

// Tells where one variable lives and how its value is converted. Entries made by MK_VAR start with
// flag 0 and no sound mark.
struct Entry {
  Member member;
  int flag = 0;        // for Tonekey01sub...: the chromatic number
  bool sound = false;  // the values are sound ids, shown by name
};

// Built on the first call and shared afterwards. The map sorts by name, which is what makes the
// order of state_names stable.
const std::map<std::string, Entry>& table() {
  static const std::map<std::string, Entry> t = [] {
    std::map<std::string, Entry> m;
// The member's own name becomes the key, so the two cannot drift apart: MK_VAR(lang) makes "lang"
// point at AppState::lang. A member whose type is not listed in Member fails to compile here, so a
// new type has to be added there and handled in both visitors.
#define MK_VAR(name) m[#name] = Entry{&AppState::name}
    MK_VAR(lang); MK_VAR(arbeng); MK_VAR(roomcomefrom); MK_VAR(sel_ekaaa); MK_VAR(sel_tone);
    MK_VAR(KeySub); MK_VAR(OldKey); MK_VAR(pitch_); MK_VAR(cir); MK_VAR(keynum);
    MK_VAR(S_vol); MK_VAR(spedmusic); MK_VAR(mkamsp);
    MK_VAR(snd); MK_VAR(InstroName); MK_VAR(ToneType); MK_VAR(ToneRepeat);
    MK_VAR(InstroName_); MK_VAR(ToneType_); MK_VAR(ToneRepeat_); MK_VAR(toneid);
    MK_VAR(sadaa); MK_VAR(ooktafval); MK_VAR(vibst); MK_VAR(vibval); MK_VAR(nagmteen);
    MK_VAR(nagmteenflag); MK_VAR(Sambl);
    MK_VAR(keytone); MK_VAR(mkam); MK_VAR(mkamSelect); MK_VAR(mkamTone); MK_VAR(mkamSTOP);
    MK_VAR(mkamSelectsp); MK_VAR(mkamTonesp); MK_VAR(oldMkam);
    MK_VAR(PlayArray); MK_VAR(MaxRow); MK_VAR(SingleKeyCount); MK_VAR(music_time);
    MK_VAR(counttime); MK_VAR(starttime); MK_VAR(record); MK_VAR(RecSub); MK_VAR(ChkRecord);
    MK_VAR(playing); MK_VAR(pouse); MK_VAR(PKS); MK_VAR(PuKP); MK_VAR(PousePlayTime); MK_VAR(t);
    MK_VAR(ekaaa); MK_VAR(E_vol); MK_VAR(ES_vol); MK_VAR(stekaaa); MK_VAR(stekaaa0);
    MK_VAR(eqaafix); MK_VAR(ssound_); MK_VAR(ekaaaSTOP); MK_VAR(eqaatpg);
    MK_VAR(Name); MK_VAR(select); MK_VAR(dateforshare); MK_VAR(maxRecKey);
    MK_VAR(key); MK_VAR(time); MK_VAR(MaxPlaylist); MK_VAR(Playlist); MK_VAR(listnumber);
    MK_VAR(MaximumPageMusic); MK_VAR(startlist); MK_VAR(AllPageNo); MK_VAR(RecentPageNo);
    MK_VAR(s); MK_VAR(homelist); MK_VAR(up10list); MK_VAR(up1list); MK_VAR(dn1list);
    MK_VAR(dn10list); MK_VAR(endlist);
    MK_VAR(notat1); MK_VAR(linknotat2); MK_VAR(linknotat2_); MK_VAR(spednotat2); MK_VAR(notat);
    MK_VAR(notatplay); MK_VAR(MouseNo); MK_VAR(notatlist0); MK_VAR(notatlist1); MK_VAR(smbl_serial);
    MK_VAR(num0); MK_VAR(lastmm); MK_VAR(lastmm1); MK_VAR(pageonline); MK_VAR(search);
    MK_VAR(tas0); MK_VAR(tas1); MK_VAR(TasCountry); MK_VAR(selsel); MK_VAR(selsel1);
    MK_VAR(labsel); MK_VAR(labyy); MK_VAR(labyy1); MK_VAR(labmusicpage);
    MK_VAR(OLDlabmusicpage); MK_VAR(username); MK_VAR(useremail); MK_VAR(oneclick);
    MK_VAR(savemusic);
#undef MK_VAR
    // The sound mark makes these ids appear as names, which mean more to a reader than the
    // numbers.
    m["snd_"] = Entry{&AppState::snd_, 0, true};
    m["snd__"] = Entry{&AppState::snd__, 0, true};
    m["InstroName"].sound = true;
    m["InstroName_"].sound = true;
    // These names share one array and differ only in the slot: n = 7 makes "Tonekey07sub" with
    // flag 7. Counting starts at 1, so the array has kKeys + 1 slots and slot 0 has no name.
    for (int n = 1; n <= kKeys; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "Tonekey%02dsub", n);
      m[name] = Entry{&AppState::Tonekeysub, n};
    }
    return m;
  }();
  return t;
}

// No sound prints as the bare number -1 and a real one as a quoted name, so the two stay distinct.
// write_state accepts the text -1 for no sound in return.
std::string sound_json(App& app, SoundId id) {
  return id == kNoSound ? "-1" : json_string(app.sound().name(id));
}

}  // namespace

// The names are copied once from the table, in byte order, so capitals come before small letters:
// "E_vol" stands before "arbeng".
const std::vector<std::string>& state_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& [k, e] : table()) v.push_back(k);
    return v;
  }();
  return names;
}

bool is_state_name(const std::string& name) { return table().count(name) > 0; }

// A negative index asks for the whole variable. With the four-slot sel_tone, -1 gives the full
// array, 2 the third value and 4 nothing. An index on a single value also gives nothing.
std::optional<std::string> read_state(App& app, const std::string& name, int index) {
  auto it = table().find(name);
  if (it == table().end()) return std::nullopt;
  const Entry& e = it->second;
  AppState& s = app;
  // The lambda is compiled for each type in Member, and `if constexpr` keeps just the fitting
  // branch. The return type is spelled out because the branches return different types, while
  // std::visit needs one common type.
  return std::visit(
      [&](auto member) -> std::optional<std::string> {
        auto& v = s.*member;
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int> || std::is_same_v<V, double> ||
                      std::is_same_v<V, long>) {
          if (index >= 0) return std::nullopt;
          if (e.sound) return sound_json(app, static_cast<SoundId>(v));
          return json_number(static_cast<double>(v));
        } else if constexpr (std::is_same_v<V, std::string>) {
          if (index >= 0) return std::nullopt;
          // An empty room name reads as the number -1, and write_state turns the text -1 back into
          // an empty name.
          if (name == "roomcomefrom" && v.empty()) return std::string("-1");
          return json_string(v);
        } else if constexpr (std::is_same_v<V, FlagArr>) {
          if (index >= 0) return std::nullopt;
          // To the caller a flag is a single value: its slot comes from the table entry, and an
          // index is refused.
          return json_number(v[static_cast<size_t>(e.flag)]);
        } else if constexpr (std::is_same_v<V, std::vector<GridRow>>) {
          auto row_json = [](const GridRow& r) {
            std::string o = "[";
            for (size_t i = 0; i < r.size(); ++i) o += (i ? "," : "") + json_number(r[i]);
            return o + "]";
          };
          // The index picks a row and not a cell, so index 2 gives the whole third row as an
          // array.
          if (index >= 0) {
            if (index >= static_cast<int>(v.size())) return std::nullopt;
            return row_json(v[static_cast<size_t>(index)]);
          }
          std::string o = "[";
          for (size_t i = 0; i < v.size(); ++i) o += (i ? "," : "") + row_json(v[i]);
          return o + "]";
        } else {
          // Prints one element by its type. Sound ids are looked up only in KeyInts arrays, so a
          // sound mark on another kind of array would have no effect on reading.
          auto elem = [&](const auto& x) -> std::string {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>) return json_string(x);
            else if constexpr (std::is_same_v<V, KeyInts>) {
              if (e.sound) return sound_json(app, x);
              return json_number(x);
            }
            else return json_number(static_cast<double>(x));
          };
          if (index >= 0) {
            if (index >= static_cast<int>(v.size())) return std::nullopt;
            return elem(v[static_cast<size_t>(index)]);
          }
          // An array without elements prints as [].
          std::string o = "[";
          for (size_t i = 0; i < v.size(); ++i) o += (i ? "," : "") + elem(v[i]);
          return o + "]";
        }
      },
      e.member);
}

std::string write_state(App& app, const std::string& name, int index, const std::string& value) {
  auto it = table().find(name);
  if (it == table().end()) return "unknown variable: " + name;
  const Entry& e = it->second;
  AppState& s = app;
  // Parsed once for all branches, but checked only where a number is needed; texts and sound names
  // need not be numeric.
  auto num = parse_number(value);
  return std::visit(
      [&](auto member) -> std::string {
        auto& v = s.*member;
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int> || std::is_same_v<V, double> ||
                      std::is_same_v<V, long>) {
          if (index >= 0) return name + " is not an array";
          if (e.sound) {
            v = static_cast<V>(value == "-1" ? kNoSound : app.sound().sound(value));
            return "";
          }
          if (!num) return "not a number: " + value;
          // The cast drops the fraction instead of rounding: 3.9 is stored as 3 in an int and as
          // 3.9 in a double.
          v = static_cast<V>(*num);
          return "";
        } else if constexpr (std::is_same_v<V, std::string>) {
          if (index >= 0) return name + " is not an array";
          v = (name == "roomcomefrom" && value == "-1") ? std::string() : value;
          return "";
        } else if constexpr (std::is_same_v<V, FlagArr>) {
          if (index >= 0) return name + " is not an array";
          if (!num) return "not a number: " + value;
          v[static_cast<size_t>(e.flag)] = static_cast<int>(*num);
          return "";
        } else if constexpr (std::is_same_v<V, std::vector<GridRow>>) {
          // A cell needs both a row and a key, and only one index arrives here, so every write to
          // the grid is refused.
          return "PlayArray is set through PlayArray[row][key]";
        } else {
          if (index < 0) return name + " needs an index";
          // Writing never makes an array longer: the index must be below the present size, so an
          // empty vector refuses even index 0.
          if (index >= static_cast<int>(v.size())) return "index out of range: " + name;
          auto& x = v[static_cast<size_t>(index)];
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::string>) {
            x = value;
          } else if (e.sound) {
            // The mark is known only at run time, so this line is compiled for arrays of reals
            // too, although only marked entries reach it.
            x = value == "-1" ? kNoSound : app.sound().sound(value);
          } else {
            if (!num) return "not a number: " + value;
            x = static_cast<X>(*num);
          }
          return "";
        }
      },
      e.member);
}

}  // namespace mk

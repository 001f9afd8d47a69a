// The computer keyboard's map onto the 25 keys ("musical typing"): the lower
// letter row plays C1 to B1, the upper row C2 to C3, black keys on the row
// above each. Names are those of the physical keys (SDL scancode names) on a
// US layout; the desktop backend reads scancodes, so the positions stay the
// same on every keyboard layout.
#pragma once

#include <cctype>
#include <string_view>

namespace mk {

struct ComputerKey {
  const char* name;  // the key's scancode name: "Z", "2", ...
  int key;           // key index 0..24
};

inline constexpr ComputerKey kComputerKeys[] = {
    {"Z", 0},  {"S", 15}, {"X", 1},  {"D", 16}, {"C", 2},  {"V", 3},  {"G", 17},
    {"B", 4},  {"H", 18}, {"N", 5},  {"J", 19}, {"M", 6},                        // C1..B1
    {"Q", 7},  {"2", 20}, {"W", 8},  {"3", 21}, {"E", 9},  {"R", 10}, {"5", 22},
    {"T", 11}, {"6", 23}, {"Y", 12}, {"7", 24}, {"U", 13}, {"I", 14},            // C2..C3
};

// The key index a computer key plays (name in either case), or -1.
inline int computer_key_index(std::string_view name) {
  for (const ComputerKey& c : kComputerKeys) {
    std::string_view n(c.name);
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size(); ++i)
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == n[i];
    if (same) return c.key;
  }
  return -1;
}

// The computer key that plays key index `key`, or "".
inline const char* computer_key_name(int key) {
  for (const ComputerKey& c : kComputerKeys)
    if (c.key == key) return c.name;
  return "";
}

}  // namespace mk

/*
 * Writes a name on the 15 white and then the 10 black keys, taking the text from the letter or
 * solfege tables and the x position from the layout under the same index.
 */
#include "core/key_labels.h"

#include <array>

#include "core/layout.h"

namespace mk {

namespace {

constexpr Color kWhiteLabel{70, 70, 70, 255};

constexpr std::array<const char*, 15> kLetterWhite = {"C1", "D1", "E1", "F1", "G1", "A1", "B1", "C2",
                                                      "D2", "E2", "F2", "G2", "A2", "B2", "C3"};
// Indexed from 0, while black key numbers start at 15: entry 0 labels key 15, entry 9 key 24.
constexpr std::array<const char*, 10> kLetterBlack = {"C#1", "Eb1", "F#1", "G#1", "Bb1",
                                                      "C#2", "Eb2", "F#2", "G#2", "Bb2"};
constexpr std::array<const char*, 15> kSolfegeWhite = {"DO", "RE", "MI", "FA", "SOL", "LA", "SI", "DO",
                                                       "RE", "MI", "FA", "SOL", "LA", "SI", "DO"};
constexpr std::array<const char*, 10> kSolfegeBlack = {"DO#", "RE#", "FA#", "SOL#", "LA#",
                                                       "DO#", "RE#", "FA#", "SOL#", "LA#"};

}  // namespace

void draw_key_labels(App& app) {
  // Past this check a value other than 1 can only be 2, so `letters` alone picks the table.
  if (app.Sambl != 1 && app.Sambl != 2) return;
  const bool letters = app.Sambl == 1;
  Draw& d = app.draw();
  TextStyle ts;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  ts.scale = 0.6f;
  ts.color = kWhiteLabel;
  for (int k = 0; k < 15; ++k)
    d.text(letters ? kLetterWhite[static_cast<size_t>(k)] : kSolfegeWhite[static_cast<size_t>(k)],
           static_cast<float>(layout::qt_white_cx(k)), 690, ts);
  // The centring set for the white keys carries over; only size and colour change, so the white
  // labels must be drawn first.
  ts.scale = 0.5f;
  ts.color = colors::white;
  for (int j = 0; j < 10; ++j)
    d.text(letters ? kLetterBlack[static_cast<size_t>(j)] : kSolfegeBlack[static_cast<size_t>(j)],
           static_cast<float>(layout::qt_black_cx(j)), 542, ts);
}

}  // namespace mk

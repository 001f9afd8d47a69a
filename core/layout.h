// Where every control of the app's screens sits, in layout units of the
// 1280 x 720 screen. The app's touch areas and the artwork generator both
// read them from here, so pictures and touch areas always agree; LAYOUT.md
// in tools/artwork lists them with their pictures.
#pragma once

#include <array>

#include "platform/types.h"

namespace mk::layout {

constexpr Rect kScreen{0, 0, 1280, 720};

// ---- Keyboard (fixed by the app's key geometry) ----
constexpr double kKeyTop = 393;
constexpr double kWhiteW = 85, kWhiteH = 327;
constexpr double kBlackW = 79, kBlackH = 177;
constexpr std::array<double, 10> kBlackLeft = {40, 145, 295, 390, 485, 635, 740, 890, 985, 1080};
constexpr double white_x(int k) { return 3 + 85.0 * k; }
constexpr double black_x(int j) { return kBlackLeft[j] - 2; }
// Where the app puts a quarter-tone mark on a key (its centre).
constexpr double kQtWhiteY = 604, kQtBlackY = 466;
constexpr double qt_white_cx(int k) { return 45.5 + 85.0 * k; }
constexpr double qt_black_cx(int j) { return kBlackLeft[j] + 37.5; }
// The scale picture of the current maqam, drawn at (0, kScaleY).
constexpr double kScaleY = 393;
constexpr double kScaleW = 1280, kScaleH = 48;

// ---- A labelled control ----
struct Control {
  const char* sprite;  // sprite name
  Rect r;              // where its state-0 picture is drawn (top-left, size)
  const char* label;   // printed on the panel under the control ("" none)
};

// ---- Main screen ----
namespace main_screen {

// Sliders: columns and the travel of the handle's top (235 - 120 f).
constexpr std::array<double, 4> kSliderX = {138, 218, 283, 353};
constexpr double kSliderW = 44, kHandleH = 40;
constexpr double kHandleTopMax = 115, kHandleTopMin = 235;
constexpr Rect slider_value(int n) { return {kSliderX[n] - 8, 280, kSliderW + 16, 22}; }
constexpr Rect kSliderPanel{126, 110, 282, 232};

// Quick slots.
constexpr Rect rhythm_slot(int i) { return {30 + 107.0 * i, 346, 100, 37}; }
constexpr Rect instrument_slot(int i) { return {845 + 107.0 * i, 346, 100, 37}; }

// Quarter-tone toggles (radius 20) and the mini keyboard behind them.
struct Toggle {
  double cx, cy;
  bool black;
};
constexpr std::array<Toggle, 12> kToggles = {{{459, 299, false}, {489, 261, true}, {517, 301, false},
                                              {550, 263, true},  {577, 299, false}, {634, 296, false},
                                              {658, 259, true},  {690, 300, false}, {720, 260, true},
                                              {750, 300, false}, {780, 260, true},  {809, 300, false}}};
constexpr Rect kMiniKeys{430, 228, 406, 94};  // 7 white keys of 58
constexpr double kMiniBlackH = 56, kMiniBlackW = 36;

// Transport (centres and touch radii fixed by the app).
constexpr Rect kPlay{502, 322, 76, 76};    // centre 540,360
constexpr Rect kStop{575, 319, 58, 58};    // centre 604,348
constexpr Rect kPause{661, 322, 52, 52};   // centre 687,348
constexpr Rect kRecord{718, 328, 64, 64};  // centre 750,360

// Progress bar: 1030 long from x 120; the app fills it and puts the
// playhead's seconds in the band under it.
constexpr Rect kProgress{120, 70, 1030, 10};
constexpr Rect kProgressText{120, 84, 1030, 24};

// Status display: the app writes its texts into these boxes.
constexpr Rect kDisplay{424, 114, 418, 108};
constexpr Rect kTitleText{436, 118, 394, 30};
constexpr Rect kInstrumentText{640, 156, 168, 26};
constexpr Rect kRhythmText{640, 190, 168, 26};
constexpr Rect kMaqamText{436, 156, 170, 26};
constexpr Rect kSecText{436, 190, 82, 26};
constexpr Rect kKeysText{522, 190, 84, 26};

// Pitch bend: the control's x and rest height r; the knob is drawn centred
// on (x + 7.5, y); its touch box is x-30..x+45, r-90..r+90.
constexpr double kBendX = 1200, kBendRest = 225;
constexpr Rect kBendKnob{1175.5, 207, 64, 36};  // at rest
constexpr Rect kBendTrack{1190, 135, 35, 180};

// Buttons and their panel labels.
constexpr std::array<Control, 8> kNav = {{
    {"btn_goto_lab", {10, 7, 118, 46}, "المكتبة"},
    {"btn_goto_lab2", {134, 7, 118, 46}, "أونلاين"},
    {"btn_goto_music", {258, 7, 118, 46}, "معزوفاتي"},
    {"btn_save", {382, 7, 118, 46}, "حفظ"},
    {"btn_goto_notat", {780, 7, 118, 46}, "النوتة"},
    {"btn_goto_notat2", {904, 7, 118, 46}, "ورقة النوتة"},
    {"btn_goto_train", {1028, 7, 118, 46}, "التدريب"},
    {"btn_goto_sing", {1152, 7, 118, 46}, "الغناء"},
}};
constexpr Rect kBrand{510, 4, 260, 54};

constexpr std::array<Control, 4> kModifiers = {{
    {"btn_sadaa", {852, 118, 70, 50}, "الصدى"},
    {"btn_ooktaf", {930, 118, 70, 50}, "أوكتاف"},
    {"btn_nagamteen", {1008, 118, 70, 50}, "نغمتين"},
    {"btn_vibration", {1086, 118, 70, 50}, "اهتزاز"},
}};
constexpr Control kSamble{"btn_samble", {852, 198, 70, 50}, "الأسماء"};
constexpr Control kGotoTone{"btn_goto_tone", {930, 198, 226, 50}, ""};
constexpr Control kGotoMkamat{"btn_goto_mkamat", {852, 274, 180, 50}, ""};
constexpr Control kMkamSwitch{"mkam_switch", {1040, 274, 116, 50}, ""};
constexpr Control kVolumeUp{"btn_volum_up", {72, 122, 54, 48}, ""};
constexpr Control kVolumeDown{"btn_volum_dn", {72, 222, 54, 48}, ""};
constexpr Control kGotoEkaa{"btn_goto_ekaa", {10, 286, 116, 50}, ""};

// Indicator dots of a modifier button: up to two, centred on these points
// (first place, second place).
constexpr double dot_y(const Rect& b) { return b.bottom() - 8; }
constexpr double dot_x(const Rect& b, int place, int count) {
  return count == 1 ? b.cx() : b.cx() + (place == 0 ? -8 : 8);
}
// The new-songs badge on the library button (its top-left).
constexpr Rect kBadge{104, 1, 26, 26};

}  // namespace main_screen

// Where the compact status display of a screen with the keyboard draws
// (main_draw1): the quarter-tone flags from the centre of flag 1, the length,
// the title, the play and pause pictures (empty: not drawn) and the progress
// bar.
struct StatusPlacement {
  double marks_x = 640, marks_y = 78, marks_step = 25;
  Rect length{20, 64, 90, 28};
  Rect title{120, 64, 500, 28};
  Rect play{}, pause{};
  double bar_y = 100, bar_text_y = 122;
};


// ---- Maqam picker ----
namespace maqam_picker {
// Family buttons in the order Ajam, Nahawend, Hujaz, Kurd, Rast, Baiati,
// Sekah, Saba: two rows of four, read from the right.
constexpr Rect family(int i) { return {930 - 280.0 * (i % 4), 96 + 118.0 * (i / 4), 260, 104}; }
// Root buttons Do .. Si, one row read from the right.
constexpr Rect root(int i) { return {1035 - 155.0 * i, 502, 140, 90}; }
constexpr Rect kPanel{90, 334, 1100, 128};
constexpr Rect kRootCaption{90, 468, 1100, 30};
constexpr Rect kTitle{0, 14, 1280, 64};
constexpr Rect kBack{40, 632, 160, 50};
}  // namespace maqam_picker

// ---- Instrument picker ----
namespace instrument_picker {
// Button of catalogue position p: a 5 x 3 grid read from the top right.
constexpr Rect button(int p) { return {1016 - 246.0 * (p % 5), 96 + 172.0 * (p / 5), 232, 160}; }
constexpr Rect slot(int i) { return {616 + 143.0 * i, 627, 132, 50}; }
constexpr Rect kBack{30, 627, 160, 50};
constexpr Rect kTitle{0, 14, 1280, 64};
constexpr Rect kSlotCaption{206, 627, 400, 50};
// Free for the app's note while the second voice is being chosen.
constexpr Rect kStatus{30, 22, 330, 44};
}  // namespace instrument_picker

// ---- Rhythm picker ----
namespace rhythm_picker {
// Cell q (0..29) of a page: column i = q % 4, row j = q / 4.
constexpr Rect cell(int q) { return {100 + 273.0 * (q % 4), 95 + 74.0 * (q / 4), 265, 60}; }
constexpr Rect slot(int i) { return {616 + 143.0 * i, 627, 132, 50}; }
constexpr Rect kBack{20, 20, 160, 50};
constexpr Rect kToggle{1030, 20, 110, 50};   // btn_ekaa_stop
constexpr Rect kStopAll{1150, 20, 110, 50};  // btn_stop_all
constexpr Rect kNext{12, 300, 76, 120};      // btn_page_next (left: Arabic reads leftwards)
constexpr Rect kPrev{1194, 300, 76, 120};    // btn_page_prev
constexpr Rect kTitle{300, 14, 680, 64};
// Cell 29 is drawn short of the quick-slot row, which covers its right end.
constexpr double kCell29Right = 606;
}  // namespace rhythm_picker

// ---- Song list (and the upload screen's song grid) ----
namespace song_list {
constexpr Rect cell(int r, int c) { return {104 + 180.0 * c, 77 + 78.0 * r, 180, 78}; }
// Paging controls home_o, U10, U1, D1, D10, END (state 0 disabled, 1 enabled).
struct Pager {
  const char* sprite;
  Rect r;
};
constexpr std::array<Pager, 6> kPagers = {{{"btn_home", {1196, 80, 76, 60}},
                                           {"btn_u10", {1196, 148, 76, 60}},
                                           {"btn_u1", {1196, 216, 76, 60}},
                                           {"btn_d1", {1196, 502, 76, 60}},
                                           {"btn_d10", {1196, 570, 76, 60}},
                                           {"btn_end", {1196, 638, 76, 60}}}};
// The app writes RecentPageNo in the upper box and AllPageNo in the lower.
constexpr Rect kPageBox{1196, 284, 76, 210};
constexpr Rect kPageNow{1196, 316, 76, 60};
constexpr Rect kPageAll{1196, 410, 76, 60};
constexpr Rect kBack{20, 14, 160, 50};
constexpr Rect kTitle{200, 8, 880, 64};
}  // namespace song_list

// ---- Library ----
namespace library {
constexpr Rect kList{89, 202, 1107, 342};
constexpr double kRowH = 56;
constexpr std::array<double, 7> kColumns = {1196, 1120, 738, 374, 294, 168, 89};
// Class buttons: country mode, ten in two rows of five from the right.
constexpr Rect country_class(int c) { return {986 - 222.0 * (c % 5), 8 + 54.0 * (c / 5), 210, 48}; }
// Maqam mode: eight in two rows of four from the right, the ninth below.
constexpr Rect maqam_class(int c) {
  return c < 8 ? Rect{931 - 277.0 * (c % 4), 8 + 54.0 * (c / 4), 265, 48} : Rect{540, 116, 200, 48};
}
constexpr Rect kTabLikes{89, 166, 205, 34};   // sort by likes (left tab)
constexpr Rect kTabNumber{1040, 166, 156, 34};  // sort by number (right tab)
struct Button {
  const char* sprite;
  Rect r;
  const char* ar;
  const char* en;
};
constexpr std::array<Button, 4> kScroll = {{{"lab_top", {1204, 202, 68, 72}, "", ""},
                                            {"lab_up", {1204, 290, 68, 72}, "", ""},
                                            {"lab_down", {1204, 384, 68, 72}, "", ""},
                                            {"lab_bottom", {1204, 472, 68, 72}, "", ""}}};
constexpr std::array<Button, 4> kBottom = {{{"btn_search", {1096, 566, 100, 64}, "بحث", "Search"},
                                            {"lab_mode", {956, 566, 100, 64}, "", ""},
                                            {"btn_update", {816, 566, 100, 64}, "تحديث", "Update"},
                                            {"btn_upload", {676, 566, 100, 64}, "رفع معزوفة", "Upload"}}};
constexpr Rect kBack{89, 573, 160, 50};
// Row pieces, relative to the row's top-left (x 89, y 201 + 56 i + yy).
constexpr Rect kRowLike{15.5, 4, 48, 48};    // lab_like, centred in 89..168
constexpr Rect kRowNotat{217, 4, 56, 48};    // lab_notat, centred in 294..374
constexpr Rect kCancel{540, 470, 200, 56};   // btn_cancel of the waiting overlay
}  // namespace library

// ---- Upload: the country chooser (buttons fixed by the app) ----
namespace upload {
constexpr Rect kBack = song_list::kBack;       // ShareBack
constexpr Rect kCancel = library::kCancel;     // Cancel_upload, over the waiting overlay
constexpr Rect country(int n) {  // n = 1..9
  return n <= 4 ? Rect{802 - 148.0 * (n - 1), 334, 148, 60} : Rect{878 - 148.0 * (n - 5), 420, 148, 60};
}
}  // namespace upload

// ---- Start-up and intro ----
namespace intro {
constexpr Rect kLogo{320, 140, 640, 440};  // logo states, centred
constexpr Rect kEnter{490, 478, 300, 80};
constexpr Rect kLinkMaker{40, 640, 230, 52};
constexpr Rect kLinkPrivacy{1010, 640, 230, 52};
constexpr Rect kPromo1{110, 290, 96, 96};  // swing about their centres
constexpr Rect kPromo2{1074, 290, 96, 96};
constexpr Rect kLang{1150, 20, 110, 46};
}  // namespace intro

// ---- Staff notation view (notat_r) ----
namespace notation {
// Staff point of white note n (0 = C1 .. 14 = C3): a treble staff with C1
// on the ledger line below it; symbols enter at x = kPointX.
constexpr double kPointX = 1180;
constexpr double point_y(int n) { return 330 - 9.0 * n; }
constexpr double kReadingX = 300;
// A note symbol (sprite smbl) is drawn with its notehead centre on the point:
// top-left = point - kSmblHead.
constexpr double kSmblW = 56, kSmblH = 80, kSmblHeadX = 34, kSmblHeadY = 40;
constexpr Rect kBack{10, 5, 160, 50};
constexpr Rect kPlay{190, 4, 52, 52};    // play_notat: btn_play_small
constexpr Rect kStop{250, 4, 52, 52};    // StopPlay11: btn_stop_small
constexpr Rect kPause{310, 4, 52, 52};   // pause indicator: btn_pause_small
constexpr Rect kAuto{930, 5, 160, 50};   // auto_o: btn_auto (1 selected)
constexpr Rect kManual{1100, 5, 160, 50};  // manual_o: btn_manual (1 selected)
constexpr Rect kSpeedText{380, 8, 90, 44};
constexpr Rect kTitleText{480, 8, 440, 44};
// The training view's speed buttons, right of the progress bar.
constexpr Rect kStaffSpeedDown{1156, 66, 60, 52};  // spd_down_o: btn_speed_dn
constexpr Rect kStaffSpeedUp{1218, 66, 60, 52};    // spd_up_o: btn_speed_up
}  // namespace notation

// ---- Sheet view (notat2_r); touch areas fixed by the app ----
namespace sheet {
constexpr Rect kSpeedUp{260, 9, 40, 31};
constexpr Rect kSpeedDown{260, 60, 40, 30};
constexpr Rect kSpeedText{260, 40, 40, 20};
constexpr Rect kPlay{30, 56, 105, 29};   // notat2_play: 0 halted, 1 scrolling
constexpr Rect kStop{135, 56, 105, 34};  // notat2_stop
constexpr Rect kShare{1100, 40, 160, 50};  // btn_share
constexpr Rect kBack{920, 40, 160, 50};
constexpr Rect kTitleText{385, 20, 515, 50};
constexpr Rect kPaper{0, 150, 1280, 220};  // where the strips scroll
// Object170replaynotat (btn_play_small): right of the speed controls, left
// of the song's name, clear of every other control and label.
constexpr Rect kReplay{320, 24, 52, 52};
// Labels printed on the background: the screen's name and the speed's.
constexpr Rect kScreenLabel{30, 10, 160, 40};
constexpr Rect kSpeedLabel{196, 14, 60, 28};
}  // namespace sheet

// ---- Training view: transport centres fixed by the app ----
namespace training {
constexpr Rect kPlay{31, 34, 76, 76};    // centre 69,72
constexpr Rect kStop{109, 44, 58, 58};   // centre 138,73
constexpr Rect kPause{179, 46, 52, 52};  // centre 205,72
constexpr Rect kAuto{780, 10, 150, 50};
constexpr Rect kManual{940, 10, 150, 50};
constexpr Rect kSpeedDown{260, 20, 60, 52};  // spd_down_o: btn_speed_dn
constexpr Rect kSpeedUp{420, 20, 60, 52};    // spd_up_o: btn_speed_up
constexpr Rect kSpeedText{320, 20, 100, 52};
constexpr Rect kBack{1100, 10, 160, 50};   // back_training
constexpr Rect kTitleText{500, 14, 270, 44};
constexpr double kLaneTop = 96;
// Falling notes: each key's lane x (by key index), where a note starts and
// the line it sounds at (the keyboard's top). A bar is drawn from x - 8 to
// x + 18.
constexpr std::array<double, 25> kLaneX = {22,  120, 220, 265, 365, 465, 565, 615, 715,  815, 865, 965, 1065,
                                           1165, 1215, 70, 170, 315, 415, 515, 665, 765, 915, 1015, 1115};
constexpr double kNoteStartY = kLaneTop + 15;
constexpr double kNoteLineY = kKeyTop;
constexpr double kNoteLeft = 8, kNoteWidth = 26;
// The compact status display under the top bar: the quarter-tone flags on a
// row from kMarksX, the song length, the progress bar at the lanes' top.
constexpr double kMarksX = 540, kMarksY = 78, kMarksStep = 25;
constexpr Rect kLengthText{1160, 64, 100, 28};
constexpr double kBarY = 100, kBarTextY = 122;
}  // namespace training

// ---- Voice recorder (record_r) and its takes (mysongs_r) ----
namespace voice {
constexpr Rect kRecord{520, 300, 64, 64};     // rec_record: 0 idle, 1 lit
constexpr Rect kPlay{602, 298, 76, 76};       // rec_play: 0, 1 playing
constexpr Rect kStop{696, 303, 58, 58};       // btn_stop
constexpr Rect kSave{790, 306, 120, 50};      // btn_rec_save
constexpr Rect kTextUp{1000, 130, 60, 52};    // rec_text_up
constexpr Rect kTextDown{1000, 230, 60, 52};  // rec_text_down
constexpr Rect kLyrics{220, 110, 770, 180};   // three lines of sung text
constexpr Rect kMySongs{1100, 5, 170, 50};    // goto_mysongs
constexpr Rect kBack{10, 5, 160, 50};         // back_main_o
constexpr Rect kTitleText{200, 8, 880, 44};
// Takes: 4 x 4 slots, slot n = column from the right + 4 * row.
constexpr Rect take(int n) { return {940 - 280.0 * (n % 4), 110 + 120.0 * (n / 4), 260, 100}; }
constexpr Rect kTakesStop{500, 600, 130, 60};    // btn_takes_stop
constexpr Rect kTakesDelete{650, 600, 130, 60};  // btn_delete
constexpr Rect kTakesBack{10, 5, 160, 50};       // back_recsongs_o: btn_back
}  // namespace voice

// ---- Touch areas of the app's controls, in the names the code uses ----

// Recorder and player: circles fixed by the controls' behaviour.
inline constexpr Circle main_record{750, 360, 30};
inline constexpr Circle main_play{540, 360, 40};
inline constexpr Circle main_pause{687, 348, 30};
inline constexpr Circle main_stop{604, 348, 50};
inline constexpr Circle training_play{69, 72, 40};
inline constexpr Circle training_pause{205, 72, 30};
inline constexpr Circle other_stop{138, 73, 50};  // the stop control of every other screen

// The progress bar: 1030 bar units from x = 120; t is the position in them.
inline constexpr double bar_x = 120;
inline constexpr double bar_length = 1030;
inline constexpr double bar_height = main_screen::kProgress.h;
inline constexpr double bar_head_radius = 8;
// On the main screen the bar runs under the screen buttons, the playhead's
// seconds in the band under it; its touch band is clear of the buttons above
// and of the sliders' grab bands below.
inline constexpr double main_bar_y = main_screen::kProgress.y;
inline constexpr double main_bar_text_y = main_screen::kProgressText.cy();
inline constexpr Rect main_seek_area{bar_x, 56, bar_length + 1, 44};

// Tuning: maqam button and switch, the scale picture, the quarter-tone marks
// and the twelve toggles (circles of radius 20, in class order C .. B).
inline constexpr Rect maqam_button = main_screen::kGotoMkamat.r;
inline constexpr Rect maqam_switch = main_screen::kMkamSwitch.r;
inline constexpr double maqam_picture_x = 0;
inline constexpr double maqam_picture_y = kScaleY;
inline constexpr double mark_white_y = kQtWhiteY;
inline constexpr double mark_black_y = kQtBlackY;
constexpr double mark_x(int key) { return key >= 15 ? qt_black_cx(key - 15) : qt_white_cx(key); }
inline constexpr double toggle_radius = 20;
struct Point {
  double x, y;
};
inline constexpr std::array<Point, 12> toggle_centre = [] {
  std::array<Point, 12> c{};
  for (size_t i = 0; i < c.size(); ++i) c[i] = {main_screen::kToggles[i].cx, main_screen::kToggles[i].cy};
  return c;
}();
constexpr Rect family_button(int i) { return maqam_picker::family(i); }
constexpr Rect root_button(int j) { return maqam_picker::root(j); }
inline constexpr Rect picker_back = maqam_picker::kBack;

}  // namespace mk::layout

/*
 * Assembles sample screens from finished artwork and writes each as a PNG. Every preview function
 * places images and example texts on a Composer, mostly at positions from the shared layout
 * header, and write_previews gives each one a new Composer before saving the result. Later drawing
 * covers earlier, so each function starts with its background. An image that cannot be loaded is
 * reported and left out, and the picture is still written.
 */
#include "preview.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "core/layout.h"
#include "paint.h"

namespace mk::art {

namespace {

using namespace layout;

// Owns the canvas, its context and the loaded images, and frees them all when destroyed. It is
// passed by reference, since a copy would free the same objects again.
class Composer {
 public:
  // A new canvas is transparent, so it is painted first; places that no image covers show this
  // colour.
  explicit Composer(std::string assets) : assets_(std::move(assets)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
    cr_ = cairo_create(surface_);
    set_color(cr_, pal::ebony);
    cairo_paint(cr_);
  }
  // The cache can hold null for a failed load, which cairo_surface_destroy accepts.
  ~Composer() {
    for (auto& [k, s] : cache_) cairo_surface_destroy(s);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() { return cr_; }

  // Draws a sprite state or a named file with its top-left at (x, y).
  void put(const std::string& name, int state, double x, double y, double opacity = 1) {
    // A negative state means that name is already a path below the assets folder. Otherwise
    // "key_white" with state 2 becomes sprites/key_white/2.png.
    std::string path = state < 0 ? name : "sprites/" + name + "/" + std::to_string(state) + ".png";
    cairo_surface_t* s = load(path);
    if (!s) return;
    cairo_save(cr_);
    // Moving before scaling keeps x and y in layout units; the scale then shrinks the image from
    // kDensity pixels per unit. The surrounding save and restore let a caller's own transform stay
    // in force.
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, 1.0 / kDensity, 1.0 / kDensity);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_restore(cr_);
  }
  void text(const std::string& t, const Rect& r, double size, const Rgba& c, Align a = Align::center) {
    // The values fill TextSpec in its declared order, so reordering its fields would break this
    // line. The rest keep their defaults: centred vertically and shrunk to fit.
    TextSpec s{t, r, size, false, c, a};
    draw_text(cr_, s);
  }
  bool save(const std::string& path) {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  // Returns a surface that the cache owns, so callers must not destroy it. A failure is stored as
  // null, so each missing file is reported once per Composer and not tried again.
  cairo_surface_t* load(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create_from_png((assets_ + "/" + path).c_str());
    // On failure cairo returns an error surface rather than null, so the status has to be checked
    // and that surface released too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "preview: missing %s\n", path.c_str());
      cairo_surface_destroy(s);
      s = nullptr;
    }
    cache_[path] = s;
    return s;
  }
  std::string assets_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::map<std::string, cairo_surface_t*> cache_;
};

// Needs 25 states: 0 to 14 for the white keys from left to right, then 15 to 24 for the black
// ones. Black keys are drawn second because they lie over the white ones.
void keyboard(Composer& c, const int* states, bool labels) {
  for (int k = 0; k < 15; ++k) c.put("key_white", states[k], white_x(k), kKeyTop);
  for (int j = 0; j < 10; ++j) c.put("key_black", states[15 + j], black_x(j), kKeyTop);
  if (!labels) return;
  const char* w[15] = {"C1", "D1", "E1", "F1", "G1", "A1", "B1", "C2", "D2", "E2", "F2", "G2", "A2", "B2", "C3"};
  const char* b[10] = {"C#1", "Eb1", "F#1", "G#1", "Bb1", "C#2", "Eb2", "F#2", "G#2", "Bb2"};
  for (int k = 0; k < 15; ++k) c.text(w[k], {white_x(k), 680, 85, 24}, 20, hex(0x555555));
  for (int j = 0; j < 10; ++j) c.text(b[j], {black_x(j), 530, 79, 24}, 17, pal::ivory);
}

void main_preview(Composer& c) {
  using namespace main_screen;
  c.put("main_bg", 0, 0, 0);
  // Index 4 is G1 and 9 is E2; index 19 is black key 4, which is Bb1.
  int states[25] = {};
  states[4] = 1;
  states[9] = 2;
  states[19] = 2;
  keyboard(c, states, true);
  // Rast on Do: E and B lowered.
  for (int k : {2, 6, 9, 13}) c.put("qt_mark_white", 0, qt_white_cx(k) - 16, kQtWhiteY - 16);
  c.put("Rast_Do.png", -1, 0, kScaleY);
  // 44 + 85 * 9 is 809, and taking off 20 puts the marker at 789, on the column of white key 9,
  // which is also lit above. The number's box starts one unit further right, so the two must move
  // together.
  c.put("key_marker", 0, 44 + 85 * 9 - 20, 667 - 20);
  c.text("12", {44 + 85 * 9 - 20 + 1, 667 - 20 + 3, 40, 34}, 20, pal::ivory);
  // Toggles 4 and 11 are the semitones of E and B, the same notes as the key marks above.
  // Subtracting 16 turns a centre into a top left corner.
  for (int t : {4, 11}) c.put("qt_mark_white", 0, kToggles[t].cx - 16, kToggles[t].cy - 16);
  for (const auto& n : kNav) c.put(n.sprite, 0, n.r.x, n.r.y);
  c.put("badge", 0, kBadge.x, kBadge.y);
  // Wrapping the literal in std::string makes this compare characters, whatever string type the
  // sprite name has.
  for (const auto& m : kModifiers) c.put(m.sprite, m.sprite == std::string("btn_nagamteen") ? 1 : 0, m.r.x, m.r.y);
  // Dots: release 1500 (two), dual voice on (one).
  const Rect& rel = kModifiers[0].r;
  for (int p = 0; p < 2; ++p) c.put("dot", 0, dot_x(rel, p, 2) - 6, dot_y(rel) - 6);
  c.put("dot", 0, dot_x(kModifiers[2].r, 0, 1) - 6, dot_y(kModifiers[2].r) - 6);
  c.put(kSamble.sprite, 0, kSamble.r.x, kSamble.r.y);
  c.put("dot", 0, dot_x(kSamble.r, 0, 2) - 6, dot_y(kSamble.r) - 6);
  c.put(kGotoTone.sprite, 0, kGotoTone.r.x, kGotoTone.r.y);
  c.put(kGotoMkamat.sprite, 0, kGotoMkamat.r.x, kGotoMkamat.r.y);
  c.put(kMkamSwitch.sprite, 1, kMkamSwitch.r.x, kMkamSwitch.r.y);
  c.put(kVolumeUp.sprite, 0, kVolumeUp.r.x, kVolumeUp.r.y);
  c.put(kVolumeDown.sprite, 0, kVolumeDown.r.x, kVolumeDown.r.y);
  c.put(kGotoEkaa.sprite, 0, kGotoEkaa.r.x, kGotoEkaa.r.y);
  c.put("pitchband_knob", 0, kBendKnob.x, kBendKnob.y);
  // Handle positions as fractions of a travel of 120 units: 1.0 gives y 115, 0.8 gives 139 and 0.5
  // gives 175. The labels in v are not computed from these, so a change to one list needs a look
  // at the other.
  const double f[4] = {1.0, 0.8, 0.5, 0.5};
  const char* v[4] = {"100", "80", "100", "100"};
  for (int n = 0; n < 4; ++n) {
    c.put("slider_handle", 0, kSliderX[n], 235 - 120 * f[n], n == 3 ? 0.6 : 1);
    c.text(v[n], slider_value(n), 16, pal::lcd);
  }
  const char* rs[4] = {"شعبي1", "شعبي2", "شرقي1", "دبكة"};
  const char* is[4] = {"بيانو", "كيتار", "قانون", "عود"};
  for (int i = 0; i < 4; ++i) {
    c.put("slot", i == 0 ? 1 : 0, rhythm_slot(i).x, rhythm_slot(i).y);
    c.text(rs[i], rhythm_slot(i), 19, pal::cream);
    // Slots 0 and 3 are lit to agree with the status text "Piano+Aud" below, as rhythm slot 0
    // agrees with "Shaaby1". Change them together.
    c.put("slot", i == 0 || i == 3 ? 1 : 0, instrument_slot(i).x, instrument_slot(i).y);
    c.text(is[i], instrument_slot(i), 19, pal::cream);
  }
  c.put("btn_play", 1, kPlay.x, kPlay.y);
  c.put("btn_stop", 0, kStop.x, kStop.y);
  c.put("btn_pause", 0, kPause.x, kPause.y);
  c.put("btn_record", 0, kRecord.x, kRecord.y);
  // Status texts.
  c.text("ليلة حب", kTitleText, 24, pal::lcd);
  c.text("Piano+Aud", kInstrumentText, 19, pal::lcd, Align::right);
  c.text("Shaaby1", kRhythmText, 19, pal::lcd, Align::right);
  c.text("Rast_Do", kMaqamText, 19, pal::lcd, Align::right);
  c.text("42 Sec", kSecText, 19, pal::lcd, Align::left);
  c.text("118 Keys", kKeysText, 19, pal::lcd, Align::left);
  // Progress bar while playing.
  cairo_t* cr = c.cr();
  // The filled length in layout units. The knob is centred on its end and the number's 60-wide box
  // is centred on the knob, so this one value moves all three.
  double t = 420;
  rounded_rect(cr, {kProgress.x, kProgress.y + 1, t, kProgress.h - 2}, 3);
  set_color(cr, pal::emerald);
  cairo_fill(cr);
  circle(cr, kProgress.x + t, kProgress.cy(), 8);
  set_color(cr, pal::ivory);
  cairo_fill(cr);
  c.text("17", {kProgress.x + t - 30, kProgressText.y, 60, kProgressText.h}, 19, pal::ivory);
}

void tone_preview(Composer& c) {
  using namespace instrument_picker;
  c.put("Tone_BG.png", -1, 0, 0);
  // Here button 3 alone gets image 0 and the others 1, the reverse of the slots below, where image
  // 1 marks the single different one.
  for (int p = 0; p < 15; ++p) c.put("inst_" + std::to_string(p), p == 3 ? 0 : 1, button(p).x, button(p).y);
  const char* is[4] = {"بيانو", "كيتار", "قانون", "عود"};
  for (int i = 0; i < 4; ++i) {
    c.put("tone_slot", i == 1 ? 1 : 0, slot(i).x, slot(i).y);
    c.text(is[i], slot(i), 21, pal::cream);
  }
  c.put("btn_back", 1, kBack.x, kBack.y);
}

// The family and root pictures are laid over the background at the same origin, so they must come
// after it.
void maqam_preview(Composer& c) {
  c.put("Makam_BG.png", -1, 0, 0);
  c.put("Baiati.png", -1, 0, 0);
  c.put("Re.png", -1, 0, 0);
  c.put("mkam_back", 1, maqam_picker::kBack.x, maqam_picker::kBack.y);
}

void rhythm_preview(Composer& c) {
  using namespace rhythm_picker;
  c.put("ekaa_page", 1, 0, 0);
  const char* rs[4] = {"شعبي1", "شعبي2", "شرقي1", "دبكة"};
  for (int i = 0; i < 4; ++i) {
    c.put("ekaa_slot", i == 2 ? 1 : 0, slot(i).x, slot(i).y);
    c.text(rs[i], slot(i), 21, pal::cream);
  }
  c.put("btn_back", 1, kBack.x, kBack.y);
  c.put("btn_ekaa_stop", 1, kToggle.x, kToggle.y);
  c.put("btn_stop_all", 0, kStopAll.x, kStopAll.y);
  c.put("btn_page_next", 0, kNext.x, kNext.y);
  c.put("btn_page_prev", 0, kPrev.x, kPrev.y);
}

void songs_preview(Composer& c) {
  using namespace song_list;
  c.put("localmusic.png", -1, 0, 0);
  const char* names[5] = {"ليلة حب", "سماعي بياتي", "لونغا", "تمرين 1", "أغنية"};
  for (int i = 0; i < 5; ++i) {
    Rect r = cell(0, i);
    // The small number sits in the cell's upper left corner while the name is centred over the
    // whole cell. Cells count from 0 and the shown numbers from 1.
    c.text(std::to_string(i + 1), {r.x + 7, r.y + 7, 34, 20}, 14, pal::brass);
    c.text(names[i], r, 20, pal::cream);
  }
  // The first three pagers use image 0 and the last three image 1.
  for (int i = 0; i < 6; ++i) c.put(kPagers[i].sprite, i >= 3 ? 1 : 0, kPagers[i].r.x, kPagers[i].r.y);
  c.text("1", kPageNow, 30, pal::lcd);
  c.text("2", kPageAll, 30, pal::lcd);
  c.put("btn_back", 1, kBack.x, kBack.y);
}

// Text columns use fixed canvas positions, while the note and like images are placed relative to
// the list. Moving the list therefore needs the column numbers changed too. From right to left the
// columns are number, title, person and count.
void library_preview(Composer& c) {
  using namespace library;
  c.put("Laba.png", -1, 0, 0);
  c.put("lab_class_hi", 0, country_class(0).x, country_class(0).y);
  c.put("lab_tab_likes", 0, kTabLikes.x, kTabLikes.y);
  c.put("lab_tab_number", 1, kTabNumber.x, kTabNumber.y);
  const char* titles[6] = {"ليلة حب", "سماعي بياتي", "لونغا نهاوند", "أنا قلبي دليلي", "يا ظريف الطول", "زوروني"};
  const char* who[6] = {"أحمد", "سارة", "علي", "منى", "حسن", "ليلى"};
  for (int i = 0; i < 6; ++i) {
    double y = kList.y - 1 + kRowH * i;
    c.put("lab_row", i == 2 ? 1 : 0, kList.x, y);
    c.text(std::to_string(i + 1), {1120, y, 76, kRowH}, 20, pal::muted);
    c.text(titles[i], {738, y, 372, kRowH}, 22, pal::cream, Align::right);
    c.text(who[i], {374, y, 354, kRowH}, 20, pal::muted, Align::right);
    // The remainder runs through images 0, 1 and 2 twice over the six rows, so each state can be
    // seen.
    c.put("lab_notat", i % 3, kList.x + kRowNotat.x, y + kRowNotat.y);
    c.text(std::to_string(40 - i * 5), {168, y, 126, kRowH}, 20, pal::cream);
    c.put("lab_like", i == 1 ? 1 : 0, kList.x + kRowLike.x, y + kRowLike.y);
  }
  for (const auto& b : kScroll) c.put(b.sprite, 1, b.r.x, b.r.y);
  for (const auto& b : kBottom) c.put(b.sprite, 0, b.r.x, b.r.y);
  c.put("btn_back", 1, kBack.x, kBack.y);
}

void country_preview(Composer& c) {
  c.put("PicShare_BG.png", -1, 0, 0);
  c.put("savetasneefcountry.png", -1, 0, 0);
}

void intro_preview(Composer& c) {
  using namespace intro;
  c.put("intro_bg", 0, 0, 0);
  c.put("btn_enter", 0, kEnter.x, kEnter.y);
  c.put("btn_link_maker", 0, kLinkMaker.x, kLinkMaker.y);
  c.put("btn_link_privacy", 0, kLinkPrivacy.x, kLinkPrivacy.y);
  c.put("promo_1", 0, kPromo1.x, kPromo1.y);
  c.put("promo_2", 0, kPromo2.x, kPromo2.y);
  c.put("btn_lang", 0, kLang.x, kLang.y);
}

void logo_preview(Composer& c) {
  c.put("splash_bg", 0, 0, 0);
  // Four frames of the animation side by side, then the final one.
  for (int i = 0; i < 4; ++i) {
    cairo_save(c.cr());
    cairo_translate(c.cr(), 10 + i * 320, 10);
    // This transform wraps the one inside put, so the frame drawn at 0, 0 lands at 10 + i * 320.
    // Four steps of 320 fill the width of 1280. The frames shown are 3, 8, 13 and 18.
    cairo_scale(c.cr(), 0.45, 0.45);
    c.put("logo", i * 5 + 3, 0, 0);
    cairo_restore(c.cr());
  }
  c.put("logo", 22, intro::kLogo.x, intro::kLogo.y + 80);
}

void notation_preview(Composer& c) {
  using namespace notation;
  c.put("notat_bg", 0, 0, 0);
  int states[25] = {};
  states[2] = 2;
  keyboard(c, states, false);
  const int notes[6] = {0, 2, 4, 7, 9, 14};
  for (int i = 0; i < 6; ++i) {
    int n = notes[i];
    // Notes from 8 upwards use images 4 to 7 and lower ones 0 to 3, with the position in the row
    // choosing within the group: the fifth note, 9, gets image 4 and the sixth, 14, gets 5.
    // Subtracting the head offsets puts the note head, not the image corner, on the wanted point.
    c.put("smbl", (n >= 8 ? 4 : 0) + (i % 4), 360 + i * 130 - kSmblHeadX, point_y(n) - kSmblHeadY);
  }
  c.put("btn_back", 1, kBack.x, kBack.y);
  c.put("btn_play_small", 1, kPlay.x, kPlay.y);
  c.put("btn_stop_small", 0, kStop.x, kStop.y);
  c.put("btn_pause_small", 0, kPause.x, kPause.y);
  c.put("btn_auto", 1, kAuto.x, kAuto.y);
  c.put("btn_manual", 0, kManual.x, kManual.y);
  c.text("100", kSpeedText, 22, pal::lcd);
  c.text("ليلة حب", kTitleText, 24, pal::cream);
}

void training_preview(Composer& c) {
  using namespace training;
  c.put("training_bg", 0, 0, 0);
  // All zeros, so every key is drawn with its image 0.
  int states[25] = {};
  keyboard(c, states, false);
  c.put("btn_play", 1, kPlay.x, kPlay.y);
  c.put("btn_stop", 0, kStop.x, kStop.y);
  c.put("btn_pause", 0, kPause.x, kPause.y);
  c.put("btn_auto", 0, kAuto.x, kAuto.y);
  c.put("btn_manual", 1, kManual.x, kManual.y);
  c.put("btn_speed_dn", 0, kSpeedDown.x, kSpeedDown.y);
  c.put("btn_speed_up", 0, kSpeedUp.x, kSpeedUp.y);
  c.put("btn_back", 1, kBack.x, kBack.y);
  c.text("100", kSpeedText, 24, pal::lcd);
}

void voice_preview(Composer& c) {
  using namespace voice;
  c.put("record_bg", 0, 0, 0);
  int states[25] = {};
  keyboard(c, states, false);
  c.put("rec_record", 1, kRecord.x, kRecord.y);
  c.put("rec_play", 0, kPlay.x, kPlay.y);
  c.put("btn_stop", 0, kStop.x, kStop.y);
  c.put("btn_rec_save", 0, kSave.x, kSave.y);
  c.put("rec_text_up", 0, kTextUp.x, kTextUp.y);
  c.put("rec_text_down", 0, kTextDown.x, kTextDown.y);
  c.put("btn_goto_mysongs", 0, kMySongs.x, kMySongs.y);
  c.put("btn_back", 1, kBack.x, kBack.y);
  // Three stacked lines at offsets 10, 62 and 120 within the lyrics box. The middle one is larger
  // and in the display colour, and the boxes do not overlap.
  c.text("يا ليل يا عين", {kLyrics.x, kLyrics.y + 10, kLyrics.w, 50}, 22, pal::muted);
  c.text("قلبي يحبك يا حبيبي", {kLyrics.x, kLyrics.y + 62, kLyrics.w, 56}, 28, pal::lcd);
  c.text("والليل طويل", {kLyrics.x, kLyrics.y + 120, kLyrics.w, 50}, 22, pal::muted);
}

}  // namespace

// Returns how many pictures were saved, 12 when all succeed, since each save adds 1 or 0. A
// missing sprite does not lower the count. An existing output folder is accepted, but failing to
// create one throws.
int write_previews(const std::string& assets, const std::string& out) {
  std::filesystem::create_directories(out);
  int n = 0;
  {
    Composer c(assets);
    main_preview(c);
    n += c.save(out + "/main.png");
  }
  struct P {
    const char* name;
    void (*fn)(Composer&);
  };
  // A new Composer for each screen keeps drawing from carrying over and frees one screen's images
  // before the next begins. The price is that shared images such as btn_back are read again. A new
  // preview needs an entry here to be written.
  for (const P& p : {P{"tone", tone_preview}, P{"maqam", maqam_preview}, P{"rhythm", rhythm_preview}, P{"songs", songs_preview}, P{"library", library_preview}, P{"country", country_preview}, P{"intro", intro_preview}, P{"logo", logo_preview}, P{"notation", notation_preview}, P{"training", training_preview}, P{"voice", voice_preview}}) {
    Composer c(assets);
    p.fn(c);
    n += c.save(out + "/" + p.name + ".png");
  }
  return n;
}

}  // namespace mk::art

// Desktop drawing: pictures and their states, missing and broken files,
// releasing, the off-screen canvas, text and its cache.
#include <gtest/gtest.h>

#include <fstream>

#include "notation/sheet_screen.h"
#include "tests/sdl/sdl_fixture.h"

namespace mk::test {
namespace {

// Draws one frame of whatever `draw` does over a grey background.
class DrawTest : public DesktopTest {
 protected:
  static constexpr Rgb kGrey{100, 100, 100};
  // Whether the frame drew anything (a frame as the one on screen does not).
  template <class Fn>
  bool frame(Fn draw) {
    Draw& d = host().draw;
    d.begin_frame();
    d.set_background(Color{100, 100, 100, 255}, kNoPicture);
    draw(d);
    d.end_frame();
    const bool drawn = host().draw.finish_frame();
    if (captured_) SDL_FreeSurface(captured_);
    captured_ = host().window().read_back();
    host().window().present();
    return drawn;
  }
  Rgb at(float lx, float ly) {
    const sdl::Viewport& v = host().draw.view();
    return pixel_at(captured_, static_cast<int>(v.offset_x + lx * v.scale),
                    static_cast<int>(v.offset_y + ly * v.scale));
  }
  // How many pixels of a layout rectangle differ from the background.
  int changed(const Rect& r) {
    int n = 0;
    for (float y = r.y; y < r.y + r.h; y += 0.5f)
      for (float x = r.x; x < r.x + r.w; x += 0.5f)
        if (!(at(x, y) == kGrey)) ++n;
    return n;
  }
  void TearDown() override {
    if (captured_) SDL_FreeSurface(captured_);
    DesktopTest::TearDown();
  }
  SDL_Surface* captured_ = nullptr;
};

TEST_F(DrawTest, SpriteStatesSizeAndOpacity) {
  write_sprite(assets_.path(), "btn", 40, 30, {{255, 0, 0}, {0, 0, 255}});
  Draw& d = host().draw;
  PictureId id = d.sprite("btn");
  EXPECT_EQ(d.sprite("btn"), id);
  EXPECT_EQ(d.picture_states(id), 2);
  EXPECT_FLOAT_EQ(d.picture_width(id), 40);
  EXPECT_FLOAT_EQ(d.picture_height(id), 30);
  frame([&](Draw& dr) {
    dr.picture(id, 100, 100, {});
    PictureStyle s;
    s.state = 1;
    dr.picture(id, 200, 100, s);
    s.opacity = 0.5f;
    dr.picture(id, 300, 100, s);
    s.xscale = 2;
    dr.picture(id, 400, 100, s);
  });
  EXPECT_EQ(at(120, 115), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(139, 129), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(141, 115), kGrey);  // 40 units wide: drawn at half its pixels
  EXPECT_EQ(at(220, 115), (Rgb{0, 0, 255}));
  Rgb half = at(320, 115);
  EXPECT_NEAR(half.r, 50, 2);
  EXPECT_NEAR(half.b, 177, 2);
  EXPECT_EQ(at(475, 115), half);  // doubled in width
  EXPECT_EQ(at(485, 115), kGrey);
}

TEST_F(DrawTest, MissingOrBrokenPicturesAreAbsent) {
  Draw& d = host().draw;
  std::filesystem::create_directories(assets_.path() / "sprites" / "broken");
  std::ofstream(assets_.path() / "sprites" / "broken" / "0.png") << "not a picture";
  std::ofstream(assets_.path() / "junk.png") << "\x89PNG but not really";
  std::ofstream(assets_.path() / "empty.jpg");
  // A picture bomb: a PNG header claiming 100,000 x 100,000 pixels is refused
  // before anything is decoded.
  std::ofstream(assets_.path() / "huge.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33);

  EXPECT_EQ(d.load_picture("missing.png"), kNoPicture);
  EXPECT_EQ(d.load_picture("junk.png"), kNoPicture);
  EXPECT_EQ(d.load_picture("empty.jpg"), kNoPicture);
  EXPECT_EQ(d.load_picture("huge.png"), kNoPicture);
  EXPECT_EQ(d.load_picture(""), kNoPicture);
  EXPECT_EQ(d.load_picture((assets_.path() / "sprites").string()), kNoPicture);  // a folder
  PictureId none = d.sprite("no_such_sprite");
  EXPECT_EQ(d.picture_states(none), 0);
  EXPECT_EQ(d.picture_width(none), 0);
  EXPECT_EQ(d.picture_states(d.sprite("../sprites")), 0);
  PictureId broken = d.sprite("broken");
  frame([&](Draw& dr) {
    dr.picture(kNoPicture, 10, 10, {});
    dr.picture(12345, 10, 10, {});
    dr.picture(none, 10, 10, {});
    dr.picture(broken, 10, 10, {});
    dr.release_picture(kNoPicture);
    dr.release_picture(broken);  // sprites stay
  });
  EXPECT_EQ(changed({0, 0, 200, 100}), 0);
}

TEST_F(DrawTest, PngAndJpegLoadAndReleaseTheirTextures) {
  Draw& d = host().draw;
  write_png(assets_.path() / "a.png", 60, 40, {0, 200, 0});
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 80, 60, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 0, 200, 255));
  ASSERT_EQ(IMG_SaveJPG(s, (storage_.path() / "b.jpg").string().c_str(), 95), 0);
  SDL_FreeSurface(s);

  const int before = host().draw.live_textures();
  PictureId a = d.load_picture("a.png");                          // relative to the app files
  PictureId b = d.load_picture((storage_.path() / "b.jpg").string());  // absolute
  ASSERT_NE(a, kNoPicture);
  ASSERT_NE(b, kNoPicture);
  EXPECT_FLOAT_EQ(d.picture_width(a), 30);
  EXPECT_FLOAT_EQ(d.picture_height(b), 30);
  frame([&](Draw& dr) {
    dr.picture(a, 0, 0, {});
    dr.picture(b, 100, 0, {});
  });
  EXPECT_EQ(at(10, 10), (Rgb{0, 200, 0}));
  Rgb j = at(120, 10);
  EXPECT_NEAR(j.r, 200, 6);
  EXPECT_NEAR(j.g, 0, 6);
  EXPECT_EQ(host().draw.live_textures(), before + 2);

  d.release_picture(a);
  d.release_picture(b);
  d.release_picture(a);  // twice is harmless
  EXPECT_EQ(host().draw.live_textures(), before);
  EXPECT_EQ(d.picture_states(a), 0);
  frame([&](Draw& dr) { dr.picture(a, 0, 0, {}); });
  EXPECT_EQ(at(10, 10), kGrey);

  // Loading and releasing over and over keeps no texture.
  for (int i = 0; i < 50; ++i) d.release_picture(d.load_picture("a.png"));
  EXPECT_EQ(host().draw.live_textures(), before);
}

// A frame's calls are compared with those on screen as they come: a frame
// of the same calls draws nothing; one that differs, or whose picture goes
// away in the middle, is drawn with every call, those before the change too.
TEST_F(DrawTest, AFrameLikeTheOneOnScreenDrawsNothingAndADifferentOneDrawsAllItsCalls) {
  Draw& d = host().draw;
  write_png(assets_.path() / "red.png", 60, 40, {220, 0, 0});
  write_png(assets_.path() / "blue.png", 60, 40, {0, 0, 220});
  write_png(assets_.path() / "green.png", 60, 40, {0, 200, 0});
  const PictureId red = d.load_picture("red.png"), blue = d.load_picture("blue.png");
  const PictureId green = d.load_picture("green.png");
  auto red_and = [&](PictureId second) {
    return [&, second](Draw& dr) {
      dr.picture(red, 0, 0, {});
      dr.text("نص", 200, 10, {});
      if (second != kNoPicture) dr.picture(second, 100, 0, {});
    };
  };
  EXPECT_TRUE(frame(red_and(blue)));
  EXPECT_FALSE(frame(red_and(blue)));
  EXPECT_TRUE(frame(red_and(kNoPicture)));  // one call fewer
  EXPECT_EQ(at(110, 10), kGrey);
  EXPECT_TRUE(frame(red_and(blue)));
  EXPECT_EQ(at(110, 10), (Rgb{0, 0, 220}));

  EXPECT_TRUE(frame([&](Draw& dr) {
    dr.picture(red, 0, 0, {});
    dr.text("نص", 200, 10, {});
    d.release_picture(blue);  // the screen is drawn whole again
    dr.picture(green, 100, 0, {});
  }));
  EXPECT_EQ(at(10, 10), (Rgb{220, 0, 0}));
  EXPECT_EQ(at(110, 10), (Rgb{0, 200, 0}));
  EXPECT_GT(changed({190, 0, 100, 40}), 0);  // the text
}

TEST_F(DrawTest, CanvasBecomesATransparentPicture) {
  Draw& d = host().draw;
  const int before = host().draw.live_textures();
  d.canvas_begin(100, 50);
  d.fill_rect({0, 0, 50, 50}, Color{255, 0, 0, 255});
  d.fill_circle(75, 25, 10, Color{0, 0, 255, 255});
  PictureId c = d.canvas_end();
  ASSERT_NE(c, kNoPicture);
  EXPECT_FLOAT_EQ(d.picture_width(c), 100);
  EXPECT_FLOAT_EQ(d.picture_height(c), 50);
  frame([&](Draw& dr) { dr.picture(c, 200, 100, {}); });
  EXPECT_EQ(at(220, 120), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(275, 125), (Rgb{0, 0, 255}));
  EXPECT_EQ(at(260, 105), kGrey);  // transparent where nothing was drawn
  EXPECT_EQ(at(150, 120), kGrey);  // and nothing leaked onto the screen
  d.release_picture(c);
  EXPECT_EQ(host().draw.live_textures(), before);
}

// A sheet strip holds each row's band and nothing more, whatever the size of
// the picture: one wider than a row (blue past 793) leaves the strip clear
// past its five rows, one narrower leaves the rest of each band clear.
TEST_F(DrawTest, SheetStripsHoldOnlyTheRowsBands) {
  Draw& d = host().draw;
  constexpr Rgb kRed{220, 0, 0}, kBlue{0, 0, 220};
  struct Case {
    int w;             // layout units; the file has twice the pixels
    float x_in, x_out;  // strip columns inside a band and past the picture
  } cases[] = {{1000, 3500, 4000}, {600, 300, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w * 2, 1200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 220, 0, 0, 255));
    SDL_Rect past{793 * 2, 0, c.w * 2, 1200};
    SDL_FillRect(s, &past, SDL_MapRGBA(s->format, 0, 0, 220, 255));
    ASSERT_EQ(IMG_SavePNG(s, (assets_.path() / "sheet.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    const int before = host().draw.live_textures();
    PictureId sheet = d.load_picture("sheet.png");
    ASSERT_NE(sheet, kNoPicture);
    PictureId strip = build_sheet_strip(app(), sheet, 0);
    d.release_picture(sheet);
    ASSERT_NE(strip, kNoPicture);
    EXPECT_EQ(host().draw.live_textures(), before + 1);  // the rows' canvases are gone
    const float shift = c.x_in > 1000 ? 3000 : 0;
    frame([&](Draw& dr) { dr.picture(strip, -shift, 0, {}); });
    EXPECT_EQ(at(c.x_in - shift, 50), kRed);
    EXPECT_EQ(at(c.x_out - shift, 50), kGrey);
    EXPECT_NE(at(c.x_out - shift, 50), kBlue);
    d.release_picture(strip);
  }
}

TEST_F(DrawTest, TextIsDrawnAndCached) {
  sdl::TextRenderer& tr = host().draw.text_renderer();
  ASSERT_TRUE(tr.has_fonts());
  TextStyle ts;
  ts.color = Color{255, 255, 0, 255};
  const long long before = tr.rasterised();
  for (int i = 0; i < 3; ++i)
    frame([&](Draw& dr) {
      dr.text("12 Keys", 100, 100, ts);
      // Shaped Arabic (presentation forms, display order): "maqam".
      dr.text("\uFEE1\uFE8E\uFED8\uFEE3", 100, 200, ts);
    });
  EXPECT_EQ(tr.rasterised(), before + 2);  // once each, not once a frame
  EXPECT_GT(changed({100, 100, 100, 30}), 20);
  EXPECT_GT(changed({100, 200, 80, 40}), 20);
  EXPECT_EQ(changed({300, 100, 100, 30}), 0);

  // A line at scale 1 is about 24 layout units.
  float h = host().draw.line_height(1);
  EXPECT_GT(h, 20);
  EXPECT_LT(h, 32);
  EXPECT_NEAR(host().draw.line_height(2), 2 * h, 3);

  // Centred text straddles its point.
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  frame([&](Draw& dr) { dr.text("WWWW", 640, 360, ts); });
  EXPECT_GT(changed({600, 345, 38, 30}), 10);
  EXPECT_GT(changed({642, 345, 38, 30}), 10);
}

TEST_F(DrawTest, TextCacheIsBounded) {
  sdl::TextRenderer& tr = host().draw.text_renderer();
  tr.set_capacity(4);
  frame([&](Draw& dr) {
    for (int i = 0; i < 10; ++i) dr.text("text " + std::to_string(i), 10, 30.0f * i, {});
  });
  EXPECT_EQ(tr.cached(), 4u);
  const long long n = tr.rasterised();
  frame([&](Draw& dr) { dr.text("text 9", 10, 270, {}); });
  EXPECT_EQ(tr.rasterised(), n);  // the most recent stayed
  frame([&](Draw& dr) { dr.text("text 0", 10, 0, {}); });
  EXPECT_EQ(tr.rasterised(), n + 1);  // the oldest went
  tr.set_capacity(0);
  EXPECT_EQ(tr.cached(), 0u);
  frame([&](Draw& dr) { dr.text("still drawn", 10, 0, {}); });
  EXPECT_GT(changed({10, 0, 60, 24}), 10);
}

}  // namespace
}  // namespace mk::test

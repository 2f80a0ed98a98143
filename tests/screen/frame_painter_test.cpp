/*
 * Checks that FramePainter::Paint redraws a frame only when something it depends on has changed,
 * and that what it leaves on the surface equals painting the same records from scratch. Record
 * builds the sprite list a script would make for a Scene, and Paint hands it over with the shared
 * pattern list. Fresh copies the current surface onto a new one and paints there with a new
 * painter and list, giving the reference picture. Paint returns true when it drew.
 */
#include "screen/frame_painter.h"

#include "screen/pattern_list.h"
#include "screen/blit.h"
#include "screen/primitives.h"

#include "picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zarvo {
namespace {

// What a frame records: a pattern sprite, a rectangle and a view of a
// panel, over a background.
struct Scene {
  int width = 8, height = 6;
  std::uint32_t background = 0x010203;
  std::int32_t x = 3;
  std::int32_t pattern = 0;
  std::int32_t rect_colour = 0x00AA00;
  bool extra = false;
};

class FramePainterTest : public ::testing::Test {
 public:
  void SetUp() override {
    // One 4 x 4 image is cut into two 2 x 2 patterns, and the panel shown by the map sprite is
    // filled with a single colour.
    auto image = std::make_shared<TPatRects>();
    image->image = Numbered(4, 4);
    image->patterns = {{{0, 0, 2, 2}, 0}, {{2, 2, 4, 4}, 0}};
    patterns_.Append(image);
    panel_->Clear(0x0000FF);
  }

  // The records a script would make for the scene in this frame.
  void Record(const Scene& scene, TSpriteList& list) const {
    list.Clear();
    list.Add(std::make_unique<TRectSprite>(0, 0, 4, 2, 2, 6, scene.rect_colour));
    list.Add(std::make_unique<TGrpSprite>(0, scene.x, 2, 0, scene.pattern, false));
    list.Add(std::make_unique<TMapSprite>(5, 3, 1, panel_, 2, 2, 0, 0, 2, 2));
    if (scene.extra) list.Add(std::make_unique<TLineSprite>(0, 0, 0, -1, 7, 0, 0xFFFFFF));
  }

  bool Paint(const Scene& scene) {
    Record(scene, sprites_);
    return painter_.Paint(screen_, scene.width, scene.height, scene.background, sprites_, {&patterns_, nullptr});
  }

  // The scene drawn from scratch on a fresh surface.
  Picture Fresh(const Scene& scene) {
    Surface fresh = Surface::Create(screen_.width(), screen_.height());
    // Copying the screen first means pixels outside the 8 x 6 client area of the 10 x 8 screen
    // compare equal either way.
    Blit(fresh, 0, 0, screen_, Rect{0, 0, screen_.width(), screen_.height()});
    // A new painter has no earlier frame to match, so the scene is drawn in full.
    FramePainter painter;
    TSpriteList list;
    Record(scene, list);
    painter.Paint(fresh, scene.width, scene.height, scene.background, list, {&patterns_, nullptr});
    return PictureOf(fresh);
  }

  Surface screen_ = Surface::Create(10, 8);
  TPatternList patterns_;
  std::shared_ptr<Surface> panel_ = std::make_shared<Surface>(Surface::Create(2, 2));
  TSpriteList sprites_;
  FramePainter painter_;
};

TEST_F(FramePainterTest, AFrameTheSurfaceAlreadyShowsIsNotDrawnAgain) {
  const Scene scene;
  EXPECT_TRUE(Paint(scene));
  const Picture first = PictureOf(screen_);
  // With the same records on an unchanged surface, Paint returns false and leaves the pixels as
  // they were.
  EXPECT_FALSE(Paint(scene));
  EXPECT_FALSE(Paint(scene));
  EXPECT_EQ(PictureOf(screen_), first);
  EXPECT_EQ(first, Fresh(scene));
}

// Whatever input of the picture changes, the frame is drawn again and shows
// what drawing it from scratch shows.
TEST_F(FramePainterTest, AChangeOfAnyInputDrawsTheFrameAgain) {
  struct Case {
    const char* name;
    std::function<void(Scene&, FramePainterTest&)> change;
  };
  const Case cases[] = {
      {"background", [](Scene& s, FramePainterTest&) { s.background = 0x040506; }},
      {"client size", [](Scene& s, FramePainterTest&) { s.width = 9; }},
      {"a sprite moves", [](Scene& s, FramePainterTest&) { s.x = 4; }},
      {"another pattern", [](Scene& s, FramePainterTest&) { s.pattern = 1; }},
      {"a colour", [](Scene& s, FramePainterTest&) { s.rect_colour = 0x00AA01; }},
      {"one sprite more", [](Scene& s, FramePainterTest&) { s.extra = true; }},
      {"the panel shown is drawn on",
       [](Scene&, FramePainterTest& t) { FillRect(*t.panel_, Rect{0, 0, 1, 1}, 0x123456); }},
      {"the pattern images change",
       [](Scene&, FramePainterTest& t) {
         auto image = std::make_shared<TPatRects>();
         image->image = Numbered(4, 4);
         image->patterns = {{{1, 1, 3, 3}, 0}};
         t.patterns_.Clear();
         t.patterns_.Append(image);
       }},
      {"something else wrote on the surface",
       [](Scene&, FramePainterTest& t) { FillRect(t.screen_, Rect{6, 4, 8, 6}, 0x00FF00); }},
      {"the surface was replaced",
       [](Scene&, FramePainterTest& t) { t.screen_ = Surface::Create(10, 8); }},
      {"the painter was told to forget", [](Scene&, FramePainterTest& t) { t.painter_.Forget(); }},
  };
  for (const Case& c : cases) {
    // SetUp runs again so the panel is cleared before each case.
    SetUp();
    Scene scene;
    Paint(scene);
    // Each case starts from a frame the painter treats as already shown.
    ASSERT_FALSE(Paint(scene)) << c.name;
    c.change(scene, *this);
    EXPECT_TRUE(Paint(scene)) << c.name;
    // The redrawn frame equals one drawn from scratch, so nothing from the frame before shows
    // through.
    EXPECT_EQ(PictureOf(screen_), Fresh(scene)) << c.name;
    EXPECT_FALSE(Paint(scene)) << c.name << ": and then it is shown again";
  }
}

// Clicks test the sprites in drawing order, drawn or not.
TEST_F(FramePainterTest, TheListIsSortedEvenWhenNotDrawn) {
  const Scene scene;
  Paint(scene);
  // Even when the frame is skipped, Paint leaves the list sorted by z from highest to lowest,
  // which is the order clicks are tested in.
  ASSERT_FALSE(Paint(scene));
  ASSERT_EQ(sprites_.size(), 3u);
  EXPECT_EQ(sprites_[0].z, 2);
  EXPECT_EQ(sprites_[1].z, 1);
  EXPECT_EQ(sprites_[2].z, 0);
}

}  // namespace
}  // namespace zarvo

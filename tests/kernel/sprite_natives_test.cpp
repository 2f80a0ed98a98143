/*
 * Checks the kernel's drawing natives against a ScreenState: scripts run through Evaluate, and
 * Describe turns every sprite they record into one text line, so the tests compare plain strings.
 * The DrawingNatives fixture boots a private copy of the bundled kernel with screen_ attached,
 * installs a single 16 x 12 pattern and opens the drawing frame. Record clears the sprite list
 * before each run, and Answer reads a result back through the global $answer. Beyond recording,
 * the tests cover pattern sizes, text measuring, which sprite owners a screen point hits after
 * DrawSprites, and Panel objects that are drawn into, read back and shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "platform/font_service.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "runtime/evaluate.h"
#include "screen/screen_state.h"
#include "support/temp_folder.h"
#include "vm/natives/native_binding.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// One line per recorded sprite, every field that the natives set.
std::string Describe(const TfSprite& s) {
  // Position and z come first for every kind; the first cast that matches adds that kind's fields,
  // and a sprite of none of these kinds shows only this first part.
  std::ostringstream out;
  out << s.x << "," << s.y << " z" << s.z;
  if (auto* dx = dynamic_cast<const TDxGrpSprite*>(&s)) {
    out << " dx p" << dx->pattern << " f" << dx->flip << " s" << dx->scale_x << "/" << dx->scale_y << " a"
        << dx->alpha << " turn" << dx->angle;
  } else if (auto* grp = dynamic_cast<const TGrpSprite*>(&s)) {
    out << " grp p" << grp->pattern << " f" << grp->flip;
  } else if (auto* txt = dynamic_cast<const TTxtSprite*>(&s)) {
    // The three style flags stream as 0 or 1 each, so bold and underline without italic read 101.
    out << " txt '" << txt->text << "' c" << txt->colour << " s" << txt->size << " font '" << txt->font.face << "' "
        << txt->font.style.bold << txt->font.style.italic << txt->font.style.underline;
  } else if (auto* line = dynamic_cast<const TLineSprite*>(&s)) {
    out << " line to " << line->x2 << "," << line->y2 << " c" << line->colour;
  } else if (auto* rect = dynamic_cast<const TRectSprite*>(&s)) {
    out << " rect to " << rect->x2 << "," << rect->y2 << " c" << rect->colour;
  }
  return out.str();
}

// The bundled kernel with a 16 x 12 pattern 0 (all colour 7 but for its
// transparent top-left pixel), in the drawing frame.
class DrawingNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_.path() / "Kernel", fs::copy_options::recursive);
    // The test starts without any Temp folder the copy brought along.
    fs::remove_all(system_.path() / "Kernel" / "Temp");
    // No extra native tables are passed; handing over screen_ gives the drawing natives a place to
    // record into.
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_.path().string()), std::span<const NativeTable>{},
                                        &screen_);
    screen_.patterns.Clear();
    auto image = std::make_shared<TPatRects>();
    // The image is 20 x 20 of colour 7; the pattern rectangle from (1, 1) to (17, 13) gives the 16
    // x 12 size the tests expect, and clearing pixel (1, 1) makes the pattern's own top-left pixel
    // 0.
    image->image = Surface::Create(20, 20);
    image->image.Clear(7);
    image->image.row(1)[1] = 0;
    image->patterns = {{{1, 1, 17, 13}, 0}};
    screen_.patterns.Append(image);
    // Natives record sprites only while this flag is set, as the outside-the-frame test shows.
    flags_.drawing_frame = true;
    screen_.flags = &flags_;
  }
  void TearDown() override { kernel_.reset(); }

  // Runs the statements (CP932 from UTF-8); keeps the messages shown (UTF-8).
  int Run(const std::string& utf8) {
    MessageCapture capture;
    const int result = Evaluate(Utf8ToCp932(utf8), true);
    // Cleared on every run, so messages_ holds only the latest run's messages.
    messages_.clear();
    for (const auto& m : capture.messages) messages_.push_back(Cp932ToUtf8(m));
    return result;
  }
  // Runs the statements; answers the recorded sprites.
  std::vector<std::string> Record(const std::string& utf8) {
    // Only the sprites this run records are described.
    screen_.sprites.Clear();
    const int result = Run(utf8);
    // A failed run still returns whatever was recorded; the first message is printed alongside the
    // failure.
    EXPECT_EQ(result, kEvaluateDone) << utf8 << (messages_.empty() ? "" : "\n" + messages_[0]);
    std::vector<std::string> recorded;
    for (std::size_t i = 0; i < screen_.sprites.size(); ++i) recorded.push_back(Describe(screen_.sprites[i]));
    return recorded;
  }
  std::int32_t Answer(const std::string& expression) {
    // Extending Sprite makes the sprite natives callable by name in the expression.
    Record("extends Sprite; $answer = " + expression + ";");
    return ToInt(*GlobalValueCell("$answer"));
  }

  using Lines = std::vector<std::string>;
  TempFolder system_{"zarvo-sprites-system"};
  ScreenState screen_;
  std::unique_ptr<TKernel> kernel_;
  RunFlags flags_;
  std::vector<std::string> messages_;
};

TEST_F(DrawingNatives, EachNativeRecordsItsKindWithDefaultsAndMinimumArguments) {
  // Each call with the fewest arguments that records sits next to one with one fewer that records
  // nothing; 10.9 and -3.9 become 10 and -3, pattern 2.5 becomes 2, flip 2 leaves f0, and the
  // default line colour 16777215 is 0xFFFFFF.
  const struct {
    const char* call;
    std::vector<std::string> recorded;
  } cases[] = {
      {"native_set(0, 10, 20);", {}},
      {"native_set(0, 10, 20, 0);", {"10,20 z0 grp p0 f0"}},
      {"native_set(0, 10.9, -3.9, 2.5, 1, 5);", {"10,-3 z5 grp p2 f1"}},
      {"native_set(0, 1, 2, 3, 2);", {"1,2 z0 grp p3 f0"}},  // only 1 flips
      {"_n_drawDxSprite(1, 2, 3, 1, 4, -90, 128);", {}},
      {"_n_drawDxSprite(1, 2, 3, 1, 4, -90, 128, 1.5);", {"1,2 z4 dx p3 f1 s1.5/1.5 a128 turn-90"}},
      {"_n_drawDxSprite(1, 2, 3, 0, 4, 30, 0, 2, 0.5);", {"1,2 z4 dx p3 f0 s2/0.5 a0 turn30"}},
      {"native_drawLine(1, 2, 3);", {}},
      {"native_drawLine(1, 2, 3, 4);", {"1,2 z0 line to 3,4 c16777215"}},
      {"native_fillRect(5, 6, 1, 2, 255, -7);", {"5,6 z-7 rect to 1,2 c255"}},
      {"native_setText(1, 2);", {}},
      {"native_setText(1, 2, \"hi\", 65280, 20, 3);", {"1,2 z3 txt 'hi' c65280 s20 font '' 000"}},
      {"_n_setFont(\"IPAGothic\", 1, 0, 1); native_setText(1, 2, 42, 0, 9);", {"1,2 z0 txt '42' c0 s9 font 'IPAGothic' 101"}},
      {"_n_drawMapSprite(0, 0, 64, 64, 1); _n_drawChip(1, 2, 0); native_init(); native_free();", {}},
      {"pset(1, 2, 3); setMapPat(1, 2);", {}},
  };
  for (const auto& c : cases) {
    // One case's _n_setFont changes screen_.font, so the font is reset before each case to keep
    // the empty face the others expect.
    screen_.font = {};
    EXPECT_EQ(Record(std::string("extends Sprite; ") + c.call), c.recorded) << c.call;
    EXPECT_EQ(messages_, Lines{}) << c.call;
  }
}

TEST_F(DrawingNatives, SetTextWithoutColourOrSizeSaysSoAndDrawsWhiteTwelvePoint) {
  // Without colour and size the text is drawn white at 12, and a message carries the number of
  // arguments given, 3 and then 4.
  EXPECT_EQ(Record("extends Sprite; native_setText(1, 2, \"a\");"), Lines{"1,2 z0 txt 'a' c16777215 s12 font '' 000"});
  EXPECT_EQ(messages_, Lines{"SetText...3"});
  EXPECT_EQ(Record("extends Sprite; native_setText(1, 2, \"a\", 255);"), Lines{"1,2 z0 txt 'a' c255 s12 font '' 000"});
  EXPECT_EQ(messages_, Lines{"SetText...4"});
}

TEST_F(DrawingNatives, OutsideTheDrawingFrameNothingIsRecordedButFontAndSizesServe) {
  flags_.drawing_frame = false;
  EXPECT_EQ(Record("extends Sprite; native_set(0, 1, 2, 0); native_setText(1, 2, \"a\"); native_drawLine(1, 2, 3, 4);"
                   " native_fillRect(1, 2, 3, 4); _n_drawDxSprite(1, 2, 3, 1, 4, 0, 255, 1); _n_setFont(\"X\");"),
            Lines{});
  EXPECT_EQ(messages_, Lines{});  // not even SetText's message
  EXPECT_EQ(screen_.font.face, "X");
  EXPECT_EQ(Answer("native_getPWidth(0)"), 16);
}

TEST_F(DrawingNatives, PatternSizesAreZeroForNumbersThatAreNoPattern) {
  const struct {
    const char* call;
    std::int32_t answer;
  } cases[] = {
      {"native_getPWidth(0)", 16},          {"native_getPHeight(0)", 12},     {"native_getPWidth(0.9)", 16},
      {"native_getPWidth(1)", 0},           {"native_getPHeight(-1)", 0},     {"native_getPWidth(2147483647)", 0},
      {"native_getPWidth(10000000000.0)", 0},        {"native_getPHeight(\"abc\")", 0}, {"native_getPWidth(null)", 16},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(c.call), c.answer) << c.call;
}

TEST_F(DrawingNatives, TextIsMeasuredOnTheDrawingSurfaceInTheCurrentFont) {
  EXPECT_EQ(Answer("native_textExtent(0, \"Hello\", 12)"), 0);  // nothing to draw on yet
  FontService fonts;
  Surface surface = Surface::Create(8, 8);
  screen_.fonts = &fonts;
  screen_.surface = &surface;
  // Expected values come from the same FontService, so the test holds for any font metrics;
  // setFont's second argument 1 turns bold on, matching the {true, false, false} style.
  const TextExtent plain = fonts.Extent("", 12, {}, "Hello");
  const TextExtent bold = fonts.Extent("", 30, {true, false, false}, "Hello");
  // Selector 0 of native_textExtent answers the width and selector 1 the height.
  EXPECT_EQ(Answer("native_textExtent(0, \"Hello\", 12)"), plain.width);
  EXPECT_EQ(Answer("native_textExtent(1, \"Hello\", 12)"), plain.height);
  EXPECT_EQ(Answer("textWidth(\"Hello\", 12)"), plain.width);
  Record("extends Sprite; setFont(\"\", 1);");
  EXPECT_EQ(Answer("textWidth(\"Hello\", 30)"), bold.width);
  EXPECT_EQ(Answer("textHeight(\"Hello\", 30)"), bold.height);
}

TEST_F(DrawingNatives, SpriteDrawsPlainWhileOpaqueUnturnedAndNaturalSize) {
  // A Sprite records a plain grp sprite while alpha is 255, angle 0 and both scales 1; changing
  // any of them records a dx sprite instead.
  EXPECT_EQ(Record("extends Object; s = new Sprite(); s.x = 100; s.y = 50; s.zOrder = 2; s.f = 1; s.draw();"
                   " s.alpha = 128; s.draw(); s.alpha = 255; s.angle = 30; s.draw();"
                   " s.angle = 0; s.scaleY = 2; s.draw();"
                   // Unset fields count as their defaults.
                   " s.alpha = null; s.angle = null; s.scaleX = null; s.scaleY = null; s.draw();"),
            (Lines{"100,50 z2 grp p0 f1", "100,50 z2 dx p0 f1 s1/1 a128 turn0", "100,50 z2 dx p0 f1 s1/1 a255 turn30",
                   "100,50 z2 dx p0 f1 s1/2 a255 turn0", "100,50 z2 grp p0 f1"}));
  // Here z comes from the fifth argument of drawSprite and drawDxSprite and the sixth of fillRect,
  // whose fifth is the colour.
  EXPECT_EQ(Record("extends Object; s = new Sprite(); s.drawSprite(1, 2, 0, 0, 3); s.drawDxSprite(1, 2, 0, 0, 3, 90, 200, 2);"
                   " s.drawText(1, 2, \"t\"); s.drawLine(1, 2, 3, 4); s.fillRect(1, 2, 3, 4, 5, 6);"
                   " $w = s.patternWidth(0); $h = s.patternHeight(0);"),
            (Lines{"1,2 z3 grp p0 f0", "1,2 z3 dx p0 f0 s2/2 a200 turn90", "1,2 z0 txt 't' c16777215 s12 font '' 000",
                   "1,2 z0 line to 3,4 c16777215", "1,2 z6 rect to 3,4 c5"}));
  EXPECT_EQ(messages_, Lines{});
  EXPECT_EQ(ToInt(*GlobalValueCell("$w")), 16);
  EXPECT_EQ(ToInt(*GlobalValueCell("$h")), 12);
}

TEST_F(DrawingNatives, AClickReachesTheObjectsThatDrewUnderIt) {
  Record("extends Object; a = new Sprite(); a.x = 100; a.y = 50; a.draw(); $a = a;"
         " b = new Sprite(); b.x = 104; b.y = 50; b.zOrder = 1; b.draw(); b.fillRect(0, 0, 200, 200); $b = b;");
  // The owner recorded with each sprite is the drawing object's offset, so these are the values
  // OwnersAt answers.
  const std::uint32_t a = OffsetOf(AsObject(*GlobalValueCell("$a")));
  const std::uint32_t b = OffsetOf(AsObject(*GlobalValueCell("$b")));
  Surface screen = Surface::Create(200, 100);
  screen_.DrawSprites(screen);  // sorted: b (z 1) first
  // Sprites are centred on x, y: a covers columns 92-107 and b 96-111, and b's rect covers 0-199,
  // so column 100 hits both, b first, and 110 only b.
  EXPECT_EQ(screen_.OwnersAt(100, 50), (std::vector<std::uint32_t>{b, a}));
  EXPECT_EQ(screen_.OwnersAt(110, 50), (std::vector<std::uint32_t>{b}));
  EXPECT_EQ(screen_.OwnersAt(300, 50), (std::vector<std::uint32_t>{}));
}

TEST_F(DrawingNatives, APanelIsDrawnIntoAtOnceAndReadBack) {
  ASSERT_EQ(Run("extends Object; p = new Panel(40, 20); $fresh = p.getPixel(5, 5);"
                " p.fillRect(1, 1, 3, 3, 255); p.drawLine(0, 10, 39, 10, 65280);"
                " p.drawSprite(30, 10, 0); p.drawSprite(10, 15, 1); p.drawSprite(10, 15, -1);"
                " $p = p; $size = p.width() * 1000 + p.height();"),
            kEvaluateDone)
      << (messages_.empty() ? "" : messages_[0]);
  // Colours read back as 0x00BBGGRR, so 255 is red and 65280 green; the pattern drawn at (30, 10)
  // covers 22-37 by 4-15, and the size packs 40 * 1000 + 20 = 40020.
  const struct {
    const char* read;
    std::int32_t colour;
  } cases[] = {
      {"$fresh", 0},                 // a new panel is colour 0
      {"$p.getPixel(1, 1)", 255},    // red, as 0x00BBGGRR
      {"$p.getPixel(2, 2)", 255},
      {"$p.getPixel(3, 3)", 0},      // right and bottom edges are not filled
      {"$p.getPixel(0, 10)", 65280},
      {"$p.getPixel(22, 4)", 0},     // the pattern's transparent corner: (30 - 8, 10 - 6)
      {"$p.getPixel(23, 5)", 7},
      {"$p.getPixel(37, 15)", 7},
      {"$p.getPixel(38, 16)", 0},
      {"$p.getPixel(10, 15)", 0},    // patterns beyond the last draw nothing
      {"$p.getPixel(-1, 0)", 0},     // outside the panel
      {"$p.getPixel(40, 0)", 0},
      {"$p.getPixel(0, 2147483647)", 0},
      {"$size", 40020},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("extends Object; $answer = ") + c.read + ";"), kEvaluateDone) << c.read;
    EXPECT_EQ(ToInt(*GlobalValueCell("$answer")), c.colour) << c.read;
  }
  EXPECT_EQ(Run("extends Object; $p.free(); $p.free();"), kEvaluateDone);  // freeing twice is harmless
}

TEST_F(DrawingNatives, AShownPanelWrapsAroundItsEdgesAndOutlivesItsFree) {
  // Columns 300-319 red: scrolled by 300 they come first on the screen.
  ASSERT_EQ(Run("extends Object; p = new Panel(320, 240); p.fillRect(300, 0, 320, 240, 255);"
                " p.fillRect(0, 0, 1, 240, 65280); p.draw(0, 0, 300, 0, 320, 240, 0); p.free();"),
            kEvaluateDone);
  // The draw scrolls the panel by 300 columns: screen columns 0-19 show panel columns 300-319,
  // column 20 wraps to panel column 0, and the view is 320 wide; the panel was freed, yet its one
  // sprite is still recorded.
  ASSERT_EQ(screen_.sprites.size(), 1u);
  EXPECT_EQ(screen_.sprites[0].owner, 0u);  // never hit by a click
  Surface screen = Surface::Create(330, 240);
  // Background 9 shows through wherever the panel has colour 0.
  screen.Clear(9);
  screen_.DrawSprites(screen);
  for (int y : {0, 239}) {
    EXPECT_EQ(screen.row(y)[0], 255u);
    EXPECT_EQ(screen.row(y)[19], 255u);
    EXPECT_EQ(screen.row(y)[20], 65280u);  // column 0 of the panel
    EXPECT_EQ(screen.row(y)[21], 9u);      // colour 0 is transparent
    EXPECT_EQ(screen.row(y)[320], 9u);     // the view ends after 320 columns
  }
  screen_.sprites.Clear();
}

TEST_F(DrawingNatives, BadPanelSizesAndForgedHandlesAreRunTimeErrors) {
  // Sizes of zero, negative, very large or 16384 square are refused; a handle never made, a bare
  // number, or a handle used after free is invalid for every panel native tried.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"extends Object; p = new Panel(0, 10);", "パネルを作れません"},
      {"extends Object; p = new Panel(-5, 10);", "パネルを作れません"},
      {"extends Object; p = new Panel(100000, 100000);", "パネルを作れません"},
      {"extends Object; p = new Panel(16384, 16384);", "パネルを作れません"},
      {"extends Panel; _n_drawSprite(TObject(12345), 1, 1, 0);", "TPanel:無効なハンドルです"},
      {"extends Panel; _n_free(TObject(12345));", "TPanel:無効なハンドルです"},
      {"extends Panel; _n_getPixel(42, 0, 0);", "TPanel:無効なハンドルです"},
      {"extends Object; p = new Panel(4, 4); p.free(); p.fillRect(0, 0, 2, 2, 255);", "TPanel:無効なハンドルです"},
      {"extends Panel; h = _n_init(4, 4); _n_free(h); _n_draw(h, 0, 0, 4, 4, 0, 0, 4, 4, 0, 255);",
       "TPanel:無効なハンドルです"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), kEvaluateRuntimeError) << c.script;
    ASSERT_EQ(messages_.size(), 1u) << c.script;
    EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
  }
  // None of the failing scripts leaves a sprite recorded.
  EXPECT_TRUE(screen_.sprites.empty());
}

}  // namespace
}  // namespace zarvo

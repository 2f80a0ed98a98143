/*
 * Tests TPatternList, which numbers patterns one after another across its appended images, so that
 * Locate turns a number into an (image, index within image) pair. Locate gives {-1, -1} for any
 * number outside 0 to Total() - 1. TruncateAt drops the image holding a given number and every
 * later image. Locating a pattern in an image above index 200 records a message.
 */
#include "screen/pattern_list.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zarvo {
namespace {

// An image with `count` patterns, pattern i being (0, 0, i + 1, 2).
std::shared_ptr<const TPatRects> ImageWith(int count) {
  auto image = std::make_shared<TPatRects>();
  // Pattern i of each image is i + 1 wide and 2 high, so the sizes tell the patterns apart.
  for (int i = 0; i < count; ++i) image->patterns.push_back({{0, 0, i + 1, 2}, 0});
  return image;
}

using Location = TPatternList::Location;

TEST(PatternListTest, NumbersRunOnAcrossImagesAndAnEmptyImageTakesNoNumber) {
  TPatternList list;
  list.Append(ImageWith(3));
  list.Append(ImageWith(0));  // only separator colour
  list.Append(ImageWith(2));
  EXPECT_EQ(list.Total(), 5);
  // Number 3 skips the empty image 1 and lands on image 2, index 0.
  const std::pair<std::int64_t, Location> cases[] = {
      {0, {0, 0}},   {2, {0, 2}},   {3, {2, 0}},  {4, {2, 1}},
      {5, {-1, -1}}, {-1, {-1, -1}}, {std::numeric_limits<std::int64_t>::max(), {-1, -1}},
  };
  for (const auto& [n, where] : cases) EXPECT_EQ(list.Locate(n), where) << n;
  // Number 1 is pattern index 1 of image 0, which is (0, 0, 2, 2), so it is 2 x 2; number 5 has no
  // pattern and gives {0, 0}.
  EXPECT_EQ(list.PatternSize(1), (std::pair<std::int64_t, std::int64_t>{2, 2}));
  EXPECT_EQ(list.PatternSize(5), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  EXPECT_EQ(list.Find(-3).second, nullptr);
}

TEST(PatternListTest, TruncatingDropsTheImageHoldingThePatternAndAllLater) {
  TPatternList list;
  list.Append(ImageWith(3));
  list.Append(ImageWith(2));
  list.Append(ImageWith(4));
  list.TruncateAt(99);  // no pattern: nothing happens
  EXPECT_EQ(list.ImageCount(), 3u);
  // Numbers 3 and 4 live in image 1, so images 1 and 2 go and image 0 keeps its 3 patterns.
  list.TruncateAt(4);
  EXPECT_EQ(list.ImageCount(), 1u);
  EXPECT_EQ(list.Total(), 3);
  list.Append(ImageWith(1));
  // Numbering starts again right after the kept image.
  EXPECT_EQ(list.Locate(3), (Location{1, 0}));
  list.TruncateAt(0);
  EXPECT_EQ(list.Total(), 0);
}

TEST(PatternListTest, AnImageIndexAbove200IsShownWithQuestionMarks) {
  TPatternList list;
  // With one pattern per image, number n is image n, index 0.
  for (int i = 0; i < 203; ++i) list.Append(ImageWith(1));
  MessageCapture capture;
  EXPECT_EQ(list.Locate(200), (Location{200, 0}));
  EXPECT_TRUE(capture.messages.empty());
  // Only the locate above 200 records its message: the image index followed by two question marks.
  EXPECT_EQ(list.Locate(202), (Location{202, 0}));
  EXPECT_EQ(capture.messages, std::vector<std::string>{"202??"});
}

}  // namespace
}  // namespace zarvo

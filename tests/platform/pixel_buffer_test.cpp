#include "platform/pixel_buffer.h"

#include <gtest/gtest.h>

#include <utility>

namespace zarvo {
namespace {

// Growing keeps the pixels and adds zeros; shrinking cuts; a copy is its own.
TEST(PixelBufferTest, ResizesAndCopiesLikeAVector) {
  PixelBuffer a{1, 2, 3};
  a.resize(5);
  EXPECT_EQ(a, (PixelBuffer{1, 2, 3, 0, 0}));
  a.resize(2);
  EXPECT_EQ(a, (PixelBuffer{1, 2}));
  a.resize(4);
  EXPECT_EQ(a, (PixelBuffer{1, 2, 0, 0}));

  PixelBuffer b = a;
  b[0] = 9;
  EXPECT_EQ(a[0], 1u);
  PixelBuffer c = std::move(b);
  EXPECT_EQ(c[0], 9u);
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): the point of the test
  c.clear();
  EXPECT_EQ(c, PixelBuffer());
  EXPECT_EQ(PixelBuffer(3), (PixelBuffer{0, 0, 0}));
}

}  // namespace
}  // namespace zarvo

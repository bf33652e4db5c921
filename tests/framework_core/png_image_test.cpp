// WritePng: decoded back with stb_image, channel order and row order must survive.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/png_image.h"
#include "tests/support/stb_image_decoder.h"

// Writes a 3 by 2 picture, decodes it again and compares the low 24 bits of every pixel, then
// checks that WritePng returns 0 for a null buffer, a zero or negative size and a path in a
// missing folder.
TEST(WritePng, WritesRgbRowsTopFirstIgnoringTheTopByte) {
  const std::string path = ::testing::TempDir() + "tessarin_png_test.png";
  const uint32_t pixels[6] = {0xFFFF0000, 0x0000FF00, 0x000000FF,
                              0x00123456, 0x00FFFFFF, 0x00000000};
  ASSERT_EQ(WritePng(path.c_str(), pixels, 3, 2), 1);

  int w = 0, h = 0, comp = 0;
  unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &comp, 3);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  for (int i = 0; i < 6; ++i) {
    // Packs the decoded bytes as 0xRRGGBB: pixel 1 comes back as 0, 255, 0 and gives 0x00FF00, so
    // swapped channels or rows would show.
    const uint32_t back = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    EXPECT_EQ(back, pixels[i] & 0xFFFFFFu) << i;
  }
  stbi_image_free(rgb);
  std::remove(path.c_str());
}

TEST(WritePng, RefusesBadArguments) {
  const uint32_t pixel = 0;
  const std::string path = ::testing::TempDir() + "tessarin_png_refused.png";
  EXPECT_EQ(WritePng(path.c_str(), nullptr, 1, 1), 0);
  EXPECT_EQ(WritePng(path.c_str(), &pixel, 0, 1), 0);
  EXPECT_EQ(WritePng(path.c_str(), &pixel, 1, -1), 0);
  EXPECT_EQ(WritePng("/nonexistent-dir/x.png", &pixel, 1, 1), 0);
}

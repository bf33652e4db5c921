// Bitmap: row order, padding, the file path, and refusal of malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/bitmap.h"
#include "tests/support/bmp_builder.h"

namespace {

// The tests feed complete 24-bit BMP files to Bitmap, from memory or from disk, and compare the
// pixels it unpacks. Stored rows run bottom first with padding to a multiple of four bytes, while
// the unpacked pixels run top first without gaps as 0x00RRGGBB. A load returns 1 on success; a
// refused one returns 0 and leaves both pixels and fileBytes null, even if a picture was held
// before. LoadSizedOrBlack differs: its 0 comes with a usable black picture.
int LoadBytes(Bitmap& bmp, const std::vector<uint8_t>& bytes) {
  return bmp.LoadFromMemory(bytes.data(), bytes.size());
}

std::vector<uint32_t> Pixels(const Bitmap& bmp) {
  // Both sides are widened before the multiplication, so the product is not computed in int.
  return std::vector<uint32_t>(bmp.pixels, bmp.pixels + size_t(bmp.width) * size_t(bmp.height));
}

}  // namespace

TEST(Bitmap, StoredRowsAreBottomFirstAndChannelsBlueGreenRed) {
  // 2 x 2, written out byte by byte: stride 8 (6 pixel bytes + 2 padding).
  std::vector<uint8_t> file(54 + 16, 0);
  std::memcpy(file.data(), "BM", 2);
  // Header fields are little-endian and the buffer starts as zeros, so writing the low byte is
  // enough for these small values: pixel offset 54, info header size 40, width 2, height 2, 24
  // bits per pixel.
  file[10] = 54;
  file[14] = 40;
  file[18] = 2;
  file[22] = 2;
  file[28] = 24;
  const uint8_t rows[16] = {
      0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x77, 0x77,  // bottom: blue, green
      0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x77, 0x77,  // top: red, white
  };
  std::memcpy(file.data() + 54, rows, sizeof rows);

  Bitmap bmp;
  ASSERT_EQ(LoadBytes(bmp, file), 1);
  EXPECT_EQ(bmp.width, 2);
  EXPECT_EQ(bmp.height, 2);
  EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0x00FF0000, 0x00FFFFFF, 0x000000FF, 0x0000FF00}));
  // infoHeader points into fileBytes, just past the 14-byte file header, so it is valid only as
  // long as that buffer is.
  EXPECT_EQ(bmp.infoHeader, bmp.fileBytes + 14);
  EXPECT_EQ(std::memcmp(bmp.fileBytes, file.data(), file.size()), 0);
}

TEST(Bitmap, PaddedRowsOfOddWidthsComeOutStraight) {
  // Rows of 3, 6, 9 and 15 bytes need 1, 2, 3 and 1 bytes of padding. A wrong stride would shift
  // each further row sideways.
  for (int width : {1, 2, 3, 5}) {
    const int height = 3;
    std::vector<uint32_t> picture;
    // The largest factor is 15, so the low byte reaches at most 45: no channel carries into the
    // next and all pixels differ.
    for (int i = 0; i < width * height; ++i) picture.push_back(0x00010203u * uint32_t(i + 1));
    Bitmap bmp;
    ASSERT_EQ(LoadBytes(bmp, bmp_builder::Make(width, height, picture)), 1) << width;
    EXPECT_EQ(Pixels(bmp), picture) << "width " << width;
  }
}

TEST(Bitmap, HonoursThePixelDataOffset) {
  std::vector<uint8_t> file = bmp_builder::Make(1, 1, {0x00112233});
  // Without the offset field, the reader would take the filler and give 0x00EEEEEE.
  file.insert(file.begin() + 54, 10, uint8_t(0xEE));  // a gap before the pixels
  bmp_builder::PutU32(file, 10, 64);
  Bitmap bmp;
  ASSERT_EQ(LoadBytes(bmp, file), 1);
  EXPECT_EQ(bmp.pixels[0], 0x00112233u);
}

TEST(Bitmap, EmptyPicturesLoad) {
  for (auto [w, h] :
       {std::pair{4, 0}, std::pair{0, 4}, std::pair{0, 0}, std::pair{0, 0x7FFFFFFF}}) {
    // Built with height 0 to get headers without pixel data; the real size is then patched in.
    // With a zero side no pixel bytes are needed, even at height 0x7FFFFFFF.
    std::vector<uint8_t> header = bmp_builder::Make(w, 0, {});
    bmp_builder::PutU32(header, 18, uint32_t(w));
    bmp_builder::PutU32(header, 22, uint32_t(h));
    Bitmap bmp;
    EXPECT_EQ(LoadBytes(bmp, header), 1) << w << " x " << h;
    EXPECT_NE(bmp.pixels, nullptr);
    EXPECT_EQ(bmp.width, w);
    EXPECT_EQ(bmp.height, h);
  }
}

TEST(Bitmap, ALastRowWithoutItsPaddingStillLoads) {
  std::vector<uint8_t> file = bmp_builder::Make(3, 2, {1, 2, 3, 4, 5, 6});
  // A row takes 12 bytes, 9 of them pixels. The data needed is 12 + 9 = 21 bytes, exactly what is
  // left.
  file.resize(file.size() - 3);  // the top row's 3 padding bytes are missing
  Bitmap bmp;
  ASSERT_EQ(LoadBytes(bmp, file), 1);
  EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Bitmap, RefusesMalformedFilesAndHoldsNothing) {
  const std::vector<uint8_t> good = bmp_builder::Make(3, 2, {1, 2, 3, 4, 5, 6});
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> f = good;
    bmp_builder::PutU32(f, at, value);
    return f;
  };
  // Several cases sit right at a limit. Cutting 4 bytes takes the 3 of padding and one pixel byte;
  // 29 bytes end halfway through the bits-per-pixel field; and offset 0xFFFFFFF0 plus the 21 bytes
  // needed would wrap to 5 in 32 bits.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"type BA", [&] { auto f = good; f[1] = 'A'; return f; }()},
      {"8 bits per pixel", [&] { auto f = good; f[28] = 8; return f; }()},
      {"32 bits per pixel", [&] { auto f = good; f[28] = 32; return f; }()},
      {"header cut before bits per pixel", std::vector<uint8_t>(good.begin(), good.begin() + 29)},
      {"only the type", std::vector<uint8_t>(good.begin(), good.begin() + 2)},
      {"empty", {}},
      {"top-down (negative height)", with(22, uint32_t(-2))},
      {"negative width", with(18, uint32_t(-3))},
      {"pixel bytes one short", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"height larger than the data", with(22, 3)},
      {"width larger than the data", with(18, 5)},
      {"offset past the end", with(10, uint32_t(good.size()))},
      {"offset near 2^32", with(10, 0xFFFFFFF0u)},
      {"width x height overflows", [&] {
         // 0x10000 * 0x10000 is 2^32, which becomes 0 in 32 bits and would pass for an empty
         // picture.
         auto f = with(18, 0x10000);
         bmp_builder::PutU32(f, 22, 0x10000);
         return f;
       }()},
      {"huge width, height 1", [&] {
         // One such row takes 3 * 0x7FFFFFFF = 6442450941 bytes, more than 32 bits can hold.
         auto f = with(18, 0x7FFFFFFF);
         bmp_builder::PutU32(f, 22, 1);
         return f;
       }()},
  };
  for (const Case& c : cases) {
    Bitmap bmp;
    ASSERT_EQ(LoadBytes(bmp, good), 1);  // a failed load also drops what was held
    EXPECT_EQ(LoadBytes(bmp, c.bytes), 0) << c.name;
    EXPECT_EQ(bmp.pixels, nullptr) << c.name;
    EXPECT_EQ(bmp.fileBytes, nullptr) << c.name;
  }
  Bitmap none;
  EXPECT_EQ(none.LoadFromMemory(nullptr, 100), 0);
}

TEST(Bitmap, LoadReadsTheWholeFileAndLoadSizedKeepsOnlyItsSize) {
  const std::string path = ::testing::TempDir() + "tessarin_bitmap_test.bmp";
  const std::vector<uint32_t> picture = {0x00102030, 0x00405060, 0x00708090,
                                         0x00A0B0C0, 0x00D0E0F0, 0x00010101};
  const std::vector<uint8_t> file = bmp_builder::Make(3, 2, picture);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);

  Bitmap bmp;
  ASSERT_EQ(bmp.Load(path.c_str()), 1);
  EXPECT_EQ(Pixels(bmp), picture);
  ASSERT_EQ(bmp.Load(path.c_str()), 1);  // loading again replaces the old picture
  ASSERT_EQ(bmp.LoadSized(path.c_str(), 3, 2), 1);
  EXPECT_EQ(Pixels(bmp), picture);
  // 2 x 3 has as many pixels as 3 x 2, so width and height must be compared separately.
  EXPECT_EQ(bmp.LoadSized(path.c_str(), 2, 3), 0);  // another size reads as missing
  EXPECT_EQ(bmp.pixels, nullptr);
  EXPECT_EQ(bmp.fileBytes, nullptr);
  // Or black of the size asked for in its place.
  EXPECT_EQ(bmp.LoadSizedOrBlack(path.c_str(), 3, 2), 1);
  EXPECT_EQ(Pixels(bmp), picture);
  // The 0 says that the picture did not come from the file. The pixels are still there, 2 * 4 = 8
  // black ones, with no file bytes behind them.
  EXPECT_EQ(bmp.LoadSizedOrBlack(path.c_str(), 2, 4), 0);
  ASSERT_NE(bmp.pixels, nullptr);
  EXPECT_EQ(bmp.fileBytes, nullptr);
  EXPECT_EQ(Pixels(bmp), std::vector<uint32_t>(8, 0));
  bmp.Release();
  EXPECT_EQ(bmp.pixels, nullptr);
  EXPECT_EQ(bmp.fileBytes, nullptr);
  std::remove(path.c_str());

  EXPECT_EQ(bmp.Load(path.c_str()), 0);  // gone now
  EXPECT_EQ(bmp.pixels, nullptr);
  EXPECT_EQ(bmp.fileBytes, nullptr);
  EXPECT_EQ(bmp.Load(::testing::TempDir().c_str()), 0);  // a folder is not a file
}

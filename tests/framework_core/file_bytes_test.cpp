// Whole-file reads of assets: only regular files, never waiting on a FIFO, bounded by the
// file's real size; and the bitmap reader on top of it.
#include "framework/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/bitmap.h"
#include "tests/support/bmp_builder.h"

namespace {

std::string Scratch(const char* name) {
  const std::string path = ::testing::TempDir() + "tessarin_file_bytes_" + name;
  std::remove(path.c_str());
  rmdir(path.c_str());
  return path;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

TEST(ReadFileBytes, TakesRegularFilesWholeAndRefusesEverythingElse) {
  const std::string file = Scratch("file"), empty = Scratch("empty"), folder = Scratch("folder"),
                    fifo = Scratch("fifo");
  const std::vector<uint8_t> content = {1, 2, 3, 0, 255};
  Write(file, content);
  Write(empty, {});
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait forever

  std::vector<uint8_t> bytes = {9};
  EXPECT_EQ(ReadFileBytes(file.c_str(), bytes), 1);
  EXPECT_EQ(bytes, content);
  EXPECT_EQ(ReadFileBytes(empty.c_str(), bytes), 1);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(FileProblem(file.c_str()), "");  // the pre-check says what the reader does
  EXPECT_EQ(FileProblem(empty.c_str()), "");
  for (const std::string& refused : {folder, fifo, Scratch("missing"), std::string("/dev/zero")}) {
    bytes = {9};
    EXPECT_EQ(ReadFileBytes(refused.c_str(), bytes), 0) << refused;
    EXPECT_TRUE(bytes.empty()) << refused;
    EXPECT_NE(FileProblem(refused.c_str()), "") << refused;
  }
  EXPECT_EQ(FileProblem(fifo.c_str()), "not a regular file");
  EXPECT_EQ(ReadFileBytes(nullptr, bytes), 0);

  // The bitmap reader refuses the same, and a file cut short in its pixels.
  const std::vector<uint8_t> bmp = bmp_builder::Make(3, 2, std::vector<uint32_t>(6, 0x00102030));
  Write(file, std::vector<uint8_t>(bmp.begin(), bmp.end() - 4));
  Bitmap picture;
  for (const std::string& refused : {folder, fifo, file}) {
    EXPECT_EQ(picture.Load(refused.c_str()), 0) << refused;
    EXPECT_EQ(picture.pixels, nullptr) << refused;
  }
  Write(file, bmp);
  EXPECT_EQ(picture.Load(file.c_str()), 1);

  for (const std::string& path : {file, empty, fifo}) std::remove(path.c_str());
  rmdir(folder.c_str());
}

}  // namespace

// The whole headless demo twice in one process: the second run draws every frame as the
// first did, so no demo state outlives a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/frame_format.h"
#include "demo/headless_demo.h"

namespace {

// FNV-1a over 64-bit words in four interleaved lanes (fast enough for 2 x 13 000 frames).
uint64_t FrameHash(const uint32_t* pixels) {
  uint64_t lanes[4] = {14695981039346656037ull, 1, 2, 3};
  for (int i = 0; i < kFramePixels; i += 8) {
    for (int k = 0; k < 4; ++k) {
      const uint64_t word = uint64_t(pixels[i + 2 * k]) << 32 | pixels[i + 2 * k + 1];
      lanes[k] = (lanes[k] ^ word) * 1099511628211ull;
    }
  }
  return lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
}

// One hash per frame, for the whole demo.
std::vector<uint64_t> RunWholeDemo() {
  HeadlessDemo demo(60, 8000);  // a low mixing rate: the song's cost is not under test
  std::string error;
  EXPECT_EQ(demo.Start("music/music.xm", nullptr, error), 1) << error;
  std::vector<uint64_t> hashes;
  while (demo.Running()) {
    demo.Step();
    hashes.push_back(FrameHash(demo.Pixels()));
  }
  demo.Finish();
  return hashes;
}

TEST(HeadlessDemo, ASecondRunInTheSameProcessDrawsEveryFrameAlike) {
  const std::vector<uint64_t> first = RunWholeDemo();
  const std::vector<uint64_t> second = RunWholeDemo();
  ASSERT_GT(first.size(), 10000u);  // the demo ran to its end
  ASSERT_EQ(second.size(), first.size());
  int differing = 0, firstDiffering = -1;
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i] == second[i]) continue;
    if (differing++ == 0) firstDiffering = static_cast<int>(i);
  }
  EXPECT_EQ(differing, 0) << "the first differing frame is " << firstDiffering;
}

}  // namespace

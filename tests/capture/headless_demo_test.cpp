// The whole headless demo twice in one process: the second run draws every frame as the
// first did, so no demo state outlives a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/headless_demo.h"
#include "tests/support/frame_hash.h"

namespace {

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

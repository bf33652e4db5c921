// The frame format and the memory side of FrameSurface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/frame_format.h"
#include "framework/frame_surface.h"

// Checks that each row table entry is the index of its row's first pixel, then drives a
// FrameSurface through Open, BeginFrame, Pixels, EndFrame and Present. One test sets no presenters
// and relies on pixels persisting between frames. The other hands over two recording presenters,
// whose shared log shows which one was used and in what order they were destroyed.
TEST(RowTable, EveryEntryIsTheRowStart) {
  RowTable rows;
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 320);
  EXPECT_EQ(rows[239], 76480);
  for (int y = 0; y < kFrameHeight; ++y) ASSERT_EQ(rows[y], y * kFrameWidth) << y;
}

TEST(FrameSurface, PlainMemoryKeepsItsContentFromFrameToFrame) {
  FrameSurface surface;
  ASSERT_EQ(surface.Open(nullptr), 1);
  ASSERT_EQ(surface.BeginFrame(), 1);
  uint32_t* first = surface.Pixels();
  ASSERT_NE(first, nullptr);
  first[0] = 0x00123456;
  first[kFramePixels - 1] = 0x00ABCDEF;
  EXPECT_EQ(surface.EndFrame(), 1);
  EXPECT_EQ(surface.Present(nullptr), 1);

  // A frame that draws nothing still holds the previous picture.
  ASSERT_EQ(surface.BeginFrame(), 1);
  // The same address must come back, because the next two checks read the pixels through the
  // pointer taken in the first frame.
  EXPECT_EQ(surface.Pixels(), first);
  EXPECT_EQ(first[0], 0x00123456u);
  EXPECT_EQ(first[kFramePixels - 1], 0x00ABCDEFu);
}

namespace {

// Records every call it receives into a shared log, tagged with its name.
class RecordingPresenter : public FramePresenter {
 public:
  RecordingPresenter(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  // Runs when the owning surface is destroyed, so the log has to outlive both presenters.
  ~RecordingPresenter() override { log_->push_back(name_ + ".release"); }
  int Open(void*) override { return Note("open"); }
  uint32_t* FrameMemory() override { return memory_; }
  int BeginFrame() override { return Note("begin"); }
  int EndFrame() override { return Note("end"); }
  int Present(void*) override { return Note("present"); }

 private:
  int Note(const char* what) {
    log_->push_back(name_ + "." + what);
    return 1;
  }
  std::string name_;
  std::vector<std::string>* log_;
  uint32_t memory_[4] = {};
};

}  // namespace

TEST(FrameSurface, FullscreenFlagPicksThePresenterAndReleaseOrderIsFullscreenFirst) {
  std::vector<std::string> log;
  {
    FrameSurface surface;
    auto window = std::make_unique<RecordingPresenter>("window", &log);
    auto full = std::make_unique<RecordingPresenter>("full", &log);
    // Read before the move, which leaves full null. Moving a unique_ptr does not move the object
    // it owns, so the address stays valid.
    uint32_t* fullMemory = full->FrameMemory();
    surface.SetPresenters(std::move(window), std::move(full));
    surface.fullscreen = 1;
    int handle = 0;
    EXPECT_EQ(surface.Open(&handle), 1);
    EXPECT_EQ(surface.window, &handle);
    surface.BeginFrame();
    EXPECT_EQ(surface.Pixels(), fullMemory);
    surface.EndFrame();
    surface.Present(&handle);
  }
  // Compared after the inner scope has destroyed the surface, so the releases are included.
  // Matching the whole list also shows that the window presenter logged nothing before its
  // release.
  EXPECT_EQ(log, (std::vector<std::string>{"full.open", "full.begin", "full.end", "full.present",
                                           "full.release", "window.release"}));
}

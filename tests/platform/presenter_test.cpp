// FrameSurface dispatch between its two presenters, the SDL presenters on the dummy video
// driver, and the 60 frames a second pacing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "framework/platform/frame_pacer.h"
#include "framework/platform/main_thread.h"
#include "framework/platform/sdl_presenter.h"
#include "framework/presenters.h"

namespace {

class FakePresenter : public FramePresenter {
 public:
  FakePresenter(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
  ~FakePresenter() override { log_ += "~" + name_ + " "; }
  int Open(void* window) override {
    log_ += name_ + ".Open(" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ") ";
    return 1;
  }
  uint32_t* FrameMemory() override { return memory_; }
  int BeginFrame() override { return Note("Begin"); }
  int EndFrame() override { return Note("End"); }
  int Present(void*) override { return Note("Present"); }

  uint32_t memory_[4] = {};

 private:
  int Note(const char* what) {
    log_ += name_ + "." + what + " ";
    return 1;
  }
  std::string name_;
  std::string& log_;
};

TEST(FrameSurfaceDispatch, TheModePicksThePresenter) {
  for (int fullscreen = 0; fullscreen <= 1; ++fullscreen) {
    std::string log;
    uint32_t* windowMemory = nullptr;
    uint32_t* fullscreenMemory = nullptr;
    {
      FrameSurface surface;
      auto w = std::make_unique<FakePresenter>("win", log);
      auto f = std::make_unique<FakePresenter>("full", log);
      windowMemory = w->memory_;
      fullscreenMemory = f->memory_;
      surface.SetPresenters(std::move(w), std::move(f));
      surface.fullscreen = fullscreen;
      void* window = reinterpret_cast<void*>(uintptr_t{7});
      EXPECT_EQ(surface.Open(window), 1);
      EXPECT_EQ(surface.window, window);
      EXPECT_EQ(surface.BeginFrame(), 1);
      EXPECT_EQ(surface.Pixels(), fullscreen ? fullscreenMemory : windowMemory);
      EXPECT_EQ(surface.EndFrame(), 1);
      EXPECT_EQ(surface.Present(window), 1);
    }
    const std::string active = fullscreen ? "full" : "win";
    EXPECT_EQ(log, active + ".Open(7) " + active + ".Begin " + active + ".End " + active +
                       ".Present ~full ~win ")
        << "fullscreen " << fullscreen;
  }
}

// A window on the dummy video driver, and the frame as it is shown: in the window surface
// (no render-driver hint), or through SDL's software renderer (the hint names it).
class SdlPresenterTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("Application", 0, 0, kFrameWidth, kFrameHeight, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  }

  // What the window now shows, as 0x00RRGGBB, `w` x `h` of the output.
  std::vector<uint32_t> Shown(int& w, int& h) {
    SDL_Renderer* r = SDL_GetRenderer(window_);
    if (r == nullptr) {
      EXPECT_EQ(GetParam()[0], '\0') << "a renderer was asked for";
      SDL_Surface* surface = SDL_GetWindowSurface(window_);
      w = surface->w;
      h = surface->h;
      std::vector<uint32_t> out(static_cast<size_t>(w) * h);
      SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                        SDL_PIXELFORMAT_RGB888, out.data(), w * 4);
      for (uint32_t& p : out) p &= 0x00FFFFFF;
      return out;
    }
    SDL_GetRendererOutputSize(r, &w, &h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(r, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(r, 0, 0);  // read the whole output, not the scaled viewport
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, out.data(), w * 4);
    SDL_RenderSetLogicalSize(r, logicalW, logicalH);
    for (uint32_t& p : out) p &= 0x00FFFFFF;
    return out;
  }

  SDL_Window* window_ = nullptr;
};

TEST_P(SdlPresenterTest, WindowShowsTheWholeFrameAndKeepsItsMemory) {
  auto presenter = MakeWindowPresenter();
  ASSERT_EQ(presenter->Open(window_), 1);
  ASSERT_NE(CurrentFrameSink(), nullptr);

  uint32_t* pixels = presenter->FrameMemory();
  for (int i = 0; i < kFramePixels; ++i) pixels[i] = 0;
  pixels[0] = 0xFFFF0000;                       // top byte set: still plain red
  pixels[kFrameWidth - 1] = 0x0000FF00;         // top right
  pixels[(kFrameHeight - 1) * kFrameWidth] = 0x000000FF;  // bottom left
  pixels[kFramePixels - 1] = 0x00123456;
  presenter->Present(window_);
  CurrentFrameSink()->ShowPendingFrame();

  int w = 0, h = 0;
  std::vector<uint32_t> shown = Shown(w, h);
  ASSERT_EQ(w, kFrameWidth);
  ASSERT_EQ(h, kFrameHeight);
  EXPECT_EQ(shown[0], 0x00FF0000u);
  EXPECT_EQ(shown[kFrameWidth - 1], 0x0000FF00u);
  EXPECT_EQ(shown[(kFrameHeight - 1) * kFrameWidth], 0x000000FFu);
  EXPECT_EQ(shown[kFramePixels - 1], 0x00123456u);
  EXPECT_EQ(shown[kFrameWidth + 1], 0u);

  // The next frame draws nothing: same memory, same content.
  EXPECT_EQ(presenter->BeginFrame(), 1);
  EXPECT_EQ(presenter->FrameMemory(), pixels);
  EXPECT_EQ(pixels[kFramePixels - 1], 0x00123456u);

  presenter.reset();
  EXPECT_EQ(CurrentFrameSink(), nullptr);
}

TEST_P(SdlPresenterTest, FramesPresentedOnTheDemoThreadArriveWholeAndInOrder) {
  // The demo thread presents uniformly coloured frames while the main thread shows what
  // the mailbox holds: every shown frame is one whole frame, never older than the last,
  // and the last one presented is shown in the end.
  auto presenter = MakeWindowPresenter();
  ASSERT_EQ(presenter->Open(window_), 1);
  constexpr uint32_t kFrames = 30;
  std::atomic<bool> done{false};
  std::thread demo([&] {
    for (uint32_t i = 1; i <= kFrames; ++i) {
      presenter->BeginFrame();
      uint32_t* pixels = presenter->FrameMemory();
      for (int p = 0; p < kFramePixels; ++p) pixels[p] = i;
      presenter->Present(window_);
    }
    done = true;
  });
  uint32_t last = 0;
  bool whole = true, ordered = true;
  auto check = [&] {
    CurrentFrameSink()->ShowPendingFrame();
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = Shown(w, h);
    for (uint32_t p : shown) whole = whole && p == shown[0];
    ordered = ordered && shown[0] >= last;
    last = shown[0];
  };
  while (!done) check();
  demo.join();
  check();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(last, kFrames);
}

TEST_P(SdlPresenterTest, FullscreenScalesWithoutBlendingAndRestoresOnRelease) {
  auto presenter = MakeFullscreenPresenter();
  ASSERT_EQ(presenter->Open(window_), 1) << SDL_GetError();
  EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  // Alternating single-pixel columns: any filtering would show in-between colours.
  uint32_t* pixels = presenter->FrameMemory();
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) pixels[y * kFrameWidth + x] = (x & 1) ? 0xFFFFFF : 0x0000FF;
  }
  presenter->Present(window_);
  CurrentFrameSink()->ShowPendingFrame();
  int w = 0, h = 0;
  std::vector<uint32_t> shown = Shown(w, h);
  ASSERT_GT(w, kFrameWidth);
  size_t white = 0, blue = 0, black = 0, other = 0;
  for (uint32_t p : shown) {
    if (p == 0xFFFFFF) ++white;
    else if (p == 0x0000FF) ++blue;
    else if (p == 0) ++black;  // bars, if the aspect calls for them
    else ++other;
  }
  EXPECT_EQ(other, 0u);
  EXPECT_GT(white, 0u);
  EXPECT_GT(blue, 0u);

  presenter.reset();
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_P(SdlPresenterTest, ResizedWindowShowsTheFrameAtTheLargestWholeScaleCentredOnBlack) {
  auto presenter = MakeWindowPresenter();
  ASSERT_EQ(presenter->Open(window_), 1);
  // A checkerboard of single pixels: any smoothing or uneven scaling shows as a wrong colour.
  uint32_t* pixels = presenter->FrameMemory();
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) pixels[y * kFrameWidth + x] = ((x ^ y) & 1) ? 0xFFFFFF : 0x0000FF;
  }
  presenter->Present(window_);
  CurrentFrameSink()->ShowPendingFrame();
  struct Case {
    int w, h, scale;
  } cases[] = {{320, 240, 1}, {700, 500, 2}, {960, 720, 3}, {1000, 730, 3}, {1300, 730, 3}};
  for (const Case& c : cases) {
    SDL_SetWindowSize(window_, c.w, c.h);
    SDL_PumpEvents();  // the renderer takes the new size from the window event
    CurrentFrameSink()->Redraw();
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = Shown(w, h);
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    const int left = (c.w - kFrameWidth * c.scale) / 2, top = (c.h - kFrameHeight * c.scale) / 2;
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int fx = x - left, fy = y - top;
        uint32_t expected = 0;  // the bars
        if (fx >= 0 && fy >= 0 && fx < kFrameWidth * c.scale && fy < kFrameHeight * c.scale) {
          expected = pixels[(fy / c.scale) * kFrameWidth + fx / c.scale];
        }
        wrong += shown[static_cast<size_t>(y) * w + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
  }
}

TEST_P(SdlPresenterTest, ToggleSwitchesWindowToFullscreenAndBack) {
  auto presenter = MakeWindowPresenter();
  ASSERT_EQ(presenter->Open(window_), 1);
  CurrentFrameSink()->ToggleFullscreen();
  EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  CurrentFrameSink()->ToggleFullscreen();
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  // Left fullscreen: releasing the presenter gives the window back.
  CurrentFrameSink()->ToggleFullscreen();
  presenter.reset();
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(Vsync, OnlyForDisplaysAtSixtyHertz) {
  struct Case {
    int hz, suits;
  } cases[] = {{0, 0}, {50, 0}, {58, 0}, {59, 1}, {60, 1}, {61, 1}, {62, 0}, {75, 0}, {120, 0}, {144, 0}};
  for (const Case& c : cases) EXPECT_EQ(VsyncSuits(c.hz), c.suits) << c.hz << " Hz";
}

TEST_P(SdlPresenterTest, FullscreenOpenFailureStillRestoresTheCursor) {
  SDL_ShowCursor(SDL_DISABLE);
  {
    auto presenter = MakeFullscreenPresenter();
    EXPECT_EQ(presenter->Open(nullptr), 0);
  }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlPresenterTest, ::testing::Values("", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] ? "Renderer" : "Surface");
                         });

TEST(FramePacer, KeepsTheSlotScheduleSkipsMissedSlotsAndNeverBursts) {
  using Clock = FramePacer::Clock;
  using std::chrono::milliseconds;
  const auto slot = [](int64_t k) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(k * 1000000000 / 60));
  };
  FramePacer pacer(60);
  const Clock::time_point anchor = Clock::time_point{} + std::chrono::hours(1);
  EXPECT_EQ(pacer.Frame(), 0);
  // Frame 0 starts at the anchor. Each frame takes `work` from the start of its drawing to
  // its Wait, which must give it slot `next` and let the next frame start on time.
  struct Step {
    Clock::duration work;
    int64_t next;
  } steps[] = {
      {Clock::duration::zero(), 1}, {milliseconds(3), 2}, {milliseconds(16), 3},
      {milliseconds(20), 4},    // ends at 4.2 slots: slot 4 at once, 3.3 ms late
      {milliseconds(25), 6},    // ends at 5.7 slots: slot 5 is skipped, wait for 6
      {milliseconds(100), 12},  // six slots late: on to the nearest slot, 12
      {milliseconds(1), 13},
  };
  Clock::time_point start = anchor;
  for (const Step& s : steps) {
    const Clock::time_point now = start + s.work;
    start = now + pacer.DelayAt(now);
    EXPECT_EQ(pacer.Frame(), s.next);
    EXPECT_GE(start, anchor + slot(s.next)) << "frame " << s.next << " starts early";
    EXPECT_LE(start - (anchor + slot(s.next)), slot(1) / 2) << "frame " << s.next;
    EXPECT_EQ(pacer.ScheduledMilliseconds(), uint32_t(s.next * 1000 / 60));
  }
  // 600 instant frames take 10 s to the nanosecond: no drift from a rounded period.
  FramePacer steady(60);
  Clock::time_point now = anchor;
  for (int i = 0; i < 600; ++i) now += steady.DelayAt(now);
  EXPECT_EQ(now - anchor, std::chrono::seconds(10));
}

}  // namespace

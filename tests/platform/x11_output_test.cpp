// X11ShmOutput on a real X server (Xvfb): what the window shows after puts, resizes and
// the window's destruction, read back through a connection of the test's own.
// gtest first: Xlib's macros (None, Bool) would clash with its names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/frame_format.h"
#include "framework/platform/x11_errors.h"
#include "framework/platform/x11_shm_output.h"

#include <X11/Xutil.h>

namespace {

uint32_t Pattern(int x, int y) {
  return static_cast<uint32_t>(x * 7919 + y * 104729 + 0x10305) & 0xFFFFFF;
}

std::vector<uint32_t> PatternFrame() {
  std::vector<uint32_t> frame(kFramePixels);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) frame[y * kFrameWidth + x] = Pattern(x, y);
  }
  return frame;
}

// `frame` as a `w` x `h` window should show it: whole scale, centred on black.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& frame, int w, int h) {
  const int scale = std::max(1, std::min(w / kFrameWidth, h / kFrameHeight));
  const int left = (w - kFrameWidth * scale) / 2, top = (h - kFrameHeight * scale) / 2;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
  for (int y = top; y < top + kFrameHeight * scale; ++y) {
    for (int x = left; x < left + kFrameWidth * scale; ++x) {
      out[static_cast<size_t>(y) * w + x] = frame[(y - top) / scale * kFrameWidth + (x - left) / scale];
    }
  }
  return out;
}

class X11OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeepX11ErrorsNonFatal();  // as the program does: a put into a destroyed window is refused
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (run under under_xvfb.sh)";
  }
  void TearDown() override {
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  // A mapped window, white until something is put into it.
  void MakeWindow(int w, int h) {
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, w, h, 0, 0,
                                  WhitePixel(display_, screen));
    XMapWindow(display_, window_);
    XSync(display_, False);
  }

  void Resize(int w, int h) {
    XResizeWindow(display_, window_, w, h);
    XSync(display_, False);
  }

  std::vector<uint32_t> Read(int w, int h) {
    XImage* image = XGetImage(display_, window_, 0, 0, w, h, AllPlanes, ZPixmap);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    if (image == nullptr) return {};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return out;
  }

  // Whether the window comes to show `expected` within two seconds (the output's requests
  // travel on its own connection, so the server may read them after ours).
  bool Shows(const std::vector<uint32_t>& expected, int w, int h) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do {
      if (Read(w, h) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(X11OutputTest, ShowsBlackThenTheFrameScaledAndCentredAtEverySize) {
  MakeWindow(700, 500);
  auto output = X11ShmOutput::Open(DisplayString(display_), window_, 700, 500);
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(Shows(std::vector<uint32_t>(700 * 500, 0), 700, 500)) << "black before a frame";

  std::vector<uint32_t> frame = PatternFrame();
  ASSERT_EQ(output->Put(frame.data()), 1);
  EXPECT_TRUE(Shows(Expected(frame, 700, 500), 700, 500)) << "scale 2, 30 px and 10 px of black";

  // A new size takes the frame shown last, read back from the old image.
  for (const auto& size : {std::pair<int, int>{1000, 740}, {320, 240}, {960, 480}}) {
    Resize(size.first, size.second);
    output->Show(size.first, size.second);
    EXPECT_TRUE(Shows(Expected(frame, size.first, size.second), size.first, size.second))
        << size.first << " x " << size.second;
  }
  frame[7 * kFrameWidth + 5] = 0xFFFFFF;
  frame[239 * kFrameWidth + 319] = 0xABCDEF;
  ASSERT_EQ(output->Put(frame.data()), 1);
  EXPECT_TRUE(Shows(Expected(frame, 960, 480), 960, 480)) << "puts go on at the new size";
}

TEST_F(X11OutputTest, ADestroyedWindowDoesNotHoldThePutsUp) {
  MakeWindow(640, 480);
  auto output = X11ShmOutput::Open(DisplayString(display_), window_, 640, 480);
  ASSERT_NE(output, nullptr);
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  window_ = 0;
  const std::vector<uint32_t> frame = PatternFrame();
  // Each put's error answers it as its completion would: no put waits its 33 ms for an
  // answer that never comes.
  const auto start = std::chrono::steady_clock::now();
  int taken = 0;
  for (int i = 0; i < 20; ++i) taken += output->Put(frame.data());
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(taken, 19);
  EXPECT_LT(spent, std::chrono::milliseconds(300));
}

TEST(X11Output, NoOutputWithoutADisplay) {
  EXPECT_EQ(X11ShmOutput::Open(":9999", 1, 640, 480), nullptr);
}

}  // namespace

// The presenters on SDL2. The demo thread draws into `frame_` (the same memory every frame,
// keeping its content); Present hands it to the main thread, wakes that and paces the loop
// to 60 frames a second. The main thread shows the newest frame scaled by the largest whole
// factor that fits the window, nearest neighbour, centred on black. While open, the
// presenter is the FrameClock's millisecond source: the frame clock counts the pacer's slots.
//
// Renderer: SDL's render-driver hint when the user set one; otherwise the accelerated
// renderer, unless the only GL is a software rasteriser (no DRM render node, or llvmpipe,
// softpipe, swrast). For a renderer Present copies the frame into a mailbox, from which the
// main thread fills a streaming texture (in place, no conversion). Without one, on X11,
// Present itself puts the frame, scaled, into the window through a shared-memory image on a
// connection of its own (X11ShmOutput): no round trip and no wake-up of the main thread,
// which then only redraws on expose and resize. Elsewhere, or where that cannot work (a
// remote server), the main thread writes `frame_` scaled into SDL's window surface, and SDL
// sends that to the display; BeginFrame then waits (at most two frame periods) until the
// main thread has taken the last frame, which it does within moments of Present, while the
// pacer sleeps.
// Vsync: asked for only from an accelerated renderer on a display at 60 Hz (+-1 Hz). When
// granted, each Present also waits (at most two frame periods) until the main thread has
// shown the frame, so the loop steps with the display; the pacer still holds it to at most
// 60 frames a second. Otherwise the pacer's sleep alone paces the loop.
//
// Fullscreen: SDL's desktop fullscreen, or, on an X server without a window manager (which
// would ignore that request), a borderless window of the display's size at its origin.
// The cursor is hidden while fullscreen. Alt+Enter (ToggleFullscreen) switches both ways.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/frame_surface.h"
#include "framework/platform/frame_pacer.h"
#include "framework/platform/frame_scale.h"
#include "framework/platform/main_thread.h"

class X11ShmOutput;

// 1 when a display refreshing `hz` times a second (0: unknown) is to be presented with
// vsync: 59 to 61 Hz.
int VsyncSuits(int hz);

class SdlPresenter : public FramePresenter, public FrameSink {
 public:
  ~SdlPresenter() override;

  uint32_t* FrameMemory() override { return frame_.get(); }
  int BeginFrame() override;
  int EndFrame() override { return 1; }
  int Present(void* window) override;

  void ShowPendingFrame() override;
  void Redraw() override;
  void ToggleFullscreen() override;

  bool Vsync() const { return vsync_; }
  bool Fullscreen() const { return fullscreen_; }

 protected:
  SdlPresenter();
  // Makes the renderer and the texture for `window` and shows a black frame.
  int OpenRenderer(SDL_Window* window);
  // Switches the window to fullscreen or back. Returns 1, or 0 when it cannot.
  int SetFullscreen(bool on);
  // Shows the frame in the window surface (no renderer): a newly presented one, or, unless
  // `onlyNew`, the one shown last.
  void RedrawSurface(bool onlyNew);
  // Writes `frame` (null: nothing) scaled into `surface` and notes where it went.
  void DrawIntoSurface(SDL_Surface* surface, const uint32_t* frame);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;

 private:
  std::unique_ptr<uint32_t[]> frame_;    // what the demo thread draws into
  std::unique_ptr<uint32_t[]> mailbox_;  // the newest presented frame
  std::mutex mailboxMutex_;
  std::condition_variable frameShown_;  // vsync: the main thread has shown `shown_`
  bool mailboxFull_ = false;
  uint64_t posted_ = 0, shown_ = 0;  // serials of the frames presented and shown
  std::atomic<bool> wakeQueued_{false};
  FramePacer pacer_{60};
  bool clockInstalled_ = false;  // FrameClock reads pacer_'s schedule while this is open
  bool vsync_ = false;
  std::unique_ptr<X11ShmOutput> x11Output_;  // no renderer, on X11: Present puts the frame
  bool toSurface_ = false;  // no renderer otherwise: frames go straight into the window surface
  // Where the last frame went in the window surface (main thread; pixels null: nowhere).
  struct Drawn {
    uint8_t* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;
    FramePlacement at;
  };
  Drawn drawn_;
  bool fullscreen_ = false;
  bool borderless_ = false;  // fullscreen as a display-sized borderless window
  SDL_Rect windowed_{};      // the window's place before that
};

class WindowPresenter : public SdlPresenter {
 public:
  int Open(void* window) override;
};

class FullscreenPresenter : public SdlPresenter {
 public:
  ~FullscreenPresenter() override;
  int Open(void* window) override;
};

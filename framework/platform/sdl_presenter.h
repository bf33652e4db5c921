// The presenters on SDL2. The demo thread draws into `frame_` (the same memory every frame,
// keeping its content); Present copies it into a mailbox, wakes the main thread and paces
// the loop to 60 frames a second. The main thread uploads the newest mailbox frame into a
// streaming texture and shows it. Neither thread waits for the other beyond the short copy
// under the mailbox lock. While open, the presenter is the FrameClock's millisecond source:
// the frame clock counts the pacer's slots.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/frame_surface.h"
#include "framework/platform/frame_pacer.h"
#include "framework/platform/main_thread.h"

class SdlPresenter : public FramePresenter, public FrameSink {
 public:
  ~SdlPresenter() override;

  uint32_t* FrameMemory() override { return frame_.get(); }
  int BeginFrame() override { return 1; }
  int EndFrame() override { return 1; }
  int Present(void* window) override;

  void ShowPendingFrame() override;
  void Redraw() override;

 protected:
  SdlPresenter();
  // Makes the renderer and the texture for `window` and shows a black frame.
  int OpenRenderer(SDL_Window* window, int scaled);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;

 private:
  std::unique_ptr<uint32_t[]> frame_;    // what the demo thread draws into
  std::unique_ptr<uint32_t[]> mailbox_;  // the newest presented frame
  std::mutex mailboxMutex_;
  bool mailboxFull_ = false;
  std::atomic<bool> wakeQueued_{false};
  FramePacer pacer_{60};
  bool clockInstalled_ = false;  // FrameClock reads pacer_'s schedule while this is open
};

class WindowPresenter : public SdlPresenter {
 public:
  int Open(void* window) override;
};

class FullscreenPresenter : public SdlPresenter {
 public:
  ~FullscreenPresenter() override;
  int Open(void* window) override;

 private:
  bool switched_ = false;
};

// Window and fullscreen presenters on SDL2: mailbox to the main thread, streaming texture,
// 60 frames a second.
#include "framework/platform/sdl_presenter.h"

#include <cstring>

#include "framework/frame_clock.h"
#include "framework/frame_format.h"
#include "framework/presenters.h"

std::unique_ptr<FramePresenter> MakeWindowPresenter() {
  return std::make_unique<WindowPresenter>();
}

std::unique_ptr<FramePresenter> MakeFullscreenPresenter() {
  return std::make_unique<FullscreenPresenter>();
}

SdlPresenter::SdlPresenter()
    : frame_(new uint32_t[kFramePixels]()), mailbox_(new uint32_t[kFramePixels]()) {}

SdlPresenter::~SdlPresenter() {
  if (CurrentFrameSink() == this) SetFrameSink(nullptr);
  if (clockInstalled_) FrameClock::SetMillisecondSource({});
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

int SdlPresenter::OpenRenderer(SDL_Window* window, int scaled) {
  window_ = window;
  // Nearest-neighbour sampling when the frame is scaled up.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (renderer_ == nullptr) return 0;
  if (scaled && SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight) != 0) return 0;
  // XRGB: the top byte of a pixel is not shown.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               kFrameWidth, kFrameHeight);
  if (texture_ == nullptr) return 0;
  SDL_UpdateTexture(texture_, nullptr, mailbox_.get(), kFrameWidth * 4);  // black
  SetFrameSink(this);
  // The frame clock reads each frame's due time on the pacer's schedule, so every paced
  // frame is exactly one tick on from the last and a late one skips the ticks it missed.
  FrameClock::SetMillisecondSource([this] { return pacer_.ScheduledMilliseconds(); });
  clockInstalled_ = true;
  Redraw();
  return 1;
}

int SdlPresenter::Present(void*) {
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    std::memcpy(mailbox_.get(), frame_.get(), kFramePixels * sizeof(uint32_t));
    mailboxFull_ = true;
  }
  if (!wakeQueued_.exchange(true)) PostUserEvent(FrameReadyEvent());
  pacer_.Wait();
  return 1;
}

void SdlPresenter::ShowPendingFrame() {
  wakeQueued_ = false;
  if (texture_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    if (!mailboxFull_) return;
    SDL_UpdateTexture(texture_, nullptr, mailbox_.get(), kFrameWidth * 4);
    mailboxFull_ = false;
  }
  Redraw();
}

void SdlPresenter::Redraw() {
  if (renderer_ == nullptr || texture_ == nullptr) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);  // the bars around a scaled frame stay black
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

int WindowPresenter::Open(void* window) {
  return OpenRenderer(static_cast<SDL_Window*>(window), 0);
}

int FullscreenPresenter::Open(void* window) {
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (w == nullptr) return 0;
  window_ = w;
  if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return 0;
  switched_ = true;
  if (!OpenRenderer(w, 1)) return 0;
  SDL_ShowCursor(SDL_DISABLE);
  return 1;
}

FullscreenPresenter::~FullscreenPresenter() {
  // The renderer goes with the base; the window returns to its desktop size and the cursor
  // comes back, also after a failed Open.
  if (switched_ && window_) SDL_SetWindowFullscreen(window_, 0);
  SDL_ShowCursor(SDL_ENABLE);
}

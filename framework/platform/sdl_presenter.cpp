// Window and fullscreen presenters on SDL2: mailbox to the main thread, streaming texture
// scaled by whole factors, the renderer and vsync choice, fullscreen with or without a
// window manager.
#include "framework/platform/sdl_presenter.h"

#include <SDL_syswm.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "framework/frame_clock.h"
#include "framework/frame_format.h"
#include "framework/platform/frame_scale.h"
#include "framework/platform/x11_shm_output.h"
#include "framework/presenters.h"

namespace {

// 1 when the kernel offers a DRM render node; without one any GL is a software rasteriser.
bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  }
  closedir(dir);
  return found;
}

// 1 when `renderer` draws through a GL whose rasteriser runs on the CPU. Reads GL_RENDERER
// from the context SDL made current on this thread for the renderer.
bool IsSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (strstr(name, soft) != nullptr) return true;
  }
  return false;
}

bool DisplaySuitsVsync(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
         VsyncSuits(mode.refresh_rate);
}

// The user's choice of render driver, or the accelerated renderer; null when the frame is
// to go to the window surface (no hint and no hardware GL).
SDL_Renderer* MakeRenderer(SDL_Window* window) {
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const Uint32 vsync = DisplaySuitsVsync(window) ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (hint != nullptr && hint[0] != '\0') {
    if (SDL_strcasecmp(hint, "software") == 0) {
      // SDL would otherwise back the software renderer's window surface with a GL texture.
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    return SDL_CreateRenderer(window, -1, vsync);
  }
  if (HasRenderNode()) {
    SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (accelerated != nullptr && !IsSoftwareGl(accelerated)) return accelerated;
    if (accelerated != nullptr) SDL_DestroyRenderer(accelerated);
  }
  return nullptr;
}

// A connection of our own to the X window behind `window`, for frames put from the demo
// thread; null on other video drivers and where X11ShmOutput cannot work.
std::unique_ptr<X11ShmOutput> OpenX11Output(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return X11ShmOutput::Open(DisplayString(info.info.x11.display), info.info.x11.window, w, h);
#else
  (void)window;
  return nullptr;
#endif
}

// 0 when `window` is on an X server where no window manager announces itself (no
// _NET_SUPPORTING_WM_CHECK on the root window); 1 otherwise, and on other video drivers.
bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type == XA_WINDOW && count == 1;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

int VsyncSuits(int hz) { return hz >= 59 && hz <= 61; }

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
  x11Output_.reset();
  if (clockInstalled_) FrameClock::SetMillisecondSource({});
  if (fullscreen_) SetFullscreen(false);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

int SdlPresenter::OpenRenderer(SDL_Window* window) {
  window_ = window;
  if (window == nullptr) return 0;
  // Nearest-neighbour sampling when the frame is scaled up.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = MakeRenderer(window);
  if (renderer_ == nullptr) x11Output_ = OpenX11Output(window);  // shows black
  if (renderer_ == nullptr && x11Output_ == nullptr) {
    // SDL would otherwise back the window surface with a GL texture.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_GetWindowSurface(window) == nullptr) return 0;
    toSurface_ = true;
  } else if (renderer_ != nullptr) {
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
             (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    // The largest whole factor that fits, centred, black around it.
    if (SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight) != 0 ||
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE) != 0) {
      return 0;
    }
    // XRGB: the top byte of a pixel is not shown.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
    if (texture_ == nullptr) return 0;
  }
  mailboxFull_ = true;  // the black mailbox is the first picture
  SetFrameSink(this);
  // The frame clock reads each frame's due time on the pacer's schedule, so every paced
  // frame is exactly one tick on from the last and a late one skips the ticks it missed.
  FrameClock::SetMillisecondSource([this] { return pacer_.ScheduledMilliseconds(); });
  clockInstalled_ = true;
  ShowPendingFrame();
  return 1;
}

int SdlPresenter::BeginFrame() {
  if (toSurface_) {
    // The main thread takes the frame before it is drawn over: it does so within moments of
    // Present, long before this unless the loop is late; a stalled main thread drops it.
    std::unique_lock<std::mutex> lock(mailboxMutex_);
    frameShown_.wait_for(lock, std::chrono::milliseconds(33), [&] { return !mailboxFull_; });
    mailboxFull_ = false;
  }
  return 1;
}

int SdlPresenter::Present(void*) {
  if (x11Output_ != nullptr) {
    x11Output_->Put(frame_.get());  // a frame the server cannot take now is dropped
    pacer_.Wait();
    return 1;
  }
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    // The window surface takes the frame from frame_ itself; a renderer's from the mailbox.
    if (!toSurface_) std::memcpy(mailbox_.get(), frame_.get(), kFramePixels * sizeof(uint32_t));
    mailboxFull_ = true;
    serial = ++posted_;
  }
  if (!wakeQueued_.exchange(true)) PostUserEvent(FrameReadyEvent());
  if (vsync_) {
    // The main thread's present waits for the vertical blank: step with it, boundedly.
    std::unique_lock<std::mutex> lock(mailboxMutex_);
    frameShown_.wait_for(lock, std::chrono::milliseconds(33), [&] { return shown_ >= serial; });
  }
  pacer_.Wait();
  return 1;
}

void SdlPresenter::ShowPendingFrame() {
  wakeQueued_ = false;
  if (x11Output_ != nullptr) return;  // the demo thread puts its frames itself
  if (toSurface_) {
    RedrawSurface(true);
    return;
  }
  if (texture_ == nullptr) return;
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    if (!mailboxFull_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      const uint8_t* from = reinterpret_cast<const uint8_t*>(mailbox_.get());
      uint8_t* to = static_cast<uint8_t*>(pixels);
      const size_t row = kFrameWidth * sizeof(uint32_t);
      if (pitch == static_cast<int>(row)) {
        std::memcpy(to, from, row * kFrameHeight);
      } else {
        for (int y = 0; y < kFrameHeight; ++y) std::memcpy(to + y * pitch, from + y * row, row);
      }
      SDL_UnlockTexture(texture_);
    }
    mailboxFull_ = false;
    serial = posted_;
  }
  Redraw();
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    shown_ = serial;
  }
  frameShown_.notify_one();
}

void SdlPresenter::Redraw() {
  if (x11Output_ != nullptr) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    x11Output_->Show(w, h);
    return;
  }
  if (toSurface_) {
    RedrawSurface(false);
    return;
  }
  if (renderer_ == nullptr || texture_ == nullptr) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);  // the bars around a scaled frame stay black
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlPresenter::RedrawSurface(bool onlyNew) {
  // A resized window gets a new surface, blank: the frame it showed is read back from the
  // old one first (still there until SDL_GetWindowSurface makes the new one).
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  std::vector<uint32_t> kept;
  const bool resized = drawn_.pixels != nullptr && (w != drawn_.w || h != drawn_.h);
  if (resized) {
    kept.resize(kFramePixels);
    ReadBack(drawn_.pixels, drawn_.pitch, drawn_.at, kept.data());
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (resized) drawn_ = Drawn{};
  if (surface == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    if (mailboxFull_) {
      DrawIntoSurface(surface, frame_.get());
      mailboxFull_ = false;
    } else if (onlyNew && !resized) {
      return;
    } else {
      DrawIntoSurface(surface, kept.empty() ? nullptr : kept.data());
    }
  }
  frameShown_.notify_one();
  SDL_UpdateWindowSurface(window_);
}

void SdlPresenter::DrawIntoSurface(SDL_Surface* surface, const uint32_t* frame) {
  const int w = surface->w, h = surface->h;
  const FramePlacement at = PlaceFrame(w, h);
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 && at.left >= 0 &&
                      at.top >= 0 && !SDL_MUSTLOCK(surface);
  if (direct) {
    // Without a frame to read back the surface stays as it is (black when new) until the
    // next frame.
    if (frame != nullptr) ScaleInto(frame, static_cast<uint8_t*>(surface->pixels), surface->pitch, w, h, at);
    drawn_ = Drawn{static_cast<uint8_t*>(surface->pixels), surface->pitch, w, h, at};
    return;
  }
  if (frame == nullptr) return;
  // Another pixel format: SDL converts while it scales.
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(frame), kFrameWidth, kFrameHeight, 32, kFrameWidth * sizeof(uint32_t),
      SDL_PIXELFORMAT_RGB888);
  if (from == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect to{at.left, at.top, kFrameWidth * at.scale, kFrameHeight * at.scale};
  SDL_BlitScaled(from, nullptr, surface, &to);
  SDL_FreeSurface(from);
}

void SdlPresenter::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

int SdlPresenter::SetFullscreen(bool on) {
  if (window_ == nullptr) return 0;
  if (on == fullscreen_) return 1;
  if (on) {
    if (HasWindowManager(window_)) {
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return 0;
    } else {
      // Nobody would act on a fullscreen request: take the display's area directly.
      SDL_Rect display;
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return 0;
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
      borderless_ = true;
    }
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    if (borderless_) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      borderless_ = false;
    } else {
      SDL_SetWindowFullscreen(window_, 0);
    }
    SDL_ShowCursor(SDL_ENABLE);
  }
  fullscreen_ = on;
  Redraw();
  return 1;
}

int WindowPresenter::Open(void* window) { return OpenRenderer(static_cast<SDL_Window*>(window)); }

int FullscreenPresenter::Open(void* window) {
  if (!OpenRenderer(static_cast<SDL_Window*>(window))) return 0;
  return SetFullscreen(true);
}

FullscreenPresenter::~FullscreenPresenter() {
  // The base returns the window to its desktop size; the cursor comes back also after a
  // failed Open.
  SDL_ShowCursor(SDL_ENABLE);
}

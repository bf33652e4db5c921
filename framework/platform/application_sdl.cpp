// Application on SDL2: the main window, the demo thread, the event loop on the main thread
// and the close protocol between the two threads.
#include "framework/application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "framework/frame_format.h"
#include "framework/platform/event_map.h"
#include "framework/platform/main_thread.h"
#include "framework/platform/window_icon.h"
#include "framework/platform/x11_errors.h"

namespace {

constexpr int kCloseWaitMs = 1000;  // the longest the main thread waits for the frame loop
constexpr int kConfigureToWindowMs = 50;

// The descriptor of the X connection SDL reads `window`'s events from, -1 on other video
// drivers.
int X11ConnectionOf(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

// The X11 window behind `window`, 0 on other video drivers.
unsigned long X11WindowOf(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#endif
  return 0;
}

// Alt+Enter, pressed (not repeated): switches between window and fullscreen. It reaches
// no hook.
bool IsFullscreenToggle(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && !event.key.repeat &&
         (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
         (event.key.keysym.mod & KMOD_ALT) != 0;
}

// Lowers the client size `width` x `height` to the largest whole multiple of the frame that
// fits the usable area of the display the window opens on (at least one frame), when it does
// not fit as it is; says so on standard error.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || (width <= usable.w && height <= usable.h)) {
    return;
  }
  const int scale = std::max(1, std::min({usable.w / kFrameWidth, usable.h / kFrameHeight,
                                          width / kFrameWidth, height / kFrameHeight}));
  std::fprintf(stderr,
               "%s: a %d x %d window does not fit the screen's usable %d x %d; it opens at "
               "%d x %d (scale %d)\n",
               program_invocation_short_name, width, height, usable.w, usable.h,
               scale * kFrameWidth, scale * kFrameHeight, scale);
  width = scale * kFrameWidth;
  height = scale * kFrameHeight;
}

}  // namespace

Application::~Application() {
  if (demoThread.joinable()) demoThread.join();
  SetFrameSink(nullptr);
  if (window) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    window = nullptr;
  }
  SDL_Quit();
}

int Application::Initialize() {
  // The window "class": X11 takes the WM_CLASS of SDL's windows from this variable.
  setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", className, 1);

  if (!Configure()) return 0;
  SDL_Delay(kConfigureToWindowMs);
  KeepX11ErrorsNonFatal();

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ShowLastError();
    return 0;
  }
  // Resizable: the presenter scales the frame by the largest whole factor that fits. The
  // frame never shrinks, so neither does the window.
  FitToDisplay(clientWidth, clientHeight);
  SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   clientWidth, clientHeight,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!w) {
    ShowLastError();
    return 0;
  }
  SDL_SetWindowMinimumSize(w, 320, 240);
  window = w;
  SetWindowIcon(w);

  if (!OpenDisplay()) return 0;
  running = 1;
  return 1;
}

void Application::DemoThreadMain() {
  Run();
  SDL_TLSCleanup();  // SDL frees its thread-local data only on threads it made itself
  {
    std::lock_guard<std::mutex> lock(demoMutex_);
    demoDone_ = true;
  }
  demoEnded_.notify_all();
  PostUserEvent(CloseRequestEvent());
}

int Application::WaitForDemoThread(int milliseconds) {
  if (!demoThread.joinable()) return 1;
  std::unique_lock<std::mutex> lock(demoMutex_);
  return demoEnded_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return demoDone_; })
             ? 1
             : 0;
}

void Application::CloseStep() {
  running = 0;
  WaitForDemoThread(kCloseWaitMs);
  OnClose();
}

int Application::Execute() {
  {
    std::lock_guard<std::mutex> lock(demoMutex_);
    demoDone_ = false;
  }
  const uint32_t closeType = CloseRequestEvent();
  // Asked before the demo thread starts: it initialises SDL's audio (and with it the event
  // subsystem's count) on its own.
  const bool haveEvents = SDL_WasInit(SDL_INIT_EVENTS) != 0;
  // The window as it is now: making the renderer may have replaced the first X window, whose
  // late destruction notice must not count.
  const unsigned long x11Window = haveEvents ? X11WindowOf(window) : 0;
  if (x11Window != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  try {
    demoThread = std::thread(&Application::DemoThreadMain, this);
  } catch (const std::system_error&) {
    return -1;
  }

  if (haveEvents) {
    const uint32_t frameType = FrameReadyEvent();
    // On X11 the loop waits on the X connection and its own wake-up together: SDL has read
    // every event queued on the connection once SDL_PollEvent finds none.
    const int xConnection = X11ConnectionOf(window);
    const int wakeup = xConnection >= 0 ? OpenLoopWakeup() : -1;
    uint32_t heldButtons = 0;
    bool quit = false;
    bool drained = false;  // SDL_PollEvent found nothing since the last wait
    while (!quit) {
      SDL_Event event;
      bool got = false;
      if (wakeup >= 0) {
        int ready = 1;
        if (drained) {
          pollfd fds[2] = {{xConnection, POLLIN, 0}, {wakeup, POLLIN, 0}};
          ready = poll(fds, 2, 100);
          if (fds[1].revents & POLLIN) ClearLoopWakeup();
        }
        got = SDL_PollEvent(&event) != 0;
        drained = !got;
        if (!got && ready != 0) continue;  // X traffic, a wake-up or a signal, and no event
      } else {
        got = SDL_WaitEventTimeout(&event, 100) != 0;
      }
      if (!got) {
        // A close request that could not be queued must not keep the loop alive.
        if (!WaitForDemoThread(0)) continue;
        SDL_zero(event);
        event.type = SDL_QUIT;
      }
      do {
        if (event.type == frameType) {
          if (FrameSink* sink = CurrentFrameSink()) sink->ShowPendingFrame();
          continue;
        }
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          if (FrameSink* sink = CurrentFrameSink()) sink->Redraw();
          continue;
        }
        if (IsFullscreenToggle(event)) {
          if (FrameSink* sink = CurrentFrameSink()) sink->ToggleFullscreen();
          continue;
        }
        HookCall call = MapEvent(event, heldButtons, SDL_GetModState(), closeType);
        if (DestroysWindow(event, x11Window)) call.kind = HookCall::kClose;
        if (call.kind == HookCall::kClose) {
          // Close, then the window goes away and the same steps run once more. Close
          // requests still queued after this are dropped with the loop.
          CloseStep();
          if (window) SDL_HideWindow(static_cast<SDL_Window*>(window));
          CloseStep();
          quit = true;
        } else {
          DispatchHook(*this, call);
        }
      } while (!quit && SDL_PollEvent(&event));
      drained = true;
    }
  } else {
    // No event system (no window was made): the protocol without events.
    WaitForDemoThread(kCloseWaitMs);
    CloseStep();
    CloseStep();
  }
  // The frame loop has seen `running` cleared; it ends after its frame. Waiting here keeps
  // the display and the music alive for as long as the demo thread uses them.
  demoThread.join();
  CloseLoopWakeup();
  return 0;
}

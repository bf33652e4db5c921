// Application on SDL2: the main window, the demo thread, the event loop on the main thread
// and the close protocol between the two threads.
#include "framework/application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "framework/frame_format.h"
#include "framework/platform/event_map.h"
#include "framework/platform/main_thread.h"
#include "framework/platform/window_icon.h"
#include "framework/platform/x11_errors.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kCloseWaitMs = 900;  // the main thread's waits for the frame loop, in all
constexpr int kEndingDeadlineMs = 950;  // from the first close request or signal to a forced end
constexpr int kConfigureToWindowMs = 50;

// The ending guard of a bounded ending, process-wide. The signal handler and the main
// thread arm it (its eventfd turns readable); its thread then ends the process at the
// deadline unless the process has ended by then.
std::atomic<int> g_endingSignal{0};            // the last ending signal caught, 0: none
int g_guardAlarm = -1;
void (*g_endingFlush)() = nullptr;
std::atomic_flag g_endingNow = ATOMIC_FLAG_INIT;

void ArmEndingGuard() {
  if (g_guardAlarm < 0) return;
  const uint64_t one = 1;
  (void)!write(g_guardAlarm, &one, sizeof one);  // fails only when already armed many times
}

void OnEndingSignal(int signo) {
  const int saved = errno;
  g_endingSignal.store(signo);  // the main loop turns it into a close
  ArmEndingGuard();
  WakeLoop();
  errno = saved;
}

// Says so, flushes what the program asked for, and exits with status 1 without releasing
// anything: another thread may still be using it. Runs once; a second caller waits for the
// first one's exit.
[[noreturn]] void EndWithoutDemoThread() {
  if (g_endingNow.test_and_set()) {
    for (;;) pause();
  }
  const char* name = program_invocation_short_name;
  static const char text[] = ": the demo did not stop within a second; it ends without it\n";
  (void)!write(2, name, strlen(name));
  (void)!write(2, text, sizeof text - 1);
  if (g_endingFlush != nullptr) g_endingFlush();
  _exit(1);
}

// Once per process: the guard's thread and the handlers of the four ending signals (SDL's
// own handlers would only queue a quit event for a main thread that may never read it).
void InstallEndingGuard(Application* app) {
  g_endingFlush = app->endingFlush;
  if (g_guardAlarm >= 0) return;
  g_guardAlarm = eventfd(0, EFD_CLOEXEC);
  if (g_guardAlarm < 0) return;
  try {
    std::thread([] {
      pollfd alarm{g_guardAlarm, POLLIN, 0};
      while (poll(&alarm, 1, -1) <= 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kEndingDeadlineMs));
      EndWithoutDemoThread();
    }).detach();
  } catch (const std::system_error&) {
    close(g_guardAlarm);
    g_guardAlarm = -1;
    return;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signo, &action, nullptr);
}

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

// SDL hides a window before it destroys it, and on X11 then waits for the server's
// UnmapNotify; a window destroyed from outside gets none (and may still count as mapped).
// One put on the connection's own queue ends that wait at once.
void QueueUnmapNotice(void* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  XEvent notice;
  memset(&notice, 0, sizeof notice);
  notice.type = UnmapNotify;
  notice.xunmap.display = info.info.x11.display;
  notice.xunmap.event = info.info.x11.window;
  notice.xunmap.window = info.info.x11.window;
  XPutBackEvent(info.info.x11.display, &notice);
#else
  (void)window;
#endif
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
  // After the dialog: until then a signal ends the program at once, as it would any other.
  if (boundedEnding) InstallEndingGuard(this);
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
  return WaitForDemoThreadUntil(SteadyClock::now() + std::chrono::milliseconds(milliseconds));
}

int Application::WaitForDemoThreadUntil(SteadyClock::time_point deadline) {
  if (!demoThread.joinable()) return 1;
  std::unique_lock<std::mutex> lock(demoMutex_);
  return demoEnded_.wait_until(lock, deadline, [this] { return demoDone_; }) ? 1 : 0;
}

void Application::CloseStep(SteadyClock::time_point deadline) {
  running = 0;
  WaitForDemoThreadUntil(deadline);
  OnClose();
}

int Application::Execute() {
  {
    std::lock_guard<std::mutex> lock(demoMutex_);
    demoDone_ = false;
  }
  const uint32_t closeType = CloseRequestEvent();
  SteadyClock::time_point closeDeadline = SteadyClock::now();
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
  pthread_setname_np(demoThread.native_handle(), "demo");  // as top, perf and /proc show it

  if (haveEvents) {
    const uint32_t frameType = FrameReadyEvent();
    // On X11 the loop waits on the X connection and its own wake-up together: SDL has read
    // every event queued on the connection once SDL_PollEvent finds none.
    const int xConnection = X11ConnectionOf(window);
    const int wakeup = xConnection >= 0 ? OpenLoopWakeup() : -1;
    uint32_t heldButtons = 0;
    bool quit = false;
    bool drained = false;  // SDL_PollEvent found nothing since the last wait
    bool signalTaken = false;
    while (!quit) {
      SDL_Event event;
      bool got = false;
      int ready = 0;
      if (wakeup >= 0) {
        ready = 1;
        if (drained) {
          pollfd fds[2] = {{xConnection, POLLIN, 0}, {wakeup, POLLIN, 0}};
          ready = poll(fds, 2, 100);
          if (fds[1].revents & POLLIN) ClearLoopWakeup();
        }
        got = SDL_PollEvent(&event) != 0;
        drained = !got;
      } else {
        got = SDL_WaitEventTimeout(&event, 100) != 0;
      }
      if (!signalTaken && g_endingSignal.load() != 0) {
        // An ending signal: the same as a close request (the event read is dropped with the
        // loop).
        signalTaken = true;
        SDL_zero(event);
        event.type = SDL_QUIT;
        got = true;
      }
      if (wakeup >= 0 && !got && ready != 0) continue;  // X traffic or a wake-up, no event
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
        const bool destroyed = DestroysWindow(event, x11Window) != 0;
        if (destroyed) call.kind = HookCall::kClose;
        if (call.kind == HookCall::kClose) {
          // Close, then the window goes away and the same steps run once more, all within
          // one wait. Close requests still queued after this are dropped with the loop. A
          // destroyed window is hidden on a notice of our own: SDL would wait for the
          // server's for good.
          closeDeadline = SteadyClock::now() + std::chrono::milliseconds(kCloseWaitMs);
          if (boundedEnding) ArmEndingGuard();
          CloseStep(closeDeadline);
          if (destroyed) QueueUnmapNotice(window);
          if (window) SDL_HideWindow(static_cast<SDL_Window*>(window));
          CloseStep(closeDeadline);
          quit = true;
        } else {
          DispatchHook(*this, call);
          // A hook that ended the frame loop (Escape) starts the ending as a close does.
          if (boundedEnding && running == 0) ArmEndingGuard();
        }
      } while (!quit && SDL_PollEvent(&event));
      drained = true;
    }
  } else {
    // No event system (no window was made): the protocol without events.
    WaitForDemoThread(kCloseWaitMs);
    closeDeadline = SteadyClock::now() + std::chrono::milliseconds(kCloseWaitMs);
    if (boundedEnding) ArmEndingGuard();
    CloseStep(closeDeadline);
    CloseStep(closeDeadline);
  }
  // The frame loop has seen `running` cleared; it ends after its frame. Waiting here keeps
  // the display and the music alive for as long as the demo thread uses them; a bounded
  // ending gives up at the close's deadline.
  if (boundedEnding && !WaitForDemoThreadUntil(closeDeadline)) EndWithoutDemoThread();
  demoThread.join();
  CloseLoopWakeup();
  return 0;
}

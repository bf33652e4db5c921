// The frame sink registry and the user events of the main thread's loop.
#include "framework/platform/main_thread.h"

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

namespace {

FrameSink* g_sink = nullptr;
std::atomic<int> g_wakeup{-1};  // the loop's eventfd, -1 when none

uint32_t RegisteredBase() {
  static const uint32_t base = SDL_RegisterEvents(2);
  return base == static_cast<uint32_t>(-1) ? 0 : base;
}

}  // namespace

void SetFrameSink(FrameSink* sink) { g_sink = sink; }
FrameSink* CurrentFrameSink() { return g_sink; }

uint32_t CloseRequestEvent() {
  const uint32_t base = RegisteredBase();
  return base ? base : 0;
}

uint32_t FrameReadyEvent() {
  const uint32_t base = RegisteredBase();
  return base ? base + 1 : 0;
}

void PostUserEvent(uint32_t type) {
  if (type == 0) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  SDL_PushEvent(&event);
  WakeLoop();
}

void WakeLoop() {
  const int fd = g_wakeup.load(std::memory_order_acquire);
  if (fd >= 0) {
    const uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);  // fails only when the counter is full: awake anyway
  }
}

int OpenLoopWakeup() {
  if (g_wakeup.load() < 0) g_wakeup.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  return g_wakeup.load();
}

void ClearLoopWakeup() {
  const int fd = g_wakeup.load();
  uint64_t count = 0;
  if (fd >= 0) (void)!read(fd, &count, sizeof count);
}

void CloseLoopWakeup() {
  const int fd = g_wakeup.exchange(-1);
  if (fd >= 0) close(fd);
}

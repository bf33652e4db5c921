// The frame sink registry and the user events of the main thread's loop.
#include "framework/platform/main_thread.h"

#include <SDL.h>

namespace {

FrameSink* g_sink = nullptr;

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
}

// What the main thread's event loop serves besides the hooks: the presenter that shows
// frames (its frames are uploaded and drawn on the main thread, where SDL wants rendering),
// and the SDL user events through which other threads wake the loop.
#pragma once

#include <cstdint>

class FrameSink {
 public:
  virtual void ShowPendingFrame() = 0;  // main thread: show the newest frame, if one came
  virtual void Redraw() = 0;            // main thread: show the current frame again
  virtual void ToggleFullscreen() = 0;  // main thread: window to fullscreen and back

 protected:
  ~FrameSink() = default;
};

// The presenter that is open registers itself; null when none. Main thread only.
void SetFrameSink(FrameSink* sink);
FrameSink* CurrentFrameSink();

// User event types, registered on first use: the demo thread's close request after Run,
// and "a frame is waiting" from Present. 0 when SDL has none left.
uint32_t CloseRequestEvent();
uint32_t FrameReadyEvent();

// Posts an event of `type` to the main thread's queue (any thread; fails quietly when the
// event system is not running), and wakes the loop through its wake-up descriptor when one
// is open.
void PostUserEvent(uint32_t type);

// The loop's own wake-up: a descriptor that turns readable when an event is posted, so the
// loop can wait in poll() on it and on the X connection together (SDL's wait would have each
// posted event sent through the X server). Open returns it, or -1; Clear makes it unreadable
// again; Close ends it once no thread posts any more. Main thread.
int OpenLoopWakeup();
void ClearLoopWakeup();
void CloseLoopWakeup();
// Makes the wake-up readable, if one is open; safe in a signal handler.
void WakeLoop();

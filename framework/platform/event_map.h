// Translation of SDL events into Application hook calls, with the Windows conventions the
// hooks expect: virtual-key codes, key data words, and the mouse button state in the
// MK_* bit layout. Pure: no SDL call, so it is testable without a display.
#pragma once

#include <SDL.h>

#include <cstdint>

class Application;

struct HookCall {
  enum Kind {
    kNone,
    kClose,  // the window is to close (user, or the demo thread's close request)
    kActivate,
    kDeactivate,
    kKeyDown,
    kKeyUp,
    kMouseMove,
    kMouseDown,
    kMouseUp,
  };
  Kind kind = kNone;
  uint32_t code = 0;  // key hooks: virtual-key code
  uint32_t data = 0;  // key hooks: key data (repeat count, previous state, transition)
  int x = 0;          // mouse hooks: client coordinates as unsigned 16-bit values
  int y = 0;
  uint32_t buttons = 0;  // mouse hooks: MK_* state
};

// Mouse button state bits (MK_*).
enum : uint32_t {
  kMouseLeft = 0x01,
  kMouseRight = 0x02,
  kMouseShift = 0x04,
  kMouseControl = 0x08,
  kMouseMiddle = 0x10,
};

// Windows virtual-key code of an SDL key, 0 when it has none.
uint32_t VirtualKeyCode(SDL_Keycode key);

// Maps one event. `heldButtons` is the MK_* state of the mouse buttons as tracked by the
// caller (updated here by button events); `modState` is SDL's current modifier state.
// `closeEventType` is the user event the demo thread posts when Run has returned.
HookCall MapEvent(const SDL_Event& event, uint32_t& heldButtons, uint16_t modState,
                  uint32_t closeEventType);

// 1 when `event` reports that the X11 window `x11Window` was destroyed (a system event
// carrying an X DestroyNotify). A window destroyed from outside, without the window
// manager's close request, ends the program as a close does. 0 for every other event.
int DestroysWindow(const SDL_Event& event, unsigned long x11Window);

// Calls the hook for `call` (nothing for kNone and kClose).
void DispatchHook(Application& app, const HookCall& call);

// SDL events to Application hooks: virtual-key codes, key data and MK_* button states.
#include "framework/platform/event_map.h"

#include <SDL_syswm.h>

#include "framework/application.h"

// Translates SDL input, focus and close events into calls on the application's hooks, in two
// steps. MapEvent turns one event into a HookCall value, using VirtualKeyCode, KeyData, ButtonBit
// and ModifierBits to fill its fields, and DispatchHook then picks the hook from the value's kind.
// The only state that outlives an event is the caller's heldButtons, which button events update
// and motion events read, so events must be mapped in the order they arrived. DestroysWindow is a
// separate test on the raw event, for the X11 window vanishing without a close event.
uint32_t VirtualKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  // SDL numbers the keypad digits 1 to 9 and then 0, so 0 lies outside this run and has its own
  // case below. Keypad 5 gives 0x61 + 4 = 0x65.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
  }
}

namespace {

uint32_t ButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;  // extra buttons have no hook
  }
}

// KMOD_SHIFT and KMOD_CTRL each cover the left and the right key. Alt and the lock keys have no
// bit in this layout and are dropped.
uint32_t ModifierBits(uint16_t modState) {
  uint32_t bits = 0;
  if (modState & KMOD_SHIFT) bits |= kMouseShift;
  if (modState & KMOD_CTRL) bits |= kMouseControl;
  return bits;
}

// Key data word: repeat count 1 in bits 0-15, bit 30 the previous key state (set for
// auto-repeat and for every release), bit 31 the transition (set for a release).
uint32_t KeyData(const SDL_KeyboardEvent& key) {
  // A first press gives 0x00000001, an auto-repeat 0x40000001 and a release 0xC0000001. The count
  // stays 1 because SDL sends each repeat as an event of its own.
  uint32_t data = 1;
  if (key.type == SDL_KEYUP) {
    data |= 0xC0000000u;
  } else if (key.repeat) {
    data |= 0x40000000u;
  }
  return data;
}

// Client coordinates travel as the two unsigned 16-bit halves of one word.
void SetPoint(HookCall& call, int x, int y) {
  // Negative positions wrap: x = -1, just left of the client area, arrives as 65535. A hook that
  // needs the sign has to convert the value back through a signed 16-bit type.
  call.x = x & 0xFFFF;
  call.y = y & 0xFFFF;
}

}  // namespace

HookCall MapEvent(const SDL_Event& event, uint32_t& heldButtons, uint16_t modState,
                  uint32_t closeEventType) {
  HookCall call;
  // Tested ahead of the switch because the type is registered at run time and cannot be a case
  // label. Zero means that no type was registered.
  if (closeEventType != 0 && event.type == closeEventType) {
    call.kind = HookCall::kClose;
    return call;
  }
  switch (event.type) {
    case SDL_QUIT:
      call.kind = HookCall::kClose;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: call.kind = HookCall::kClose; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: call.kind = HookCall::kActivate; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: call.kind = HookCall::kDeactivate; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      call.code = VirtualKeyCode(event.key.keysym.sym);
      // A key without a virtual-key code leaves the kind at kNone, so neither its press nor its
      // release reaches a hook.
      if (call.code != 0) {
        call.kind = event.type == SDL_KEYDOWN ? HookCall::kKeyDown : HookCall::kKeyUp;
        call.data = KeyData(event.key);
      }
      break;
    case SDL_MOUSEMOTION:
      call.kind = HookCall::kMouseMove;
      SetPoint(call, event.motion.x, event.motion.y);
      call.buttons = heldButtons | ModifierBits(modState);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint32_t bit = ButtonBit(event.button.button);
      // Leaving here keeps heldButtons unchanged, so an extra button never shows in the state of
      // later events.
      if (bit == 0) break;
      // The state reported is the one after the change, as with WM_xBUTTONDOWN/UP. A second
      // click arrives as a second button-down: the window asks for no double clicks.
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // With left held (0x01), pressing right reports 0x03; releasing left then reports 0x02, so
        // the hook sees a released button only as a missing bit. Shift and Control are added to
        // the reported value alone, never to heldButtons, since they are read afresh for each
        // event.
        heldButtons |= bit;
        call.kind = HookCall::kMouseDown;
      } else {
        heldButtons &= ~bit;
        call.kind = HookCall::kMouseUp;
      }
      SetPoint(call, event.button.x, event.button.y);
      call.buttons = heldButtons | ModifierBits(modState);
      break;
    }
    default:
      break;
  }
  return call;
}

int DestroysWindow(const SDL_Event& event, unsigned long x11Window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x11Window == 0 || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return 0;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  // The subsystem is checked first because msg.msg is a union: its x11 member has meaning only for
  // an X11 message.
  if (msg.subsystem != SDL_SYSWM_X11 || msg.msg.x11.event.type != DestroyNotify) return 0;
  return msg.msg.x11.event.xdestroywindow.window == x11Window ? 1 : 0;
#else
  (void)event;
  (void)x11Window;
  return 0;
#endif
}

void DispatchHook(Application& app, const HookCall& call) {
  switch (call.kind) {
    case HookCall::kActivate: app.OnActivate(); break;
    case HookCall::kDeactivate: app.OnDeactivate(); break;
    case HookCall::kKeyDown: app.OnKeyDown(call.code, call.data); break;
    case HookCall::kKeyUp: app.OnKeyUp(call.code, call.data); break;
    case HookCall::kMouseMove: app.OnMouseMove(call.x, call.y, call.buttons); break;
    case HookCall::kMouseDown: app.OnMouseDown(call.x, call.y, call.buttons); break;
    case HookCall::kMouseUp: app.OnMouseUp(call.x, call.y, call.buttons); break;
    // A close has no hook, so the caller has to check for kClose itself. Without a default label,
    // compilers that check enum switches can point out a newly added kind.
    case HookCall::kNone:
    case HookCall::kClose:
      break;
  }
}

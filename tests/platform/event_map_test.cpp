// SDL events to hook calls: virtual-key codes, key data words, mouse button states.
#include "framework/platform/event_map.h"

#include <gtest/gtest.h>

#include "framework/application.h"

// Last: the X11 headers behind it define macros such as None and Bool.
#include <SDL_syswm.h>

namespace {

// Builds SDL events by hand, with no window or input device, and checks which hook call each one
// becomes. The small builders fill in an event, Map hands it to MapEvent, and the tests compare
// the kind, code, data, buttons and position of the returned HookCall. Mouse button state lives in
// a variable owned by each test and passed by reference, so the order of events within a test
// matters. The last tests check which X11 messages count as the main window's destruction, then
// send mapped calls through DispatchHook to an Application that logs its hooks.
constexpr uint32_t kCloseType = SDL_USEREVENT + 7;

SDL_Event Key(uint32_t type, SDL_Keycode sym, uint8_t repeat = 0) {
  SDL_Event e;
  // SDL_Event is a union, so it is zeroed first; fields a test does not set then read as 0 instead
  // of stack garbage.
  SDL_zero(e);
  e.type = type;
  e.key.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Button(uint32_t type, uint8_t button, int x, int y, uint8_t clicks = 1) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Window(uint8_t event) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// The caller's held is updated in place and must be passed again for the next event of the same
// sequence. The modifiers are given afresh each time, and leaving them out means no modifier key
// is down.
HookCall Map(const SDL_Event& e, uint32_t& held, uint16_t mods = 0) {
  return MapEvent(e, held, mods, kCloseType);
}

// Letters give their uppercase code: SDLK_a is 97 but must become 65. The one-sided Shift and Ctrl
// keys give the general codes 16 and 17, and a key with no code gives 0.
TEST(EventMap, VirtualKeyCodes) {
  const struct {
    SDL_Keycode sym;
    uint32_t code;
  } cases[] = {
      {SDLK_ESCAPE, 27}, {SDLK_a, 'A'},      {SDLK_z, 'Z'},       {SDLK_0, '0'},
      {SDLK_9, '9'},     {SDLK_LEFT, 37},    {SDLK_UP, 38},       {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},   {SDLK_RETURN, 13},  {SDLK_SPACE, 32},    {SDLK_F1, 0x70},
      {SDLK_F12, 0x7B},  {SDLK_KP_0, 0x60},  {SDLK_KP_9, 0x69},   {SDLK_LSHIFT, 16},
      {SDLK_RCTRL, 17},  {SDLK_DELETE, 46},  {SDLK_COMMA, 0xBC},  {SDLK_UNKNOWN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyCode(c.sym), c.code) << SDL_GetKeyName(c.sym);
  }
}

TEST(EventMap, KeyDownUpAndRepeatData) {
  uint32_t held = 0;
  HookCall down = Map(Key(SDL_KEYDOWN, SDLK_ESCAPE), held);
  EXPECT_EQ(down.kind, HookCall::kKeyDown);
  EXPECT_EQ(down.code, 27u);
  EXPECT_EQ(down.data, 1u);  // repeat count 1, key was up, pressed

  HookCall again = Map(Key(SDL_KEYDOWN, SDLK_ESCAPE, 1), held);
  EXPECT_EQ(again.data, 0x40000001u);  // auto-repeat: previous state down

  // 0xC0000001 is bit 31 for the release, bit 30 for a key that was down before, and a repeat
  // count of 1 in the low bits.
  HookCall up = Map(Key(SDL_KEYUP, SDLK_ESCAPE), held);
  EXPECT_EQ(up.kind, HookCall::kKeyUp);
  EXPECT_EQ(up.data, 0xC0000001u);

  // A key without a virtual-key code calls no hook.
  EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_UNKNOWN), held).kind, HookCall::kNone);
}

TEST(EventMap, MouseButtonsCarryTheStateAfterTheChange) {
  uint32_t held = 0;
  HookCall left = Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), held);
  EXPECT_EQ(left.kind, HookCall::kMouseDown);
  EXPECT_EQ(left.buttons, kMouseLeft);
  EXPECT_EQ(left.x, 10);
  EXPECT_EQ(left.y, 20);

  HookCall right = Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21), held, KMOD_LSHIFT);
  EXPECT_EQ(right.buttons, kMouseLeft | kMouseRight | kMouseShift);

  // The Shift flag of the previous call is gone, while both buttons are still reported: buttons
  // persist in held, modifiers do not.
  HookCall move = Map(Motion(12, 22), held, KMOD_RCTRL);
  EXPECT_EQ(move.kind, HookCall::kMouseMove);
  EXPECT_EQ(move.buttons, kMouseLeft | kMouseRight | kMouseControl);

  // Only the right button remains, because a release reports the buttons still down after it,
  // without the one just let go.
  HookCall leftUp = Map(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 13, 23), held);
  EXPECT_EQ(leftUp.kind, HookCall::kMouseUp);
  EXPECT_EQ(leftUp.buttons, kMouseRight);

  HookCall middle = Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), held);
  EXPECT_EQ(middle.buttons, kMouseRight | kMouseMiddle);

  // Extra buttons have no hook and leave the state alone.
  EXPECT_EQ(Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0), held).kind, HookCall::kNone);
  EXPECT_EQ(held, kMouseRight | kMouseMiddle);
}

TEST(EventMap, SecondClickIsAButtonDownAndCoordinatesAreUnsigned16Bit) {
  uint32_t held = 0;
  HookCall second = Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, 2), held);
  EXPECT_EQ(second.kind, HookCall::kMouseDown);

  // Outside the client area to the left or above (captured drag): the low 16 bits.
  HookCall outside = Map(Motion(-1, -2), held);
  // In 16 bits -1 wraps to 65535 and -2 to 65534, so the hook gets large positive numbers, not
  // negative ones.
  EXPECT_EQ(outside.x, 0xFFFF);
  EXPECT_EQ(outside.y, 0xFFFE);
}

TEST(EventMap, WindowEvents) {
  uint32_t held = 0;
  EXPECT_EQ(Map(Window(SDL_WINDOWEVENT_CLOSE), held).kind, HookCall::kClose);
  EXPECT_EQ(Map(Window(SDL_WINDOWEVENT_FOCUS_GAINED), held).kind, HookCall::kActivate);
  EXPECT_EQ(Map(Window(SDL_WINDOWEVENT_FOCUS_LOST), held).kind, HookCall::kDeactivate);
  EXPECT_EQ(Map(Window(SDL_WINDOWEVENT_MOVED), held).kind, HookCall::kNone);

  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  EXPECT_EQ(Map(quit, held).kind, HookCall::kClose);
  SDL_Event request;
  SDL_zero(request);
  // The caller picks the event type that asks for a close; MapEvent knows it only through its last
  // argument.
  request.type = kCloseType;
  EXPECT_EQ(Map(request, held).kind, HookCall::kClose);
}

#if defined(SDL_VIDEO_DRIVER_X11)
TEST(EventMap, OnlyTheMainWindowsDestructionCloses) {
  // A destroyed X window arrives as a system event; the renderer may have replaced the
  // first X window, so only the window's current id counts.
  constexpr unsigned long kMain = 0x400008;
  // Each failing row departs from the first in one respect: another window id, another X event
  // type, or a main window id of 0.
  const struct {
    const char* name;
    int xType;
    unsigned long destroyed, mainWindow;
    int closes;
  } cases[] = {
      {"main window destroyed", DestroyNotify, kMain, kMain, 1},
      {"replaced window destroyed", DestroyNotify, 0x400001, kMain, 0},
      {"main window unmapped", UnmapNotify, kMain, kMain, 0},
      {"no X11 window known", DestroyNotify, kMain, 0, 0},
  };
  for (const auto& c : cases) {
    // The event holds only a pointer to this message, so the message has to stay alive until
    // DestroysWindow returns.
    SDL_SysWMmsg msg;
    SDL_zero(msg);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.type = c.xType;
    // XEvent is a union too, and the window field sits at the same place in the destroy and unmap
    // structures, so both rows carry the id whichever one is read.
    msg.msg.x11.event.xdestroywindow.window = c.destroyed;
    msg.msg.x11.event.xunmap.window = c.destroyed;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    EXPECT_EQ(DestroysWindow(e, c.mainWindow), c.closes) << c.name;
  }
  EXPECT_EQ(DestroysWindow(Window(SDL_WINDOWEVENT_CLOSE), kMain), 0);  // handled by MapEvent
}
#endif

// Appends a short tag per hook to one string, so a single comparison checks which hooks ran, their
// order and their arguments. A left press at 3,4 adds "md3,4:1", with the button state after the
// colon.
struct Recorder : Application {
  void OnActivate() override { log += "A"; }
  void OnDeactivate() override { log += "D"; }
  void OnKeyDown(uint32_t c, uint32_t d) override { log += "kd" + std::to_string(c) + "/" + std::to_string(d); }
  void OnKeyUp(uint32_t c, uint32_t) override { log += "ku" + std::to_string(c); }
  void OnMouseMove(int x, int y, uint32_t b) override { log += Mouse("mm", x, y, b); }
  void OnMouseDown(int x, int y, uint32_t b) override { log += Mouse("md", x, y, b); }
  void OnMouseUp(int x, int y, uint32_t b) override { log += Mouse("mu", x, y, b); }
  void OnMouseDoubleClick(int, int, uint32_t) override { log += "dbl"; }
  void OnClose() override { log += "C"; }
  static std::string Mouse(const char* n, int x, int y, uint32_t b) {
    return std::string(n) + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(b);
  }
  std::string log;
};

TEST(EventMap, DispatchReachesTheMatchingHook) {
  Recorder app;
  uint32_t held = 0;
  const SDL_Event events[] = {
      Window(SDL_WINDOWEVENT_FOCUS_GAINED), Key(SDL_KEYDOWN, SDLK_q),
      Key(SDL_KEYUP, SDLK_q),               Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4, 2),
      Motion(5, 6),                          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 8),
      Window(SDL_WINDOWEVENT_FOCUS_LOST),    Window(SDL_WINDOWEVENT_CLOSE),
  };
  // One held variable serves the whole sequence: the press sets it to 1, the motion still reports
  // 1, and the release reports 0.
  for (const SDL_Event& e : events) DispatchHook(app, Map(e, held));
  // Close is the event loop's business, not a hook call; no double clicks ever.
  EXPECT_EQ(app.log, "Akd81/1ku81md3,4:1mm5,6:1mu7,8:0D");
}

}  // namespace

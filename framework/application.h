// Application: the root object of the program. It owns the main window and the demo
// thread and offers twelve hooks for the derived class (settings, display, frame loop,
// keyboard, mouse, activation).
//
// Threads: Initialize, Execute and every hook except Run run on the main thread; Run runs
// on the demo thread. `running` is the only value the two threads share.
// Initialize returns 1 on success, 0 on failure; Execute returns 0 after a normal end and
// -1 when the demo thread cannot be started. The platform side (window, event loop,
// message boxes) is implemented in framework/platform over SDL2.
//
// Close protocol: when the window is closed, or when Run returns (the demo thread then
// posts a close request), the main thread clears `running`, waits for the demo thread,
// calls OnClose, and does the same once more as the window goes away (so OnClose runs
// twice); then the event loop ends. The waits share one budget of 900 ms from the close
// request (a window destroyed from outside is not hidden: there is nothing left to
// hide). Execute does not return while the demo thread still runs, so the derived class's
// members outlive their use by Run.
//
// Bounded ending (`boundedEnding`, the program's choice; off in tests of the protocol): from
// Initialize on, SIGTERM, SIGINT, SIGHUP and SIGQUIT ask for a close like the window's close
// button. From the first close request or signal the process ends within a second whatever
// its threads are doing: when the demo thread has not ended within the wait, or anything
// else holds the ending up (a main thread stuck in the window system), one line goes to
// standard error, `endingFlush` (when set) runs, and the process exits with status 1 at once,
// without releasing what the demo thread may still use. With it off Execute waits for the
// demo thread however long it takes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class Application {
 public:
  Application() = default;
  ~Application();  // waits for the demo thread if needed, closes the window and SDL
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  int Initialize();
  int Execute();

  // Message boxes with the caption "Error", also written to standard error. Return 1.
  static int ShowLastError();
  static int ShowErrorText(const char* text);

  // Hooks, in their fixed order.
  virtual int Configure() { return 1; }
  virtual int OpenDisplay() { return 1; }
  virtual void Run() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
  virtual void OnClose() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnKeyDown(uint32_t /*code*/, uint32_t /*data*/) {}
  virtual void OnKeyUp(uint32_t /*code*/, uint32_t /*data*/) {}
  virtual void OnMouseMove(int /*x*/, int /*y*/, uint32_t /*buttons*/) {}
  virtual void OnMouseDown(int /*x*/, int /*y*/, uint32_t /*buttons*/) {}
  virtual void OnMouseDoubleClick(int /*x*/, int /*y*/, uint32_t /*buttons*/) {}
  virtual void OnMouseUp(int /*x*/, int /*y*/, uint32_t /*buttons*/) {}

  void* window = nullptr;  // the main window (an SDL_Window*)
  std::atomic<int> running{0};  // nonzero while the frame loop is to go on
  std::thread demoThread;
  const char* className = "mainWnd";
  const char* title = "Application";
  // The window's client size. Initialize lowers one that does not fit the display's usable
  // area to the largest whole multiple of the frame that does (at least one frame).
  int clientWidth = 320;
  int clientHeight = 240;
  bool boundedEnding = false;
  void (*endingFlush)() = nullptr;  // any thread; must not wait long

 private:
  void CloseStep(std::chrono::steady_clock::time_point deadline);  // running = 0, wait, OnClose
  int WaitForDemoThreadUntil(std::chrono::steady_clock::time_point deadline);
  int WaitForDemoThread(int milliseconds);  // 1 when the demo thread has ended
  void DemoThreadMain();

  std::mutex demoMutex_;
  std::condition_variable demoEnded_;
  bool demoDone_ = false;
};

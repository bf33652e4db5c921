// X11ShmOutput: shows frames in an X11 window through an MIT-SHM image, from the thread that
// draws them, on an X connection of its own.
//
// A frame is one PutImage request on shared memory and a flush: no round trip, and the main
// thread is not woken. The server answers each put with a completion event once it has copied
// the image; the next put reads it without waiting (16 ms later it has long come), and waits
// for it, at most 33 ms, only when it has not: a stalled server drops frames, it never stops
// the loop. The frame is scaled by the largest whole factor that fits, centred on black.
//
// Thread use: Put from the drawing thread, Show from the main thread; a mutex keeps them apart.
// Brings in Xlib and its macros (None, Bool, Status): include it after other headers.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/platform/frame_scale.h"

class X11ShmOutput {
 public:
  // For the X window `window`, `w` x `h` pixels, on the display named `displayName`: shows
  // black there. Null when the display cannot be opened, offers no MIT-SHM, cannot attach a
  // segment of ours (a server on another machine), or the window's visual is not 24-bit
  // XRGB in the frame's byte order; the caller then shows frames another way.
  static std::unique_ptr<X11ShmOutput> Open(const char* displayName, unsigned long window, int w,
                                            int h);
  ~X11ShmOutput();
  X11ShmOutput(const X11ShmOutput&) = delete;
  X11ShmOutput& operator=(const X11ShmOutput&) = delete;

  // Shows `frame` (76 800 pixels) at the window size last given. Returns 1, or 0 when the
  // frame was dropped: the server had not taken the last one within 33 ms, or there is no
  // image (one could not be made at that size).
  int Put(const uint32_t* frame);

  // The window is now `w` x `h` (resized, or exposed): shows the last frame again at that
  // size, black before the first.
  void Show(int w, int h);

 private:
  X11ShmOutput() = default;
  // Waits until the server has taken the image, at most `waitMs`; 1 when it has.
  int Released(int waitMs);
  // Makes the shared image `w` x `h` (at least the frame's size), showing `kept_`; 1, or 0
  // with no image.
  int MakeImage(int w, int h);
  void FreeImage();
  // Puts the whole image at the window's top left and flushes.
  void Send();

  std::mutex mutex_;
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  int completionType_ = 0;  // the event type of ShmCompletion on this connection
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  FramePlacement at_;           // where the frame is in image_
  unsigned long pending_ = 0;   // serial of the last put the server has not answered, 0: none
  std::unique_ptr<uint32_t[]> kept_;  // the frame a new image starts with
};

// Frames into an X11 window through a shared-memory image on a connection of our own.
#include "framework/platform/x11_shm_output.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "framework/frame_format.h"

namespace {

constexpr int kReleaseWaitMs = 33;  // two frame periods

// While a segment is attached: whether the server refused the attach request. Errors of
// other requests go on to the handler that was installed before.
std::atomic<Display*> g_watchedDisplay{nullptr};
std::atomic<unsigned long> g_watchedSerial{0};
std::atomic<bool> g_refused{false};
XErrorHandler g_previousHandler = nullptr;

int NoteRefusal(Display* display, XErrorEvent* error) {
  if (display == g_watchedDisplay.load() && error->serial == g_watchedSerial.load()) {
    g_refused = true;
    return 0;
  }
  return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

// Attaches `segment` on `display` and waits for the server's answer: 1 when it attached it.
int Attach(Display* display, XShmSegmentInfo* segment) {
  g_watchedDisplay = display;
  g_watchedSerial = NextRequest(display);
  g_refused = false;
  g_previousHandler = XSetErrorHandler(NoteRefusal);
  XShmAttach(display, segment);
  XSync(display, False);
  XSetErrorHandler(g_previousHandler);
  g_watchedDisplay = nullptr;
  return g_refused ? 0 : 1;
}

}  // namespace

std::unique_ptr<X11ShmOutput> X11ShmOutput::Open(const char* displayName, unsigned long window,
                                                  int w, int h) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  std::unique_ptr<X11ShmOutput> out(new X11ShmOutput);
  out->display_ = display;
  out->window_ = window;
  XWindowAttributes attributes;
  if (!XShmQueryExtension(display) || !XGetWindowAttributes(display, window, &attributes)) {
    return nullptr;
  }
  // SDL picks a DirectColor visual where there is one, with a colormap that passes each
  // channel through as it is: the same pixels as TrueColor.
  const Visual* visual = attributes.visual;
  const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (attributes.depth != 24 || !direct || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
    return nullptr;
  }
  out->visual_ = attributes.visual;
  out->depth_ = attributes.depth;
  out->completionType_ = XShmGetEventBase(display) + ShmCompletion;
  out->gc_ = XCreateGC(display, window, 0, nullptr);
  out->kept_.reset(new uint32_t[kFramePixels]());  // black
  if (!out->MakeImage(w, h)) return nullptr;
  out->Send();
  return out;
}

X11ShmOutput::~X11ShmOutput() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_ != nullptr) {
    Released(kReleaseWaitMs);
    FreeImage();
  }
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

int X11ShmOutput::Put(const uint32_t* frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_ == nullptr || !Released(kReleaseWaitMs)) return 0;
  ScaleInto(frame, reinterpret_cast<uint8_t*>(image_->data), image_->bytes_per_line,
            image_->width, image_->height, at_);
  Send();
  return 1;
}

void X11ShmOutput::Show(int w, int h) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_ != nullptr && !Released(kReleaseWaitMs)) return;  // the server still reads it
  w = std::max(w, kFrameWidth);
  h = std::max(h, kFrameHeight);
  if (image_ == nullptr || image_->width != w || image_->height != h) {
    // The frame shown last (black before the first) is read back from the old image.
    if (image_ != nullptr) {
      ReadBack(reinterpret_cast<const uint8_t*>(image_->data), image_->bytes_per_line, at_,
               kept_.get());
    }
    FreeImage();
    if (!MakeImage(w, h)) return;
  }
  Send();
}

int X11ShmOutput::Released(int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Reads what has come without blocking; the completion event, or an error for the put
    // (a window destroyed meanwhile), carries the put's serial.
    XEventsQueued(display_, QueuedAfterReading);
    while (QLength(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == completionType_) pending_ = 0;
    }
    if (pending_ == 0 || LastKnownRequestProcessed(display_) >= pending_) {
      pending_ = 0;
      return 1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}

int X11ShmOutput::MakeImage(int w, int h) {
  w = std::max(w, kFrameWidth);
  h = std::max(h, kFrameHeight);
  image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                           &segment_, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image_ == nullptr) return 0;
  // The frame's pixels as they are: 32 bits, blue in the lowest byte.
  if (image_->bits_per_pixel != 32 || image_->byte_order != LSBFirst) {
    XDestroyImage(image_);
    image_ = nullptr;
    return 0;
  }
  segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * h,
                          IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image_);
    image_ = nullptr;
    return 0;
  }
  segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  segment_.readOnly = True;
  const bool mapped = segment_.shmaddr != reinterpret_cast<char*>(-1);
  const bool attached = mapped && Attach(display_, &segment_);
  // Marked for removal at once: it goes when the server and we have both let go of it.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (mapped) shmdt(segment_.shmaddr);
    XDestroyImage(image_);
    image_ = nullptr;
    return 0;
  }
  image_->data = segment_.shmaddr;
  at_ = PlaceFrame(w, h);
  ScaleInto(kept_.get(), reinterpret_cast<uint8_t*>(image_->data), image_->bytes_per_line, w, h, at_);
  return 1;
}

void X11ShmOutput::FreeImage() {
  if (image_ == nullptr) return;
  XShmDetach(display_, &segment_);
  XDestroyImage(image_);  // the shared image's own destroy: the segment stays ours to detach
  shmdt(segment_.shmaddr);
  image_ = nullptr;
  pending_ = 0;
}

void X11ShmOutput::Send() {
  pending_ = NextRequest(display_);
  XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(image_->width),
               static_cast<unsigned>(image_->height), True);
  XFlush(display_);
}

// FrameSurface: dispatch to the presenter chosen by `fullscreen`, or plain memory.
#include "framework/frame_surface.h"

// The trailing () zeroes the pixels, so a plain-memory frame starts black.
FrameSurface::FrameSurface() : memory_(new uint32_t[kFramePixels]()) {}

FrameSurface::~FrameSurface() {
  // Explicit resets free both presenters before memory_, which as the last member would otherwise
  // go first.
  fullscreenPresenter.reset();
  windowPresenter.reset();
}

void FrameSurface::SetPresenters(std::unique_ptr<FramePresenter> forWindow,
                                 std::unique_ptr<FramePresenter> forFullscreen) {
  windowPresenter = std::move(forWindow);
  fullscreenPresenter = std::move(forFullscreen);
}

int FrameSurface::Open(void* w) {
  window = w;
  // Opens only the presenter `fullscreen` selects now; the other stays unopened.
  FramePresenter* p = Active();
  return p ? p->Open(w) : 1;
}

uint32_t* FrameSurface::Pixels() {
  // Chosen anew on each call, so `fullscreen` must not change between BeginFrame and EndFrame.
  FramePresenter* p = Active();
  return p ? p->FrameMemory() : memory_.get();
}

int FrameSurface::BeginFrame() {
  FramePresenter* p = Active();
  return p ? p->BeginFrame() : 1;
}

int FrameSurface::EndFrame() {
  FramePresenter* p = Active();
  return p ? p->EndFrame() : 1;
}

int FrameSurface::Present(void* w) {
  FramePresenter* p = Active();
  return p ? p->Present(w) : 1;
}

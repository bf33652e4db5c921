// FrameSurface: the memory of the current frame and the presenter that shows it.
//
// Two presenters stand behind it, picked by `fullscreen` (0: the window presenter,
// 1: the fullscreen presenter). The platform layer installs them with SetPresenters
// before Open; a surface without presenters is a plain-memory frame for headless runs
// (tests, capture): Open succeeds, Pixels() is its own buffer, Present does nothing.
//
// Pixels() is valid between BeginFrame and EndFrame; fetch it anew every frame.
// All operations return 1 on success, 0 on failure.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/frame_format.h"

// What a presenter does for the surface. Implementations live in framework/platform.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  virtual int Open(void* window) = 0;
  virtual uint32_t* FrameMemory() = 0;  // the frame's 76 800 pixels for this frame
  virtual int BeginFrame() = 0;
  virtual int EndFrame() = 0;
  virtual int Present(void* window) = 0;
};

class FrameSurface {
 public:
  FrameSurface();
  ~FrameSurface();  // releases the fullscreen presenter first, then the window presenter
  FrameSurface(const FrameSurface&) = delete;
  FrameSurface& operator=(const FrameSurface&) = delete;

  // Takes ownership of the two presenters; either may be null.
  void SetPresenters(std::unique_ptr<FramePresenter> forWindow,
                     std::unique_ptr<FramePresenter> forFullscreen);

  int Open(void* window);
  uint32_t* Pixels();
  int BeginFrame();
  int EndFrame();
  int Present(void* window);

  std::unique_ptr<FramePresenter> windowPresenter;      // window mode
  std::unique_ptr<FramePresenter> fullscreenPresenter;  // fullscreen mode
  int fullscreen = 0;
  void* window = nullptr;

 private:
  FramePresenter* Active() const {
    return fullscreen ? fullscreenPresenter.get() : windowPresenter.get();
  }

  std::unique_ptr<uint32_t[]> memory_;  // plain-memory frame when no presenter is installed
};

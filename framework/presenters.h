// The two presenters behind FrameSurface on this platform (framework/platform):
// - the window presenter shows the frame in the 320 x 240 client area;
// - the fullscreen presenter switches the window to desktop fullscreen and shows the frame
//   scaled up with nearest-neighbour sampling, aspect kept, black bars; the cursor is hidden
//   while it is open. Its Open fails when fullscreen cannot be had.
// Both keep the frame in memory of their own that stays the same and keeps its content from
// frame to frame. Present hands a copy to the main thread (which uploads and shows it) and
// paces the caller to at most 60 frames a second; it never waits for the main thread.
// Open and destruction run on the main thread, the frame operations on the demo thread.
#pragma once

#include <memory>

#include "framework/frame_surface.h"

std::unique_ptr<FramePresenter> MakeWindowPresenter();
std::unique_ptr<FramePresenter> MakeFullscreenPresenter();

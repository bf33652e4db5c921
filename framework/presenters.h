// The two presenters behind FrameSurface on this platform (framework/platform):
// - the window presenter shows the frame in the window, which opens at the size the
//   application asks for and may be resized;
// - the fullscreen presenter switches the window to fullscreen; its Open fails when
//   fullscreen cannot be had.
// Both show the frame scaled by the largest whole factor that fits, nearest neighbour,
// centred on black; the cursor is hidden while fullscreen; Alt+Enter switches either one
// between window and fullscreen. Both keep the frame in memory of their own that stays the
// same and keeps its content from frame to frame. Present hands the frame to the main thread
// (which copies and shows it) and paces the caller to at most 60 frames a second; with
// vsync it also waits, at most two frame periods, until the main thread has shown it.
// The next BeginFrame may wait, as long, until the main thread has taken the frame.
// Open and destruction run on the main thread, the frame operations on the demo thread.
#pragma once

#include <memory>

#include "framework/frame_surface.h"

std::unique_ptr<FramePresenter> MakeWindowPresenter();
std::unique_ptr<FramePresenter> MakeFullscreenPresenter();

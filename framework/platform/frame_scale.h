// The frame in a bigger picture: scaled by the largest whole factor that fits (at least 1),
// nearest neighbour, centred on black. The window surface and the X11 shared image both
// show the frame this way, as the renderer's logical size with integer scaling does.
#pragma once

#include <cstdint>

// Where the frame goes in a `w` x `h` picture: its whole `scale` and its top left corner
// (negative when even scale 1 does not fit: the frame is then cut at the picture's edges).
struct FramePlacement {
  int scale = 1, left = 0, top = 0;
};
FramePlacement PlaceFrame(int w, int h);

// Writes `frame` into `to` (`w` x `h` pixels of XRGB, `pitch` bytes a row) at `at`, and makes
// the rest of `to` black. `at` must hold the frame whole (left, top >= 0).
void ScaleInto(const uint32_t* frame, uint8_t* to, int pitch, int w, int h, FramePlacement at);

// Reads the frame back out of a picture written by ScaleInto at `at` into `frame`
// (76 800 pixels): the top left pixel of each scaled one.
void ReadBack(const uint8_t* from, int pitch, FramePlacement at, uint32_t* frame);

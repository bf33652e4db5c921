// RotozoomScene (scene 7): the tiled picture turning and zooming with trails; runs from
// order 26 to order 28, row 62, fades to black and ends the demo.
//
// Order 26: the picture stands still and unturned, texel (128, 128) at the screen centre.
// Order 27: it turns ever faster (the turn speed grows by ticks * 0.000005 every frame, so it
// depends on the frame rate) and leaves trails. Order 28: it turns with ticks and shrinks
// (one more texel per pixel every frame, up to 255). Without a usable "data/imgdist.bmp"
// (missing, unreadable or not 256 x 256) a black texture is turned: the frame goes black.
#pragma once

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "scenes/scene.h"

class RotozoomScene final : public Scene {
 public:
  explicit RotozoomScene(FrameSurface& surface);  // loads the picture
  ~RotozoomScene();                               // releases it
  RotozoomScene(const RotozoomScene&) = delete;
  RotozoomScene& operator=(const RotozoomScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
  Bitmap picture;  // "data/imgdist.bmp", 256 x 256
  RowTable rows;

  uint8_t zoom = 1;     // texels per frame pixel
  uint8_t trail = 0;    // weight of the previous frame, out of 256
  float angle = 0.0f;   // half the picture's turn, radians
};

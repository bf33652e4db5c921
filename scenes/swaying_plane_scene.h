// SwayingPlaneScene (scene 1): swaying floor and ceiling with flickering corner pictures;
// runs from order 2 to order 5, row 56, and fades out to white.
//
// The view turns and rolls by 0.2 x `sway`, a triangle wave between -1 and 1 at 0.005 per
// tick that starts at 0 and rises first (1 after 200 ticks, period 800). A frame whose sway
// lies within +-0.01 draws and writes nothing and keeps `lastTicks`, so the next frame's
// step covers both. At orders 3, 4 and 5 (rows 0..32) one of a pair of corner pictures is
// added in every frame, picked by one random draw.
//
// A picture that is missing, unreadable or not of its size is left out: black stands in for
// a texture (the distance shade alone remains), a corner picture is not drawn (its random
// draw still happens).
#pragma once

#include <cstdint>

#include "blockgrid/block_grid.h"
#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "raster/raster_target.h"
#include "scenes/scene.h"

class SwayingPlaneScene final : public Scene {
 public:
  explicit SwayingPlaneScene(FrameSurface& surface);  // loads the pictures in slot order
  ~SwayingPlaneScene();                               // releases them
  SwayingPlaneScene(const SwayingPlaneScene&) = delete;
  SwayingPlaneScene& operator=(const SwayingPlaneScene&) = delete;

  // Draws the whole frame (or nothing, in the sway's dead zone); seconds is not used.
  // Returns 1.
  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  // Picture slots: the ceiling ("data/field1.bmp") and floor ("data/field2.bmp") textures,
  // 256 x 256, then the corner pictures, 100 x 90, a pair for each of orders 3, 4 and 5:
  // "data/pim1.bmp", "data/pim2.bmp", "data/ux1.bmp", "data/ux2.bmp", "data/wertal1.bmp",
  // "data/wertal2.bmp".
  enum Picture { kCeiling, kFloor, kFirstCorner, kPictureCount = kFirstCorner + 6 };
  Bitmap pictures[kPictureCount];
  BlockGrid floor;      // floor and ceiling
  RasterTarget corner;  // draws the corner pictures
  FrameSurface& display;
  int started = 0;
  uint32_t lastTicks = 0;  // ticks of the last frame that drew
  float sway = 0.0f;       // -1..1
  int swayDown = 0;        // 1 while sway decreases
};

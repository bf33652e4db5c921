// FaceBurstScene (scene 5): the face bursting outward in streaks; runs from order 17,
// row 56 to row 63 and fades out to white.
//
// The radial blur is centred and undimmed: each frame keeps the larger of the face and the
// zoom-blurred previous frame, so the streaks only grow. Without a usable "data/face.bmp"
// (missing, unreadable or not 320 x 240) the blur runs over black and the frame stays black.
#pragma once

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "scenes/radial_blur.h"
#include "scenes/scene.h"

class FaceBurstScene final : public Scene {
 public:
  explicit FaceBurstScene(FrameSurface& surface);  // loads the face, starts the blur on it
  ~FaceBurstScene();                               // releases the face
  FaceBurstScene(const FaceBurstScene&) = delete;
  FaceBurstScene& operator=(const FaceBurstScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
  Bitmap picture;  // "data/face.bmp", 320 x 240
  RadialBlur blur;
};

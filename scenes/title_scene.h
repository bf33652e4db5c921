// TitleScene (scene 2): the title picture under film grain and noise bursts; runs from
// order 5, row 56 to order 8.
//
// Every frame copies the title over the whole frame, adds the caption at (70, 200) and
// then grain (noise up to 100 on every pixel). Frames whose ticks / 10 rounds to a multiple
// of 8 (ticks 76..85, 156..165, ...) are bursts: the second caption and bright noise lines
// at a random level instead of the grain. Random draws, in order: one for the burst level
// (burst frames only), then the filter's.
//
// A picture that is missing, unreadable or not of its size (title 320 x 240, captions
// 240 x 37) is left out: black in place of the title, no caption; the noise and its random
// draws stay the same.
#pragma once

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "raster/raster_target.h"
#include "scenes/scene.h"

class TitleScene final : public Scene {
 public:
  explicit TitleScene(FrameSurface& surface);  // loads the three pictures in index order
  ~TitleScene();                               // releases them
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  // Picture slots: the title, "data/tessarin.bmp", 320 x 240; the caption of normal frames,
  // "data/title1.bmp", and of burst frames, "data/title2.bmp", 240 x 37 each.
  enum Picture { kTitle, kCaption, kBurstCaption, kPictureCount };
  Bitmap pictures[kPictureCount];
  RasterTarget overlay;  // draws the title, the caption and the noise
  FrameSurface& display;
};

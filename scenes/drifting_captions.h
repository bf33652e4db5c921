// DriftingCaptions: the two captions that drift over scenes 3 and 4, fade out, and reappear
// at a random place with a random picture. The scenes move and draw them, each its own way;
// this keeps where they are, which picture they show and how long they have left.
//
// A caption's life falls with the ticks since it last appeared: caption 0 from 256 by 4 a
// tick, caption 1 from 255 by 5 a tick (it starts 51 ticks in), all modulo 2^32. The scenes
// mix a caption in with the low 8 bits of its life, so caption 0 is invisible on its first
// frame; once the life is 0 or less the caption reappears. Placing a caption takes three
// random draws: x = draw % xRange + xOffset, then y likewise, then the picture slot
// firstPicture + draw % kPictures.
#pragma once

#include <cstdint>

#include "framework/bitmap.h"

class DriftingCaptions {
 public:
  static constexpr int kCount = 2;
  static constexpr int kPictures = 10;  // caption pictures to pick from, in consecutive slots

  DriftingCaptions(int xRange, int xOffset, int yRange, int yOffset, int firstPicture);

  // Loads the caption pictures ("data/tipo1.bmp" .. "data/tipo10.bmp") into their slots,
  // pictures[firstPicture] on.
  void LoadPictures(Bitmap* pictures) const;
  void Place(int i);
  void Reappear(int i, int ticks) {
    Place(i);
    spawnTicks[i] = ticks;
  }
  uint32_t Life(int i, uint32_t now) const {
    const uint32_t spawn = static_cast<uint32_t>(spawnTicks[i]);
    return i == 0 ? (spawn - now) * 4u + 256u : (spawn - now + 51u) * 5u;
  }

  int x[kCount] = {}, y[kCount] = {};  // top-left corner of each caption
  int picture[kCount];                 // picture slot of each caption
  int spawnTicks[kCount] = {};         // ticks at which each caption last appeared

 private:
  int xRange_, xOffset_, yRange_, yOffset_, firstPicture_;
};

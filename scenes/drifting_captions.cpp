// DriftingCaptions: placement by the process-wide generator.
#include "scenes/drifting_captions.h"

#include "framework/asset_catalogue.h"
#include "raster/random.h"

// Loads the caption pictures into consecutive slots and places captions at random. Both captions
// start on firstPicture, so picture holds a valid slot before Place runs.
DriftingCaptions::DriftingCaptions(int xRange, int xOffset, int yRange, int yOffset,
                                   int firstPicture)
    : picture{firstPicture, firstPicture},
      xRange_(xRange),
      xOffset_(xOffset),
      yRange_(yRange),
      yOffset_(yOffset),
      firstPicture_(firstPicture) {}

void DriftingCaptions::LoadPictures(Bitmap* pictures) const {
  for (int k = 0; k < kPictures; ++k) {
    LoadPicture(pictures[firstPicture_ + k], static_cast<AssetPicture>(kFirstTipoCaption + k));
  }
}

// The draws run as x, y, picture; reordering them changes which number each one gets.
void DriftingCaptions::Place(int i) {
  x[i] = DemoRand() % xRange_ + xOffset_;
  y[i] = DemoRand() % yRange_ + yOffset_;
  picture[i] = firstPicture_ + DemoRand() % kPictures;
}

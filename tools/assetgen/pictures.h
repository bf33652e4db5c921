// The demo's pictures, the generators that paint them. MakePictures paints every picture of
// the catalogue (framework/asset_catalogue.h), in its order, (same pixels on every run) from the given fonts; a
// picture whose painter returned the wrong size has no pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset_catalogue.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/font.h"

struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top
};

std::vector<Picture> MakePictures(const FontSet& fonts);

// Painters, one per picture family (pictures_*.cpp).
Canvas PaintTeamLogo(const FontSet& f);
Canvas PaintTitle(const FontSet& f);
Canvas PaintCaption(const FontSet& f, int variant);  // 1, 2: title1/title2; 3: title3
Canvas PaintCredits(const FontSet& f);               // prg
Canvas PaintTipo(const FontSet& f, int index);       // 1..10
Canvas PaintTextPage(const FontSet& f, int index);   // 1..5: txt, txt2, txt3, txt4, txt5
Canvas PaintField(int index);                        // 1, 2, 3
Canvas PaintSpaceFloor();
Canvas PaintSky();
Canvas PaintRotoTile();
Canvas PaintEnvironment(int variant);                // 1: sphere (chrome), 2: sphere2 (gold)
Canvas PaintFlare();
Canvas PaintFace(int variant);                       // 1, 2
Canvas PaintCorner(int pair, int frame);             // pair 0..2 (pim, ux, wertal), frame 0, 1

// Font: a TrueType font file rendered to coverage masks through stb_truetype.
// Load returns 1 on success, 0 when the file cannot be read or is not a font.
// Render lays out one line of text (UTF-8 not needed: bytes are code points) at a pixel
// height (ascent to descent), with extra `tracking` pixels between letters. The mask is as
// wide as the advances plus a margin of `pad` pixels on every side; its baseline is at
// pad + ascent.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int Load(const std::string& path);
  Mask Render(const std::string& text, float pixelHeight, float tracking = 0, int pad = 2) const;
  float Width(const std::string& text, float pixelHeight, float tracking = 0) const;

 private:
  std::vector<unsigned char> data_;
  struct Info;
  Info* info_;
};

// The fonts the pictures use, from the DejaVu family.
struct FontSet {
  Font sans, sansBold, condensedBold, serifBold, serifItalic, mono, monoBold;
  int Load(const std::string& folder);  // 1 when all loaded
};

// Trims a mask to the bounding box of its nonzero pixels plus `pad`.
Mask CropMask(const Mask& m, int pad);

// The painter of every picture of the catalogue (framework/asset_catalogue.h).
#include "tools/assetgen/pictures.h"

#include <functional>

namespace {

// Maps a catalogue name to its painter, and MakePictures runs it once per catalogue entry and
// keeps the pixels only if the canvas has the listed size. An unknown name falls through to a
// default Canvas, which then meets that same size check.
Canvas Paint(const std::string& n, const FontSet& f) {
  if (n == "team") return PaintTeamLogo(f);
  if (n == "tessarin") return PaintTitle(f);
  if (n == "title1") return PaintCaption(f, 1);
  if (n == "title2") return PaintCaption(f, 2);
  if (n == "title3") return PaintCaption(f, 3);
  if (n == "field1") return PaintField(1);
  if (n == "field2") return PaintField(2);
  if (n == "field3") return PaintField(3);
  if (n == "space") return PaintSpaceFloor();
  if (n == "sky") return PaintSky();
  if (n == "imgdist") return PaintRotoTile();
  if (n == "sphere") return PaintEnvironment(1);
  if (n == "sphere2") return PaintEnvironment(2);
  // The trailing digit becomes a zero-based frame: '1' gives 0, '2' gives 1.
  if (n == "pim1" || n == "pim2") return PaintCorner(0, n[3] - '1');
  if (n == "ux1" || n == "ux2") return PaintCorner(1, n[2] - '1');
  if (n == "wertal1" || n == "wertal2") return PaintCorner(2, n[6] - '1');
  if (n == "prg") return PaintCredits(f);
  if (n.rfind("tipo", 0) == 0) return PaintTipo(f, std::stoi(n.substr(4)));
  // Must come before the prefix test below, where std::stoi would throw on the empty rest of
  // "txt".
  if (n == "txt") return PaintTextPage(f, 1);
  if (n.rfind("txt", 0) == 0) return PaintTextPage(f, std::stoi(n.substr(3)));
  if (n == "flare") return PaintFlare();
  if (n == "face") return PaintFace(1);
  if (n == "face2") return PaintFace(2);
  return Canvas();
}

}  // namespace

std::vector<Picture> MakePictures(const FontSet& fonts) {
  std::vector<Picture> out;
  for (const PictureAsset& s : kPictureAssets) {
    Canvas c = Paint(s.name, fonts);
    Picture p;
    p.name = s.name;
    p.width = s.width;
    p.height = s.height;
    // A mismatch still adds the entry, so the output keeps the catalogue's order and length.
    if (c.width == s.width && c.height == s.height) p.pixels = c.ToPixels();  // else left empty: an error
    out.push_back(std::move(p));
  }
  return out;
}

// Writes the pictures, the models and the song; draws the contact sheet.
#include "tools/assetgen/asset_pack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "framework/asset_catalogue.h"
#include "framework/png_image.h"
#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/models.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/song.h"
#include "tools/assetgen/tds_writer.h"

// Builds the demo's picture, model and song files, plus a sheet for viewing the pictures together.
// Both public functions load the fonts first, because the pictures are painted with them, and take
// their pictures from MakePictures. Each stops at its first failure and returns 0. The pack then
// encodes and writes one file after another, while the sheet is composed in memory and saved once.
std::string FontFolder() { return ASSETGEN_FONT_DIR; }

namespace {

// Returns 0, the failure value of each function here, so a caller can report and leave in a single
// return statement.
int Fail(const std::string& what) {
  std::fprintf(stderr, "assetgen: %s\n", what.c_str());
  return 0;
}

int LoadFonts(FontSet& fonts) {
  if (!fonts.Load(FontFolder())) return Fail("cannot load the DejaVu fonts from " + FontFolder());
  return 1;
}

// Empty output from the encoder counts as a failure, so nothing is created at the path in that
// case.
int WriteModel(const std::string& path, const Model& model) {
  std::vector<uint8_t> bytes = Encode3ds(model);
  if (bytes.empty()) return Fail("model too large for 3DS: " + path);
  if (!WriteFileBytes(path, bytes)) return Fail("cannot write " + path);
  return 1;
}

}  // namespace

int WriteAssetPack(const std::string& outDir) {
  const std::string data = outDir + "/data", music = outDir + "/music";
  // The error code is not examined; a folder that could not be made shows up when the first write
  // into it fails.
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  std::filesystem::create_directories(music, ec);
  FontSet fonts;
  if (!LoadFonts(fonts)) return 0;
  for (const Picture& p : MakePictures(fonts)) {
    if (p.pixels.empty()) return Fail("picture painted at the wrong size: " + p.name);
    const std::string path = data + "/" + p.name + ".bmp";
    if (!WriteFileBytes(path, EncodeBmp(p.pixels.data(), p.width, p.height))) return Fail("cannot write " + path);
  }
  if (!WriteModel(outDir + "/" + ModelPath(kSculptureModel), MakeSculpture())) return 0;
  for (int k = 0; k < kMorphShapeCount; ++k) {
    // Relies on the morph models having consecutive enum values, in the same order as the shape
    // numbers.
    const AssetModel model = static_cast<AssetModel>(kFirstMorphModel + k);
    if (!WriteModel(outDir + "/" + ModelPath(model), MakeMorphShape(k))) return 0;
  }
  if (!WriteSong(music)) return Fail("cannot write " + music + "/music.xm");
  return 1;
}

int WriteContactSheet(const std::string& pngPath) {
  FontSet fonts;
  if (!LoadFonts(fonts)) return 0;
  std::vector<Picture> pictures = MakePictures(fonts);
  const int sheetWidth = 1360, gap = 12, label = 18;
  // Shelf layout: left to right, a new shelf when the next picture does not fit.
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = gap, y = gap, shelf = 0;
  for (const Picture& p : pictures) {
    // With 256-pixel pictures x runs 12, 280, 548, 816, 1084; the fifth ends exactly within 1360
    // and the sixth opens a new shelf.
    if (x + p.width + gap > sheetWidth) {
      x = gap;
      y += shelf + label + gap;
      shelf = 0;
    }
    places.push_back({x, y});
    x += p.width + gap;
    shelf = std::max(shelf, p.height);
  }
  // The last shelf is never closed by the loop, so its height and caption strip are added here.
  const int sheetHeight = y + shelf + label + gap;
  Canvas sheet(sheetWidth, sheetHeight);
  for (Rgb& px : sheet.px) px = Hex(0x3a3a40);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const Place& at = places[i];
    for (int py = -1; py <= p.height; ++py)
      for (int px = -1; px <= p.width; ++px) {
        // The loops run one pixel past each side to draw a frame. Testing the border first keeps
        // those positions from indexing the pixels; a picture without pixels becomes a plain grey
        // block.
        bool border = py < 0 || px < 0 || py == p.height || px == p.width;
        uint32_t v = border || p.pixels.empty() ? 0x808088u : p.pixels[size_t(py) * size_t(p.width) + size_t(px)];
        sheet.At(at.x + px, at.y + py) = Hex(v);
      }
    std::string caption = p.name + "  " + std::to_string(p.width) + "x" + std::to_string(p.height);
    Mask m = fonts.sans.Render(caption, 12);
    for (int my = 0; my < m.height; ++my)
      for (int mx = 0; mx < m.width; ++mx) sheet.Over(at.x + mx, at.y + p.height + 2 + my, Hex(0xf0f0f0), m.At(mx, my));
  }
  std::vector<uint32_t> pixels = sheet.ToPixels();
  return WritePng(pngPath.c_str(), pixels.data(), sheetWidth, sheetHeight);
}

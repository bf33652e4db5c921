// The asset pack: every picture the scenes read from data/, with the size they read it at,
// the models and the song. This list is the only one: tools/assetgen writes exactly these
// files, its CMake rule reads its outputs from the lines of kPictureAssets and kModelAssets
// below (keep one entry to a line, in this form), the tests check the generated pack
// against it, and the scenes load their pictures by AssetPicture.
//
// LoadPicture and LoadPictureOrBlack are Bitmap::LoadSized and Bitmap::LoadSizedOrBlack of
// "data/<name>.bmp" at the catalogue's size.
#pragma once

#include <string>

#include "framework/bitmap.h"

enum AssetPicture {
  kTeamPicture,
  kTitlePicture,
  kTitleCaption1,
  kTitleCaption2,
  kTitleCaption3,
  kField1Texture,
  kField2Texture,
  kField3Texture,
  kSpaceTexture,
  kSkyTexture,
  kRotozoomTexture,
  kSphereTexture,
  kSphere2Texture,
  kCornerPim1,
  kCornerPim2,
  kCornerUx1,
  kCornerUx2,
  kCornerWertal1,
  kCornerWertal2,
  kCreditsPicture,
  kFirstTipoCaption,  // tipo1 .. tipo10, in order
  kTextPage1 = kFirstTipoCaption + 10,
  kTextPage2,
  kTextPage3,
  kTextPage4,
  kTextPage5,
  kFlarePicture,
  kFacePicture,
  kFace2Picture,
  kAssetPictureCount,
};

struct PictureAsset {
  const char* name;   // data/<name>.bmp
  int width, height;  // the size the scenes read it at
};

inline constexpr PictureAsset kPictureAssets[kAssetPictureCount] = {
    {"team", 320, 240},
    {"tessarin", 320, 240},
    {"title1", 240, 37},
    {"title2", 240, 37},
    {"title3", 240, 37},
    {"field1", 256, 256},
    {"field2", 256, 256},
    {"field3", 256, 256},
    {"space", 256, 256},
    {"sky", 256, 256},
    {"imgdist", 256, 256},
    {"sphere", 256, 256},
    {"sphere2", 256, 256},
    {"pim1", 100, 90},
    {"pim2", 100, 90},
    {"ux1", 100, 90},
    {"ux2", 100, 90},
    {"wertal1", 100, 90},
    {"wertal2", 100, 90},
    {"prg", 120, 240},
    {"tipo1", 80, 40},
    {"tipo2", 80, 40},
    {"tipo3", 80, 40},
    {"tipo4", 80, 40},
    {"tipo5", 80, 40},
    {"tipo6", 80, 40},
    {"tipo7", 80, 40},
    {"tipo8", 80, 40},
    {"tipo9", 80, 40},
    {"tipo10", 80, 40},
    {"txt", 300, 220},
    {"txt2", 300, 220},
    {"txt3", 160, 220},
    {"txt4", 300, 220},
    {"txt5", 300, 220},
    {"flare", 64, 64},
    {"face", 320, 240},
    {"face2", 320, 240},
};

// An array sized by the enum zero-fills what its lines leave out, so a picture added to the
// enum without its line would compile and load "data/(null).bmp": every entry must be there.
constexpr bool EveryPictureListed() {
  for (const PictureAsset& asset : kPictureAssets) {
    if (asset.name == nullptr || asset.width <= 0 || asset.height <= 0) return false;
  }
  return true;
}
static_assert(EveryPictureListed(), "one kPictureAssets line per AssetPicture");

// data/<name>.3ds: the flying sculpture of scene 3, then the four morph shapes of scene 4.
enum AssetModel { kSculptureModel, kFirstMorphModel, kAssetModelCount = kFirstMorphModel + 4 };
inline constexpr const char* kModelAssets[kAssetModelCount] = {
    "data",
    "m1",
    "m2",
    "m3",
    "m4",
};

static_assert(kModelAssets[kAssetModelCount - 1] != nullptr, "one kModelAssets line per model");

inline constexpr const char* kSongAsset = "music/music.xm";

std::string PicturePath(AssetPicture picture);  // "data/<name>.bmp"
std::string ModelPath(AssetModel model);        // "data/<name>.3ds"
int LoadPicture(Bitmap& bitmap, AssetPicture picture);
int LoadPictureOrBlack(Bitmap& bitmap, AssetPicture picture);

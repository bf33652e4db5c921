// The asset catalogue's paths and picture loading.
#include "framework/asset_catalogue.h"

std::string PicturePath(AssetPicture picture) {
  // The enum value is the table index, so AssetPicture and kPictureAssets must keep the same
  // order: kTitlePicture is 1 and gives "data/tessarin.bmp".
  return std::string("data/") + kPictureAssets[picture].name + ".bmp";
}

std::string ModelPath(AssetModel model) {
  return std::string("data/") + kModelAssets[model] + ".3ds";
}

int LoadPicture(Bitmap& bitmap, AssetPicture picture) {
  const PictureAsset& asset = kPictureAssets[picture];
  // The temporary path string lives until the whole call ends, so its c_str() stays valid
  // throughout.
  return bitmap.LoadSized(PicturePath(picture).c_str(), asset.width, asset.height);
}

int LoadPictureOrBlack(Bitmap& bitmap, AssetPicture picture) {
  const PictureAsset& asset = kPictureAssets[picture];
  return bitmap.LoadSizedOrBlack(PicturePath(picture).c_str(), asset.width, asset.height);
}

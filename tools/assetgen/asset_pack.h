// WriteAssetPack: writes the whole asset pack under `outDir`: data/<name>.bmp for every
// picture, data/data.3ds and data/m1.3ds..m4.3ds, and music/music.xm (the files of
// framework/asset_catalogue.h). Creates the folders. Returns 1 on success, 0 on the first
// failure (a font missing, a picture or model that cannot be encoded, a file that cannot be
// written), with a message on stderr.
//
// WriteContactSheet: one PNG showing every picture at its size with its name underneath, on
// a grey ground so that black (transparent in the demo) stays visible. Returns 1 or 0.
#pragma once

#include <string>

int WriteAssetPack(const std::string& outDir);
int WriteContactSheet(const std::string& pngPath);

// Folder holding the DejaVu fonts (set at build time).
std::string FontFolder();

// The program icon: decodes the built-in XPM and hands it to the window.
#include "framework/platform/window_icon.h"

#include <cstdio>
#include <cstring>

#include "resources/tessarin_icon.xpm"

int DecodeXpm(const char* const* xpm, int lines, std::vector<uint32_t>& pixels, int& width,
              int& height) {
  if (lines < 1) return 0;
  int w = 0, h = 0, colours = 0, perPixel = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &perPixel) != 4) return 0;
  // A colour's key is one byte, so the table has 256 entries and no more colours than that are
  // accepted.
  if (w <= 0 || h <= 0 || colours <= 0 || colours > 256 || perPixel != 1) return 0;
  // One header line, then the colours, then the rows: an image 16 high with 2 colours needs 19
  // lines. Checked before `xpm` is indexed further.
  if (lines < 1 + colours + h) return 0;

  uint32_t table[256] = {};
  for (int i = 0; i < colours; ++i) {
    const char* entry = xpm[1 + i];
    if (std::strlen(entry) < 5) return 0;
    const unsigned char key = static_cast<unsigned char>(entry[0]);
    // The search starts past the key, which may itself be a space or a `c`.
    const char* value = std::strstr(entry + 1, " c ");
    if (value == nullptr) return 0;
    value += 3;
    unsigned int rgb = 0;
    if (std::strncmp(value, "None", 4) == 0) {
      table[key] = 0;
    } else if (std::sscanf(value, "#%6x", &rgb) == 1) {
      table[key] = 0xFF000000u | rgb;
    } else {
      return 0;
    }
  }
  pixels.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const char* row = xpm[1 + colours + y];
    // On this failure `pixels` has already been resized, but `width` and `height` are untouched.
    if (static_cast<int>(std::strlen(row)) < w) return 0;
    for (int x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y) * w + x] = table[static_cast<unsigned char>(row[x])];
    }
  }
  width = w;
  height = h;
  return 1;
}

void SetWindowIcon(SDL_Window* window) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  const int lines = static_cast<int>(sizeof(tessarin_icon_xpm) / sizeof(tessarin_icon_xpm[0]));
  if (!DecodeXpm(tessarin_icon_xpm, lines, pixels, width, height)) return;
  // The surface borrows the memory of `pixels`, which therefore has to outlive it; SDL keeps its
  // own copy of the icon, so both can go on return.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

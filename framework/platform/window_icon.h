// The program icon (resources/tessarin_icon.xpm, compiled in) on the main window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// Decodes an XPM image of one character per pixel into 0xAARRGGBB pixels ("None" is
// transparent). Returns 0 when the image is malformed; `width` and `height` are set on 1.
int DecodeXpm(const char* const* xpm, int lines, std::vector<uint32_t>& pixels, int& width,
              int& height);

void SetWindowIcon(SDL_Window* window);

// Song positions as text.
#include "demo/music_position.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A whole decimal number 0..255; no sign, no spaces, no trailing characters.
bool ParseOrderOrRow(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;  // leading zeros allowed
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > 255) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int ParseMusicPos(const std::string& text, MusicPos& pos) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return 0;
  MusicPos p;
  if (!ParseOrderOrRow(text.substr(0, colon), p.order)) return 0;
  if (!ParseOrderOrRow(text.substr(colon + 1), p.row)) return 0;
  pos = p;
  return 1;
}

std::string FormatMusicPos(MusicPos pos) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", pos.order, pos.row);
  return text;
}

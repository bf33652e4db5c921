// The allow-list: stretches of the demo whose flashing its own timeline asks for, one to a
// line, "O:R O:R regions reason". The first position is the stretch's first row, the second
// the row it ends before; regions is "all" or a comma-separated list of region names. '#'
// starts a comment. Transitions ending inside an allowed stretch are left out of the check.
#pragma once

#include <string>
#include <vector>

#include "demo/music_position.h"
#include "tools/flashcheck/flash_count.h"

struct AllowEntry {
  MusicPos from, to;
  bool regions[kFlashRegions] = {};
  std::string reason;
  int line = 0;
};

// Returns 1, or 0 with `error` naming the line and what is wrong with it.
int ParseAllowList(const std::string& text, std::vector<AllowEntry>& entries, std::string& error);

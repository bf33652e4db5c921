// song: composes the demo's music and writes it as an XM module.
//
// 30 positions of one 64-row pattern each, 22 channels, speed 6 at 128 BPM (0.117 s a row)
// with a few slower rows where a scene's fade needs them; 3 min 46 s in all. The demo plays
// positions 0-28 and ends at 28 row 62; position 29 is a tail that lets the last chord ring.
// The sections follow the demo's scene changes; instruments come from synth.h. The same
// bytes are written on every run.
#pragma once

#include <string>

#include "tools/assetgen/xm_writer.h"

// The song as a module in memory.
XmModule ComposeSong();

// Writes musicDir + "/music.xm" (the folder must exist); 1 on success, 0 on failure.
int WriteSong(const std::string& musicDir);

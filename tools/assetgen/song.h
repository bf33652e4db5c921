// song: composes the demo's music and writes it as an XM module.
//
// 29 positions of one 64-row pattern each, 14 channels, speed 6 at 128 BPM (0.117 s a row,
// 3 min 37 s in all). The sections follow the demo's scene changes; instruments come from
// synth.h. The same bytes are written on every run.
#pragma once

#include <string>

#include "tools/assetgen/xm_writer.h"

// The song as a module in memory.
XmModule ComposeSong();

// Writes musicDir + "/music.xm" (the folder must exist); 1 on success, 0 on failure.
int WriteSong(const std::string& musicDir);

// RunCapture: one capture from parsed options to finished files.
//
// The working directory must hold music/ and data/; every path in `options` should be
// absolute or relative to it. Every output is checked before the song is rendered: its
// folder must exist, and only a regular file is ever replaced. Outputs are written under
// unique temporary names beside them (name.partial-XXXXXX) and renamed when complete, so
// an interrupted or failed capture never leaves a file that looks finished, and two
// captures never share one; what is removed is said. Messages go to stderr.
// Returns the process exit code: 0 done, 1 failed, 2 a bad position or output path, 3 the
// song ended before the demo did (the output is complete up to the song's end), 130
// interrupted.
#pragma once

#include "tools/capture/capture_options.h"
#include "tools/capture/media_writers.h"

int RunCapture(const CaptureOptions& options);

// What ffmpeg is asked to make of an MP4 capture with these options.
EncodeSettings EncodeSettingsFor(const CaptureOptions& options);

// Set from a signal handler: the capture stops after the current frame and cleans up.
void RequestCaptureStop();

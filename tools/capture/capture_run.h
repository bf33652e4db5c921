// RunCapture: one capture from parsed options to finished files.
//
// The working directory must hold music/ and data/; every path in `options` should be
// absolute or relative to it. Outputs are written under temporary names ending in
// ".partial" and renamed when complete, so an interrupted or failed capture never leaves
// a file that looks finished (and removes what it wrote). Messages go to stderr.
// Returns the process exit code: 0 done, 1 failed, 3 the song ended before the demo did (the
// output is complete up to the song's end), 130 interrupted.
#pragma once

#include "tools/capture/capture_options.h"

int RunCapture(const CaptureOptions& options);

// Set from a signal handler: the capture stops after the current frame and cleans up.
void RequestCaptureStop();

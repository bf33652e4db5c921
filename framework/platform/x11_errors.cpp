// KeepX11ErrorsNonFatal: an Xlib error handler that lets the program go on.
#include "framework/platform/x11_errors.h"

#include <X11/Xlib.h>

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void KeepX11ErrorsNonFatal() { XSetErrorHandler(IgnoreError); }

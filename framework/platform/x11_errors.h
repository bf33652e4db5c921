// KeepX11ErrorsNonFatal: installs an Xlib error handler that ignores protocol errors instead
// of ending the process, as Xlib's default handler does. Such errors come from requests on a
// window that another client destroyed meanwhile (the window's end is then seen as a close).
// Call it before SDL starts its video, so that SDL's own handler, which restores the screen
// mode on the first error, hands on to this one. Harmless without an X server.
#pragma once

void KeepX11ErrorsNonFatal();

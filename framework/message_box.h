// Message boxes of the framework: caption "Error", one OK button, modal on the owner window
// when one is given. The text is written to standard error as well, so it is seen also when
// no display is there. Implemented in framework/platform.
#pragma once

// Shows `text` with no icon, owned by `ownerWindow` (an SDL_Window*, may be null); blocks
// until it is closed. Returns 1.
int ShowOwnedMessage(void* ownerWindow, const char* text);

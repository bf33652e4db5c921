// Message boxes through SDL, mirrored on standard error (there may be no display).
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/application.h"
#include "framework/message_box.h"

namespace {

int ShowError(void* owner, const char* text, Uint32 flags) {
  std::fprintf(stderr, "Error: %s\n", text);
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(flags, "Error", text, static_cast<SDL_Window*>(owner));
  return 1;
}

}  // namespace

int ShowOwnedMessage(void* ownerWindow, const char* text) {
  return ShowError(ownerWindow, text, 0);
}

int Application::ShowErrorText(const char* text) {
  return ShowError(nullptr, text, SDL_MESSAGEBOX_INFORMATION);
}

int Application::ShowLastError() {
  // The last error of this thread: SDL's when it has one, else the C library's.
  const char* text = SDL_GetError();
  if (text == nullptr || text[0] == '\0') text = std::strerror(errno);
  return ShowErrorText(text);
}

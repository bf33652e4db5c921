// Links libX11 (its address kept in a volatile, so neither compiler nor linker can drop the
// library): a program the toolkit check must refuse.
#include <X11/Xlib.h>

int main() {
  Display* (*volatile open)(const char*) = XOpenDisplay;
  return open == nullptr;
}

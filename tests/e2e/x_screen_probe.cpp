// x_screen_probe: where the picture is on an X screen, for the end-to-end test.
//   x_screen_probe [X Y W H]
// Reads the root window (or the given rectangle of it) and prints "x y w h" of the smallest
// rectangle holding every pixel brighter than near-black, in root coordinates, or "none".
// Exits 1 when the display or the image cannot be had.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "x_screen_probe: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  int x0 = 0, y0 = 0, w = attributes.width, h = attributes.height;
  if (argc == 5) {
    x0 = atoi(argv[1]);
    y0 = atoi(argv[2]);
    w = atoi(argv[3]);
    h = atoi(argv[4]);
  }
  XImage* image = XGetImage(display, root, x0, y0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) {
    fprintf(stderr, "x_screen_probe: cannot read %dx%d at %d,%d\n", w, h, x0, y0);
    XCloseDisplay(display);
    return 1;
  }
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const unsigned long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 16 || g > 16 || b > 16) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
  }
  if (right < 0) {
    printf("none\n");
  } else {
    printf("%d %d %d %d\n", x0 + left, y0 + top, right - left + 1, bottom - top + 1);
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}

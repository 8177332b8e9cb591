/* For the window tests: waits until a window shows a picture, pixel for pixel, looking
 * every 2 ms (far quicker than a screenshot tool), so a test can act within a short pause.
 *   await_picture WINDOW-ID PICTURE.rgb WIDTH HEIGHT SECONDS
 * PICTURE.rgb holds WIDTH x HEIGHT pixels of 3 bytes (red, green, blue), row by row; they
 * are compared with the window's top-left corner. Exit status 0 once the picture was seen,
 * 1 when SECONDS went by first, 2 on a usage or X error. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int IgnoreErrors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0; /* the window may not be viewable yet: that is a frame not seen */
}

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

static int Shows(Display* display, Window window, const unsigned char* picture, int width,
                 int height) {
  XImage* image =
      XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  int same = 1;
  int red = Shift(image->red_mask), green = Shift(image->green_mask),
      blue = Shift(image->blue_mask);
  for (int y = 0; y < height && same; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      const unsigned char* want = picture + ((size_t)y * (size_t)width + (size_t)x) * 3;
      if (((pixel & image->red_mask) >> red) != want[0] ||
          ((pixel & image->green_mask) >> green) != want[1] ||
          ((pixel & image->blue_mask) >> blue) != want[2]) {
        same = 0;
        break;
      }
    }
  }
  XDestroyImage(image);
  return same;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: await_picture WINDOW-ID PICTURE.rgb WIDTH HEIGHT SECONDS\n");
    return 2;
  }
  Window window = (Window)strtoul(argv[1], NULL, 0);
  int width = atoi(argv[3]), height = atoi(argv[4]);
  double seconds = atof(argv[5]);
  size_t size = (size_t)width * (size_t)height * 3;
  unsigned char* picture = malloc(size);
  FILE* file = fopen(argv[2], "rb");
  if (picture == NULL || file == NULL || fread(picture, 1, size, file) != size) {
    fprintf(stderr, "await_picture: cannot read %s\n", argv[2]);
    return 2;
  }
  fclose(file);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "await_picture: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  double start = Now();
  while (Now() - start < seconds) {
    if (Shows(display, window, picture, width, height)) {
      printf("seen after %.0f ms\n", (Now() - start) * 1000);
      XCloseDisplay(display);
      return 0;
    }
    struct timespec pause = {0, 2000000}; /* 2 ms between looks */
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(display);
  return 1;
}

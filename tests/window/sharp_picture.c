/* For the window tests: is a screenshot the sharp picture of a canvas?
 *   sharp_picture SCREEN.rgb WIDTH HEIGHT CANVAS.rgb CANVAS-WIDTH CANVAS-HEIGHT
 * Both are raw 8-bit RGB. Each canvas pixel is the rectangle of the screen that its share
 * of the width and height gives. A screen pixel lying wholly inside one canvas pixel must
 * be that pixel's colour exactly (so each canvas pixel shows as a block of whole pixels of
 * its own colour); only the pixels that the edge between two canvas pixels crosses (one
 * row or column at each edge) may mix the colours of the canvas pixels they touch, each
 * channel within theirs. Exit status 0 when it holds, 1 (and the first fault) when not,
 * 2 on a usage error. */
#include <stdio.h>
#include <stdlib.h>

static unsigned char* Read(const char* path, long width, long height) {
  size_t size = (size_t)width * (size_t)height * 3;
  unsigned char* pixels = malloc(size);
  FILE* file = fopen(path, "rb");
  if (pixels == NULL || file == NULL || fread(pixels, 1, size, file) != size) {
    fprintf(stderr, "sharp_picture: cannot read %s\n", path);
    exit(2);
  }
  fclose(file);
  return pixels;
}

/* The canvas pixels (first to last) that screen pixel x of screen pixels over canvas ones touches. */
static void Touched(long x, long screen, long canvas, long* first, long* last) {
  *first = x * canvas / screen;
  *last = ((x + 1) * canvas - 1) / screen;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr,
            "usage: sharp_picture SCREEN.rgb WIDTH HEIGHT CANVAS.rgb CANVAS-WIDTH CANVAS-HEIGHT\n");
    return 2;
  }
  long sw = atol(argv[2]), sh = atol(argv[3]), cw = atol(argv[5]), ch = atol(argv[6]);
  if (sw < cw || sh < ch || cw <= 0 || ch <= 0) return 2;
  unsigned char* screen = Read(argv[1], sw, sh);
  unsigned char* canvas = Read(argv[4], cw, ch);
  long exact = 0, mixed = 0;
  for (long y = 0; y < sh; ++y) {
    long top, bottom;
    Touched(y, sh, ch, &top, &bottom);
    for (long x = 0; x < sw; ++x) {
      long left, right;
      Touched(x, sw, cw, &left, &right);
      const unsigned char* got = screen + (y * sw + x) * 3;
      for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (long v = top; v <= bottom; ++v)
          for (long u = left; u <= right; ++u) {
            int value = canvas[(v * cw + u) * 3 + c];
            if (value < low) low = value;
            if (value > high) high = value;
          }
        if (got[c] < low || got[c] > high) {
          if (low == high)
            printf("screen pixel %ld,%ld lies in canvas pixel %ld,%ld but is not its colour\n", x,
                   y, left, top);
          else
            printf("screen pixel %ld,%ld is not a mix of canvas pixels %ld..%ld,%ld..%ld\n", x, y,
                   left, right, top, bottom);
          return 1;
        }
      }
      if (left == right && top == bottom)
        ++exact;
      else
        ++mixed;
    }
  }
  printf("%ld pixels of one canvas pixel each, %ld on edges\n", exact, mixed);
  return 0;
}

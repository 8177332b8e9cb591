// Writes the runner's shots: 8-bit palette PNGs, one palette entry per colour number.
#include "platform/headless/shot_png.h"

#include <png.h>

#include <cstring>

#include "platform/palette.h"

bool WriteShot(const char* path, const uint8_t* pixels, int width, int height) {
  uint8_t colourMap[16 * 3];
  for (size_t i = 0; i < 16; ++i) {
    colourMap[i * 3] = static_cast<uint8_t>(kPaletteRgb[i] >> 16);
    colourMap[i * 3 + 1] = static_cast<uint8_t>(kPaletteRgb[i] >> 8);
    colourMap[i * 3 + 2] = static_cast<uint8_t>(kPaletteRgb[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  image.flags = PNG_IMAGE_FLAG_FAST;
  bool ok = png_image_write_to_file(&image, path, 0, pixels, width, colourMap) != 0;
  png_image_free(&image);
  return ok;
}

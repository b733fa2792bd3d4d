// Real, decodable picture files for sample backups: JPEG (libjpeg-turbo) and
// PNG (zlib), with a pattern that differs by seed so copies are distinguishable.
#ifndef SAMPLE_IMAGES_H
#define SAMPLE_IMAGES_H

#include <cstdint>
#include <string>

namespace sample {

// A baseline JPEG of the given size; "" when encoding failed.
std::string MakeJpeg(int width, int height, uint32_t seed, int quality = 85);

// An 8-bit RGB PNG of the given size.
std::string MakePng(int width, int height, uint32_t seed);

}  // namespace sample

#endif

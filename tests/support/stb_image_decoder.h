// stb_image's PNG decoder for tests that read back what was written. The implementation is
// compiled once, in the test_support library (stb_image_decoder.cpp); this header declares
// stbi_load and stbi_image_free.
#pragma once

#include <stb_image.h>

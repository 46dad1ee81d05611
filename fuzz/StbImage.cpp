// The picture decoder's own code, for the image target only: built here with the sanitizers and
// coverage, where the copy in Debian's shared library is not, so that a fault inside it is seen
// and the fuzzer can find its way through the formats. The game links the library as it is.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

/* stb_image built into the image benchmark with the project's compiler flags, so that the
   comparison is between the decoders and not between two builds (the system's library is
   built with flags of its own). */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

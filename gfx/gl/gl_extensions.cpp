#include "gfx/gl/gl_extensions.h"

GlExtensions glExtensions;

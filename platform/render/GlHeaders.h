#pragma once

// The one place that picks the GL headers, so a GL ES build only changes this file. Core 3.3
// entry points come straight from libGL with their prototypes.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

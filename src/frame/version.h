#ifndef QK_FRAME_VERSION_H
#define QK_FRAME_VERSION_H

// The library's version string; the build reads its numbers for the shared
// library's VERSION and the package files.
#define QK_VERSION_STRING "4.0.20091120"

#endif

#ifndef QK_TESTS_IMAGE_HANDLE_H
#define QK_TESTS_IMAGE_HANDLE_H

// An owning handle for library images in tests.

#include <memory>

#include "qktoolbox.h"

struct ImageDeleter {
    void operator()(_qk_image* image) const { QKImageFree(image); }
};
using ImagePtr = std::unique_ptr<_qk_image, ImageDeleter>;

#endif

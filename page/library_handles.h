#ifndef QKPAGE_LIBRARY_HANDLES_H
#define QKPAGE_LIBRARY_HANDLES_H

// Owning handles that give each library object back through its own free function.
// Internal to the page analysis.

#include <memory>

#include "qktoolbox.h"

namespace qkpage {

template <typename T, auto Free>
struct LibraryDeleter {
    void operator()(T* object) const { Free(object); }
};
using ImageHandle = std::unique_ptr<_qk_image, LibraryDeleter<_qk_image, QKImageFree>>;
using CCLineHandle = std::unique_ptr<_qk_cc_line, LibraryDeleter<_qk_cc_line, QKCCLineFree>>;
using ArrayHandle = std::unique_ptr<_qk_array, LibraryDeleter<_qk_array, QKArrayDestroy>>;
using PeakArrayHandle =
    std::unique_ptr<_qk_peak_array, LibraryDeleter<_qk_peak_array, QKPeakArrayFree>>;

}  // namespace qkpage

#endif

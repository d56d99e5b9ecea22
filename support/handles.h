#ifndef QK_SUPPORT_HANDLES_H
#define QK_SUPPORT_HANDLES_H

// Owning handles for the library's objects: each releases its object with the object's
// own free function, so that every early return and every failed check gives back what
// was made. A null handle releases nothing.

#include <memory>

#include "qktoolbox.h"

template <typename T, auto Free>
struct QkDeleter {
    void operator()(T* object) const { Free(object); }
};

// The owner of a T released by Free, for kinds that have no name below.
template <typename T, auto Free>
using QkHandle = std::unique_ptr<T, QkDeleter<T, Free>>;

using ImagePtr = QkHandle<_qk_image, QKImageFree>;
using RegionPtr = QkHandle<_qk_run_region, QKRunRegionFree>;
using CCPtr = QkHandle<_qk_cc, QKCCFree>;
using CCLinePtr = QkHandle<_qk_cc_line, QKCCLineFree>;
using OptionPtr = QkHandle<_qk_getcc_option, QKGetCCOptionFree>;
using PeakPtr = QkHandle<_qk_peak, QKPeakFree>;
using PeakArrayPtr = QkHandle<_qk_peak_array, QKPeakArrayFree>;
using DictPtr = QkHandle<_qk_dict, QKDictionaryFree>;
using FilePtr = QkHandle<_qk_file, QKFileDestroy>;
using ArrayPtr = QkHandle<_qk_array, QKArrayDestroy>;
using ListPtr = QkHandle<_qk_list, QKListDestroy>;
using SetPtr = QkHandle<_qk_set, QKSetDestroy>;
using StackPtr = QkHandle<_qk_stack, QKStackDestroy>;
using QueuePtr = QkHandle<_qk_queue, QKQueueDestroy>;
using TreePtr = QkHandle<_qk_tree, QKTreeDestroy>;
using BagPtr = QkHandle<_qk_bag, QKBagFree>;

#endif

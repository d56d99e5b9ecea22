#ifndef QK_TESTS_HANDLES_H
#define QK_TESTS_HANDLES_H

// Owning handles for the library's objects in tests: each releases its object with
// the object's own free function.

#include <memory>

#include "qktoolbox.h"

template <typename T, auto Free>
struct QkDeleter {
    void operator()(T* object) const { Free(object); }
};

using ImagePtr = std::unique_ptr<_qk_image, QkDeleter<_qk_image, QKImageFree>>;
using RegionPtr = std::unique_ptr<_qk_run_region, QkDeleter<_qk_run_region, QKRunRegionFree>>;
using CCPtr = std::unique_ptr<_qk_cc, QkDeleter<_qk_cc, QKCCFree>>;
using CCLinePtr = std::unique_ptr<_qk_cc_line, QkDeleter<_qk_cc_line, QKCCLineFree>>;
using OptionPtr = std::unique_ptr<_qk_getcc_option, QkDeleter<_qk_getcc_option, QKGetCCOptionFree>>;
using PeakPtr = std::unique_ptr<_qk_peak, QkDeleter<_qk_peak, QKPeakFree>>;
using PeakArrayPtr = std::unique_ptr<_qk_peak_array, QkDeleter<_qk_peak_array, QKPeakArrayFree>>;
using DictPtr = std::unique_ptr<_qk_dict, QkDeleter<_qk_dict, QKDictionaryFree>>;
using FilePtr = std::unique_ptr<_qk_file, QkDeleter<_qk_file, QKFileDestroy>>;
using ArrayPtr = std::unique_ptr<_qk_array, QkDeleter<_qk_array, QKArrayDestroy>>;
using ListPtr = std::unique_ptr<_qk_list, QkDeleter<_qk_list, QKListDestroy>>;
using SetPtr = std::unique_ptr<_qk_set, QkDeleter<_qk_set, QKSetDestroy>>;
using StackPtr = std::unique_ptr<_qk_stack, QkDeleter<_qk_stack, QKStackDestroy>>;
using QueuePtr = std::unique_ptr<_qk_queue, QkDeleter<_qk_queue, QKQueueDestroy>>;
using TreePtr = std::unique_ptr<_qk_tree, QkDeleter<_qk_tree, QKTreeDestroy>>;
using BagPtr = std::unique_ptr<_qk_bag, QkDeleter<_qk_bag, QKBagFree>>;

#endif

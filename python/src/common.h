#ifndef QK_PYTHON_COMMON_H
#define QK_PYTHON_COMMON_H

// Types shared by the binding files: the owners of library objects, the record
// layouts handed to numpy, and argument checks that raise Python exceptions.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <qktoolbox.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handles.h"

namespace qkpy {

namespace py = pybind11;

// A library object owned by one Python object and released with it (the support
// layer's owning handle). The library gives null only when memory runs out, so a null
// object is MemoryError.
template <typename T, auto Release>
class Owned {
  public:
    explicit Owned(T* object) : object_(object) {
        if (!object_) throw std::bad_alloc();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return object_.get(); }

  private:
    QkHandle<T, Release> object_;
};

// A binary library image.
using Image = Owned<_qk_image, QKImageFree>;

// The image argument of a function: an Image of the module, used as it is, or an array
// or PIL image converted for the call by the rule of ink (ink.h), grey and colour pages
// at `threshold` (None for Otsu's threshold, or 0 to 255).
class ImageArgument {
  public:
    ImageArgument(py::handle object, py::handle threshold,
                  const char* threshold_name = "threshold");
    _qk_image* get() const { return image_; }

  private:
    std::unique_ptr<Image> converted_;
    _qk_image* image_ = nullptr;
};

// A component list and an index of its components in list order. Components (and
// the run regions they lend out) keep the store alive, so they outlive the Python
// list object. Building a component's run regions replaces its run chain: every
// access to pixel data takes `pixels`, so threads that released the interpreter
// lock never see a chain being released.
struct ComponentStore {
    _qk_cc_line* list = nullptr;
    std::vector<_qk_cc*> index;
    std::mutex pixels;

    explicit ComponentStore(_qk_cc_line* owned);
    ~ComponentStore();
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;
    void reindex();
};

// A run region owned by its Python object, or lent by a component (then `owner`
// keeps the component's store alive).
struct RunRegion {
    std::shared_ptr<void> owner;
    _qk_run_region* region = nullptr;
};

// Record layouts of the structured arrays.
struct BoxRecord {
    std::uint16_t left, top, right, bottom;
    std::uint32_t pixel_count;
};
struct ComponentRunRecord {
    std::uint16_t row, start, end;
};
struct RegionRunRecord {
    std::uint16_t line, start, end;
};
struct RegionLineRecord {
    std::uint16_t position, run_count, first, last, run_length, extent;
};

// A new bool array of an image's pixels, shape (height, width).
py::array_t<bool> image_pixels(const _qk_image* image);

// Checks that raise ValueError with the argument's name in the message.
std::uint16_t coordinate(long long value, const char* what);
// An integer argument from `low` to `high`: TypeError naming `what` when it is not an
// integer (True and False are not taken for one), ValueError when it is out of range.
long long int_argument(py::handle value, const char* what, long long low, long long high);
// A truth argument: True or False (numpy's too) or the integers 0 and 1; TypeError
// naming `what` otherwise.
bool bool_argument(py::handle value, const char* what);
// The name of an object's type, for messages.
std::string type_name(py::handle object);
_qk_rect rect_argument(py::handle rect, const char* what);
py::tuple rect_tuple(const _qk_rect& rect);

// The registration of each part of the module.
// Each returns the classes it registers, for the parts that add methods to them.
py::class_<Image> bind_image(py::module_& module);
py::class_<RunRegion> bind_regions(py::module_& module);
void bind_signals(py::module_& module);
void bind_dictionary(py::module_& module);
void bind_bag(py::module_& module);
void bind_geometry(py::module_& module);

}  // namespace qkpy

#endif

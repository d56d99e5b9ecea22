#ifndef QK_PYTHON_COMPONENTS_H
#define QK_PYTHON_COMPONENTS_H

// The component list and component classes, shared by the files that add their
// measures, projections and searches.

#include <functional>

#include "common.h"

namespace qkpy {

// A component list seen from Python: a handle on a shared store.
struct ComponentList {
    std::shared_ptr<ComponentStore> store;
};

// One component of a store. The store outlives every handle on one of its components.
struct Component {
    std::shared_ptr<ComponentStore> store;
    _qk_cc* cc;
};

// A new list object for an extraction's or a search's result; a null list (nothing
// found) becomes an empty list.
ComponentList adopt_list(_qk_cc_line* list);

// Runs `work` with the interpreter lock released and the lock of the store held:
// links and pixel data of a store's components are only touched that way.
void with_pixels(ComponentStore& store, const std::function<void()>& work);
// The same holding the locks of two stores (once when they are the same store).
void with_pixels(ComponentStore& a, ComponentStore& b, const std::function<void()>& work);

using ComponentClass = py::class_<Component>;
using ListClass = py::class_<ComponentList>;

std::pair<ComponentClass, ListClass> bind_components(py::module_& module);
void bind_measures(py::module_& module, ComponentClass& component, ListClass& list);
void bind_projections(py::module_& module, ListClass& list, py::class_<RunRegion>& region);

}  // namespace qkpy

#endif

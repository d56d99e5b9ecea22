// The extension module behind the `qktoolbox` package.

#include "components.h"
#include "pages.h"

PYBIND11_MODULE(_qktoolbox, module) {
    module.doc() = "Primitives for analysing scanned document pages (the compiled part).";
    // The library needs no other set-up and keeps working after it is stopped, so it is
    // started once for the life of the interpreter.
    QKToolBoxInit();
    module.attr("__version__") = QK_MODULE_VERSION;
    qkpy::bind_image(module);
    auto [component, list] = qkpy::bind_components(module);
    auto region = qkpy::bind_regions(module);
    qkpy::bind_measures(module, component, list);
    qkpy::bind_projections(module, list, region);
    qkpy::bind_signals(module);
    qkpy::bind_dictionary(module);
    qkpy::bind_geometry(module);
    qkpy::bind_bag(module);
    qkpy::bind_pages(module);
    qkpy::bind_batch(module);
}

// The batch's steps, bound for qktoolbox.dask: the tool's plan of inputs and result
// names, its output folder checks, and one input analysed into the output folder. Paths
// travel as bytes, as the tool takes them from its command line.

#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <pybind11/stl.h>

#include "atomic_file.h"
#include "batch_output.h"
#include "batch_plan.h"
#include "pages.h"

namespace qkpy {
namespace {

using InputTuple = std::tuple<py::bytes, py::bytes, py::bytes>;

qkpage::BatchInput input_of(const InputTuple& input) {
    return qkpage::BatchInput{std::string(std::get<0>(input)), std::string(std::get<1>(input)),
                              std::string(std::get<2>(input))};
}

py::tuple plan_batch(const std::vector<std::string>& arguments, const std::string& out_dir,
                     bool recursive) {
    qkpage::BatchPlanOptions options;
    options.recursive = recursive;
    options.out_dir = out_dir;
    qkpage::BatchPlan plan;
    {
        py::gil_scoped_release unlocked;
        plan = qkpage::PlanBatch(arguments, options);
    }
    py::list inputs, problems;
    for (const qkpage::BatchInput& input : plan.inputs)
        inputs.append(py::make_tuple(py::bytes(input.file), py::bytes(input.result),
                                     py::bytes(input.picture)));
    for (const qkpage::BatchProblem& problem : plan.problems)
        problems.append(py::make_tuple(py::bytes(problem.path), fs_string(problem.error)));
    return py::make_tuple(inputs, problems);
}

void prepare_output_folder(const std::string& out_dir) {
    std::string error;
    if (!qkpage::PrepareOutputFolder(out_dir, error)) {
        PyErr_SetObject(PyExc_OSError, fs_string(error).ptr());
        throw py::error_already_set();
    }
}

int remove_stale_temporaries(const std::string& out_dir, const std::vector<InputTuple>& inputs) {
    std::vector<qkpage::BatchInput> plan;
    for (const InputTuple& tuple : inputs)
        plan.push_back(input_of(tuple));
    py::gil_scoped_release unlocked;
    return qkpage::RemoveStaleTemporaries(qkpage::BatchOutputs(out_dir, plan));
}

py::tuple analyze_into(const std::string& out_dir, const InputTuple& tuple,
                       const py::kwargs& options) {
    bool overlays = false;
    const qkpage::FileOptions chosen = file_options(options, "analyze_files", &overlays);
    const qkpage::BatchInput input = input_of(tuple);
    qkpage::FileResult result;
    {
        py::gil_scoped_release unlocked;
        result = qkpage::AnalyseIntoFolder(input, out_dir, chosen, overlays);
    }
    py::list errors;
    for (const std::string& error : result.errors)
        errors.append(fs_string(error));
    return py::make_tuple(result.pages, errors);
}

// As the page tool does: every page allocates and releases buffers of a megabyte and
// more; served by mmap, each release is an munmap and each new page faults its memory in
// again, which costs a batch's workers some 7 % of their pages. Kept in the heap, they
// are reused.
void keep_large_blocks_in_the_heap() {
#if defined(__GLIBC__)
    constexpr int kMmapThreshold = 64 << 20, kTrimThreshold = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

}  // namespace

void bind_batch(py::module_& module) {
    // Internal: the steps qktoolbox.dask runs on its client and its workers.
    module.def("_plan_batch", &plan_batch, py::arg("arguments"), py::arg("out_dir"),
               py::arg("recursive") = false,
               "The tool's plan of a batch: ([(file, result, picture)], [(path, error)]).");
    module.def("_prepare_output_folder", &prepare_output_folder, py::arg("out_dir"),
               "Makes the output folder and checks it takes files; OSError when not.");
    module.def(
        "_has_result",
        [](const std::string& out_dir, const InputTuple& input) {
            return qkpage::HasResult(out_dir, input_of(input));
        },
        py::arg("out_dir"), py::arg("input"), "Whether the input's result is there.");
    module.def("_remove_stale_temporaries", &remove_stale_temporaries, py::arg("out_dir"),
               py::arg("inputs"),
               "Removes the temporary files killed writers of these inputs left behind.");
    module.def(
        "_check_batch_options",
        [](const py::kwargs& options) {
            bool overlays = false;
            file_options(options, "analyze_files", &overlays);
        },
        "Raises TypeError or ValueError for a bad option of a batch.");
    module.def("_keep_large_blocks_in_the_heap", &keep_large_blocks_in_the_heap,
               "Tunes the allocator of a worker process for pages, as the tool tunes its own.");
    module.def("_analyze_into", &analyze_into, py::arg("out_dir"), py::arg("input"), R"doc(
Analyses one input of a plan into the output folder as the tool's batch does; returns
(pages analysed, [error lines]).
)doc");
}

}  // namespace qkpy

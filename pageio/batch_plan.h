#ifndef QKPAGE_BATCH_PLAN_H
#define QKPAGE_BATCH_PLAN_H

// What a batch reads and the names of what it writes, so that every program writing
// batch results (the page tool, the Python module) gives them the same names.
//
// The naming rule. Results mirror the inputs' paths below the deepest folder that holds
// all of them: one folder argument `scans/` gives `x.json` for `scans/x.tif`; `a/` and
// `b/` give `a/x.json` and `b/x.json`. A result is named after its input without the
// extension, except where another input of the same folder has the same name without
// extension, that name in full, or that name followed by -N: then it keeps its
// extension (`x.png.json` and `x.tif.json`; `x.tif.json` beside `x-1.json`, so that
// page 1's picture of x.tif is not x-1.png). Standard input ("-") is named `stdin`, in
// the top folder. Pictures take the result's name with `.png` (page n of several:
// `-n.png`).

#include <string>
#include <vector>

namespace qkpage {

// One page file of a batch.
struct BatchInput {
    // The path to open, and what the JSON calls the file: the argument as given, or a
    // folder argument joined with the path inside it ("scans/x.tif", "scans/sub/y.png");
    // "-" for standard input.
    std::string file;
    // The JSON result's path relative to the output folder, "/" between folders
    // ("x.json", "a/x.json", "x.png.json").
    std::string result;
    // The picture's path relative to the output folder ("x.png"); page n of a file of
    // several pages goes to OverlayPath(picture, n - 1, count) ("x-n.png").
    std::string picture;
};

// An argument that gives nothing to read, or a folder inside one that cannot be read.
struct BatchProblem {
    std::string path;   // as given, or the folder argument joined with the sub-folder
    std::string error;  // "cannot read: <system's reason>"
};

struct BatchPlanOptions {
    bool recursive = false;  // also the page files of sub-folders of folder arguments
    // The output folder, never searched for inputs (with pictures it holds page files);
    // empty when there is none.
    std::string out_dir;
};

struct BatchPlan {
    std::vector<BatchInput> inputs;      // in argument order; a folder's files sorted by path
    std::vector<BatchProblem> problems;  // missing paths and unreadable folders
};

// Expands FILE, DIR and "-" arguments into the inputs of a batch. A file argument is
// taken whatever its name; a folder gives the page files directly inside it (by
// extension, case aside: pbm, pgm, ppm, pnm, png, tif, tiff), and with `recursive`
// those of its sub-folders too (symbolic links to folders are not followed, so no
// loop). An input named twice (the same path, also through a folder, or "-" twice) is
// taken once. Results never share a name.
BatchPlan PlanBatch(const std::vector<std::string>& arguments, const BatchPlanOptions& options);

// Whether a file name has one of the page file extensions above.
bool IsPageFileName(const std::string& name);

// `relative` (a result or picture path of a plan) inside the output folder `out_dir`.
std::string OutputPath(const std::string& out_dir, const std::string& relative);

}  // namespace qkpage

#endif

/*
 * Turns planned inputs into result files below one output folder, and checks beforehand that the
 * folder takes new files. The functions share no state: what ties them together is the relative
 * names of the plan, joined to the folder by OutputPath. JSON goes through AtomicFile, so while a
 * CommitGroup is active a successful write means only queued, and a later rename failure reaches
 * the group's report, not the FileResult.
 */
#include "batch_output.h"

#include <filesystem>
#include <system_error>

#include "atomic_file.h"

namespace qkpage {
namespace {

namespace fs = std::filesystem;

// The name of the file that shows the output folder takes new files (made and removed).
constexpr char kProbeName[] = "probe";

// The result's folder, made when it is missing; false with `error` set when it cannot be.
bool make_folder_of(const std::string& path, std::string& error) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code code;
    // An empty parent is a bare file name, which needs no folder made.
    if (folder.empty() || fs::is_directory(folder, code)) return true;
    fs::create_directories(folder, code);
    if (!code) return true;
    error = "cannot make the folder " + folder.string() + ": " + code.message();
    return false;
}

}  // namespace

bool PrepareOutputFolder(const std::string& out_dir, std::string& error) {
    std::error_code code;
    fs::create_directories(out_dir, code);
    if (!code && !fs::is_directory(out_dir, code))
        code = std::make_error_code(std::errc::not_a_directory);
    if (code) {
        error = "cannot make the output folder " + out_dir + ": " + code.message();
        return false;
    }
    // A file made and removed again: the folder may exist and still refuse new files.
    AtomicFile probe;
    std::string why;
    if (!probe.Open(OutputPath(out_dir, kProbeName), &why)) {
        // Keeps only the reason: "cannot write out/probe: Permission denied" gives ": Permission
        // denied". Searching from the end passes over a ": " inside the path.
        error = "cannot write in the output folder " + out_dir + why.substr(why.rfind(": "));
        return false;
    }
    return true;
}

std::vector<std::string> BatchOutputs(const std::string& out_dir,
                                      const std::vector<BatchInput>& inputs) {
    // RemoveStaleTemporaries matches the name a temporary was opened for, so the probe must be
    // listed too.
    std::vector<std::string> outputs = {OutputPath(out_dir, kProbeName)};
    for (const BatchInput& input : inputs) {
        outputs.push_back(OutputPath(out_dir, input.result));
        outputs.push_back(OutputPath(out_dir, input.picture));
    }
    return outputs;
}

bool HasResult(const std::string& out_dir, const BatchInput& input) {
    std::error_code code;
    // A failed lookup counts as no result.
    return fs::is_regular_file(OutputPath(out_dir, input.result), code);
}

FileResult AnalyseIntoFolder(const BatchInput& input, const std::string& out_dir,
                             const FileOptions& options, bool overlays) {
    const std::string json_path = OutputPath(out_dir, input.result);
    FileOptions file = options;
    if (overlays) file.overlay = OutputPath(out_dir, input.picture);
    FileResult result;
    std::string why;
    if (!make_folder_of(json_path, why)) {
        result.errors = {why};
    } else {
        result = ProcessFile(input.file, input.file, file);
        try {
            // Partial results are written despite errors; a null json leaves any older file
            // untouched.
            if (!result.json.is_null() &&
                !WriteFileAtomically(json_path, JsonText(result.json) + "\n", &why))
                result.errors.push_back(why);
        } catch (const std::bad_alloc&) {
            result.errors.push_back("out of memory");
        }
    }
    // Decided after the write, so that its failure counts too.
    result.ok = result.errors.empty();
    if (!result.ok) result.error = result.errors.front();
    return result;
}

}  // namespace qkpage

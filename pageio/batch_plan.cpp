#include "batch_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace qkpage {
namespace {

namespace fs = std::filesystem;

constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "stdin";

// An input found, with what its names are made from.
struct Found {
    std::string file;   // as the JSON gives it
    fs::path location;  // absolute and lexically normal: the key of duplicates
    std::string stem;   // the name without its extension
    std::string name;   // the whole name
    bool standard_input = false;
};

std::string joined(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return relative;
    return folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

Found found_file(const std::string& file) {
    Found found;
    found.file = file;
    std::error_code code;
    found.location = fs::absolute(fs::path(file), code).lexically_normal();
    const fs::path path(file);
    found.stem = path.stem().string();
    found.name = path.filename().string();
    return found;
}

// Walks one folder argument: its page files (and those of its sub-folders when
// `recursive`), as paths relative to it, sorted.
void walk(const std::string& argument, const BatchPlanOptions& options, const struct stat* skip,
          std::vector<Found>& found, std::vector<BatchProblem>& problems) {
    std::vector<std::string> files;
    std::vector<std::string> pending = {""};  // folders relative to the argument
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string folder = relative.empty() ? argument : joined(argument, relative);
        std::error_code code;
        fs::directory_iterator entries(folder, code);
        for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
            const fs::directory_entry& entry = *entries;
            const std::string name = entry.path().filename().string();
            const std::string inside = relative.empty() ? name : relative + "/" + name;
            std::error_code kind;
            if (entry.is_symlink(kind) && fs::is_directory(entry.status(kind))) continue;
            if (entry.is_directory(kind)) {
                struct stat info;
                const bool is_output = skip && stat(entry.path().c_str(), &info) == 0 &&
                                       info.st_dev == skip->st_dev && info.st_ino == skip->st_ino;
                if (options.recursive && !is_output) pending.push_back(inside);
            } else if (entry.is_regular_file(kind) && IsPageFileName(name)) {
                files.push_back(inside);
            }
        }
        if (code) problems.push_back({folder, "cannot read: " + code.message()});
    }
    std::sort(files.begin(), files.end());
    for (const std::string& inside : files)
        found.push_back(found_file(joined(argument, inside)));
}

// The deepest folder holding every input's folder.
fs::path common_folder(const std::vector<Found>& found) {
    bool first = true;
    fs::path common;
    for (const Found& input : found) {
        if (input.standard_input) continue;
        const fs::path folder = input.location.parent_path();
        if (first) {
            common = folder;
            first = false;
            continue;
        }
        fs::path shared;
        for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end();
             ++a, ++b) {
            if (*a != *b) break;
            shared /= *a;
        }
        common = shared;
    }
    return common;
}

// "x" for "x-12": the stem whose page pictures would take this stem's name; "" when
// the stem does not end in a dash and digits.
std::string numbered_from(const std::string& stem) {
    const std::size_t dash = stem.find_last_of('-');
    if (dash == std::string::npos || dash + 1 == stem.size()) return "";
    for (std::size_t i = dash + 1; i < stem.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return "";
    return stem.substr(0, dash);
}

// Names the inputs of one output folder: the stem, unless another input of the folder
// has the same stem, a whole name equal to it, or the stem followed by -N (whose
// picture a page picture of this input would be); then the whole name. Stems kept are
// then unique and differ from every whole name kept, which are unique themselves.
void name_folder(const std::vector<Found*>& inputs, const std::string& folder,
                 std::vector<BatchInput>& out, const std::vector<std::size_t>& slots) {
    std::map<std::string, int> stems;
    std::set<std::string> names, numbered;
    for (const Found* input : inputs) {
        ++stems[input->stem];
        names.insert(input->name);
        const std::string base = numbered_from(input->stem);
        if (!base.empty()) numbered.insert(base);
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const Found& input = *inputs[k];
        const bool shared = stems[input.stem] > 1 ||
                            (input.stem != input.name && names.count(input.stem)) ||
                            numbered.count(input.stem);
        const std::string base = folder + (shared ? input.name : input.stem);
        BatchInput& named = out[slots[k]];
        named.file = input.file;
        named.result = base + ".json";
        named.picture = base + ".png";
    }
}

}  // namespace

bool IsPageFileName(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* known :
         {".pbm", ".pgm", ".ppm", ".pnm", ".png", ".jpg", ".jpeg", ".tif", ".tiff"})
        if (extension == known) return true;
    return false;
}

std::string OutputPath(const std::string& out_dir, const std::string& relative) {
    return joined(out_dir, relative);
}

BatchPlan PlanBatch(const std::vector<std::string>& arguments, const BatchPlanOptions& options) {
    BatchPlan plan;
    struct stat output;
    const bool has_output = !options.out_dir.empty() && stat(options.out_dir.c_str(), &output) == 0;
    std::vector<Found> found;
    for (const std::string& argument : arguments) {
        if (argument == kStandardInput) {
            Found input;
            input.file = argument;
            input.location = kStandardInput;
            input.stem = input.name = kStandardInputName;
            input.standard_input = true;
            found.push_back(input);
            continue;
        }
        struct stat info;
        if (stat(argument.c_str(), &info) != 0) {
            plan.problems.push_back(
                {argument, std::string("cannot read: ") + std::strerror(errno)});
        } else if (S_ISDIR(info.st_mode)) {
            walk(argument, options, has_output ? &output : nullptr, found, plan.problems);
        } else {
            found.push_back(found_file(argument));
        }
    }

    // Each input once, where it was first named.
    std::set<fs::path> seen;
    std::vector<Found> unique;
    for (Found& input : found)
        if (seen.insert(input.location).second) unique.push_back(std::move(input));

    const fs::path top = common_folder(unique);
    std::map<std::string, std::vector<Found*>> by_folder;
    std::map<std::string, std::vector<std::size_t>> slots;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        std::string folder;
        if (!unique[i].standard_input) {
            const std::string relative =
                unique[i].location.parent_path().lexically_relative(top).generic_string();
            if (relative != "." && !relative.empty()) folder = relative + "/";
        }
        by_folder[folder].push_back(&unique[i]);
        slots[folder].push_back(i);
    }
    plan.inputs.resize(unique.size());
    for (const auto& [folder, inputs] : by_folder)
        name_folder(inputs, folder, plan.inputs, slots[folder]);
    return plan;
}

}  // namespace qkpage

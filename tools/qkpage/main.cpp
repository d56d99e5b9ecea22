// qkpage: the page analysis of QKToolBox on real page files, one at a time or in
// batches over every core.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#include "atomic_file.h"
#include "batch.h"
#include "process.h"
#include "qktoolbox.h"

namespace {

// Turns a command line into page analyses, printed, written as JSON or pictures, or handed to the
// batch runner. main first restarts the program once with a larger allocator cache where it can,
// then parse fills an Arguments record and decides whether to go on. A non-empty out_dir selects
// run_batch, otherwise run_files takes the inputs one by one; both run between QKToolBoxInit and
// QKToolBoxTerm and return the exit status. The ranges in the help text are written by hand, so a
// change of limits in parse needs the same change here.
const char kUsage[] =
    "usage: qkpage [OPTIONS] FILE...\n"
    "       qkpage [OPTIONS] --out-dir OUT [--jobs N] FILE|DIR...\n"
    "\n"
    "Analyses scanned pages with QKToolBox: the 8-connected components of the black\n"
    "pixels in reading order, the stroke width, rule lines, the holes of the largest\n"
    "components, text lines with their characters and the peaks of the row profile.\n"
    "Without --json or --overlay it prints a one-line summary of each page.\n"
    "\n"
    "Files: PBM, PGM and PPM (plain and raw, several images in one file), PNG, JPEG, and\n"
    "TIFF (every page; CCITT G3 and G4, LZW, deflate, PackBits, JPEG...), found from their\n"
    "first bytes; \"-\" reads a file from standard input. Grey and colour pages are\n"
    "binarised with Otsu's global threshold unless --threshold is given. Pages may be at\n"
    "most 65535 pixels a side and --max-megapixels large.\n"
    "\n"
    "Options:\n"
    "  --json PATH      write the analysis as JSON to PATH, or to standard output for \"-\"\n"
    "                   (one file only; schema: tools/qkpage/SCHEMA.md)\n"
    "  --overlay PATH   write a PNG picture of the page with the component boxes in blue,\n"
    "                   text lines in green, rule lines in red and holes in orange (one file\n"
    "                   only; page n of several goes to PATH with -n before its extension)\n"
    "  --overlay-scale N\n"
    "                   make the pictures N times smaller (1 to 16), keeping thin lines\n"
    "                   solid\n"
    "  --components     add every component's box and pixel count (components.boxes)\n"
    "  --threshold N    binarise grey and colour pages at N (0 to 255): values at or below\n"
    "                   N are black\n"
    "  --direction D    how lines read: auto (the default: right to left where the page's\n"
    "                   script looks like Arabic, else left to right), ltr or rtl\n"
    "  --timings        add the milliseconds of each analysis step (timings_ms)\n"
    "  --max-megapixels N\n"
    "                   refuse pages of more than N million pixels (1 to 4295; default\n"
    "                   600, about an A0 page at 600 dpi), from the file's header before\n"
    "                   the page's memory is taken\n"
    "  --out-dir OUT    batch mode: analyse every FILE, and the page files directly\n"
    "                   inside every DIR (by extension: pbm, pgm, ppm, pnm, png, jpg,\n"
    "                   jpeg, tif, tiff), into one JSON file each in OUT. Results mirror\n"
    "                   the inputs' paths below the deepest folder holding all of them\n"
    "                   (scans/ gives OUT/x.json for scans/x.tif; a/ and b/ give\n"
    "                   OUT/a/x.json and OUT/b/x.json); a result keeps its input's\n"
    "                   extension where another input of the same folder has the same\n"
    "                   name without it (x.png.json, x.tif.json), or that name followed\n"
    "                   by -N (x.tif.json beside x-1.json); standard input is\n"
    "                   OUT/stdin.json\n"
    "  --recursive      batch mode: also the page files of the folders inside every DIR\n"
    "  --skip-existing  batch mode: leave out the inputs whose JSON result exists, as after\n"
    "                   an interrupted run\n"
    "  --jobs N         batch mode: N worker threads (default: one a core), each decoding\n"
    "                   one page at a time\n"
    "  --overlays       batch mode: also write the picture of --overlay beside each result\n"
    "                   (x.png; x-n.png for page n of several)\n"
    "  --quiet          batch mode: no progress bar (shown only when standard error is a\n"
    "                   terminal)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Every result and picture is written under a temporary name in its folder and\n"
    "renamed into place once complete, so an interrupted run leaves no partial file\n"
    "under a result's name; the next run over the same results removes the temporary\n"
    "files. In a batch, a file's pictures are written before its JSON.\n"
    "\n"
    "Errors name the file and what is wrong, one line each, on standard error, with the\n"
    "system's reason where there is one; the other files of a batch are still analysed.\n"
    "A damaged page of a file of several is an entry {\"page_number\": N, \"error\": ...}\n"
    "among the file's good pages. A batch ends with a line giving files, pages, seconds,\n"
    "pages per second and threads, and the files skipped and failed, on standard output.\n"
    "\n"
    "Exit status: 0 when every page was analysed, 1 when a file or a page failed, 2 for\n"
    "bad usage.\n";

// What the command line asked for. Empty strings and a zero jobs mean that an option was not
// given, and the checks at the end of parse rely on this. Options for a single page or file sit in
// the nested file record, which both modes pass on.
struct Arguments {
    std::vector<std::string> inputs;
    // A path, or "-" for standard output.
    std::string json;
    bool overlays = false;
    bool quiet = false;
    bool recursive = false;
    bool skip_existing = false;
    std::string out_dir;
    // 0 leaves the number of threads to RunBatch; parse accepts only 1 to 4096, so 0 cannot come
    // from the user.
    int jobs = 0;
    qkpage::FileOptions file;
};

// The largest --max-megapixels: every page of 65535 x 65535 pixels.
constexpr int kMostMegapixels = 4295;
// 64 bits wide so that the product with the option's value is too: 4295 x 1,000,000 =
// 4,295,000,000 is already above the largest 32-bit number, 4,294,967,295.
constexpr std::uint64_t kMegapixel = 1000000;

// Returns the status for bad usage, so that parse can report and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "qkpage: %s\nTry 'qkpage --help'.\n", message.c_str());
    return 2;
}

// Accepts the text only when the whole of it is a number from low to high; value is left alone
// otherwise, so a default survives a failure. Leading blanks and a plus sign pass, as strtol
// allows them.
bool parse_int(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // In turn: no digits at all (""), something after the digits ("12x"), and out of range. A
    // number too big for long needs no test of its own, since strtol then returns the largest or
    // smallest long, which the range refuses.
    if (end == text || *end || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Returns -1 when the arguments are good, else the exit status to leave with.
int parse(int argc, char** argv, Arguments& args) {
    // Arguments are handled strictly from left to right, options and files in any mix. When an
    // option is repeated, the later value replaces the earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Steps i on to the next argument and returns it, or null at the end of the line. Each
        // option must call it just once, or it would swallow a further argument. The value is not
        // checked for a dash: "--json --timings" takes "--timings" as the path.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (option == "--help" || option == "-h") {
            // Acts at once, so the arguments after --help are not looked at, while an error before
            // it has already ended parse with 2.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (option == "--version") {
            std::printf("qkpage %s\n", QKPAGE_VERSION);
            return 0;
        } else if (option == "--json" || option == "--overlay" || option == "--out-dir") {
            const char* path = value();
            // An empty path is refused because an empty string in Arguments means "not given". The
            // expression below picks one of three strings and assigns to the one picked.
            if (!path || !*path) return usage_error(option + " needs a path");
            (option == "--json"      ? args.json
             : option == "--overlay" ? args.file.overlay
                                     : args.out_dir) = path;
        } else if (option == "--threshold") {
            const char* text = value();
            if (!text || !parse_int(text, 0, 255, args.file.page.threshold))
                return usage_error("--threshold needs a number from 0 to 255");
        } else if (option == "--direction") {
            const char* text = value();
            // A missing value becomes an empty name, which matches none of the three and ends in
            // the same error as a wrong one.
            const std::string name = text ? text : "";
            if (name == "auto") {
                args.file.page.direction = qkpage::Direction::kAuto;
            } else if (name == "ltr") {
                args.file.page.direction = qkpage::Direction::kLeftToRight;
            } else if (name == "rtl") {
                args.file.page.direction = qkpage::Direction::kRightToLeft;
            } else {
                return usage_error("--direction needs auto, ltr or rtl");
            }
        } else if (option == "--overlay-scale") {
            const char* text = value();
            if (!text || !parse_int(text, 1, 16, args.file.overlay_scale))
                return usage_error("--overlay-scale needs a number from 1 to 16");
        } else if (option == "--jobs") {
            const char* text = value();
            if (!text || !parse_int(text, 1, 4096, args.jobs))
                return usage_error("--jobs needs a number from 1 to 4096");
        } else if (option == "--max-megapixels") {
            const char* text = value();
            int megapixels = 0;
            if (!text || !parse_int(text, 1, kMostMegapixels, megapixels))
                return usage_error("--max-megapixels needs a number from 1 to " +
                                   std::to_string(kMostMegapixels));
            // megapixels is an int, but kMegapixel makes the multiplication 64-bit.
            args.file.limits.max_pixels = megapixels * kMegapixel;
        } else if (option == "--components") {
            args.file.report.component_boxes = true;
        } else if (option == "--timings") {
            args.file.report.timings = true;
        } else if (option == "--overlays") {
            args.overlays = true;
        } else if (option == "--quiet") {
            args.quiet = true;
        } else if (option == "--recursive") {
            args.recursive = true;
        } else if (option == "--skip-existing") {
            args.skip_existing = true;
        } else if (option.size() > 1 && option[0] == '-') {
            // A lone "-" is too short for this branch and becomes an input, standard input. Any
            // other unknown argument with a leading dash is refused, so a file named -x has to be
            // given as ./-x.
            return usage_error("unknown option " + option);
        } else {
            args.inputs.push_back(option);
        }
    }
    // The checks on combinations wait until all arguments are read, so the order of the options
    // does not matter.
    if (args.inputs.empty()) return usage_error("no input file");
    const bool batch = !args.out_dir.empty();
    if (batch && (!args.json.empty() || !args.file.overlay.empty()))
        return usage_error(
            "--json and --overlay are for one file; batch mode writes into --out-dir");
    // --quiet is not in this list: without --out-dir it is accepted and changes nothing, as
    // run_files never looks at it.
    if (!batch && (args.jobs || args.overlays || args.recursive || args.skip_existing))
        return usage_error("--jobs, --overlays, --recursive and --skip-existing need --out-dir");
    // Several inputs would all write to the same path, so the single-file outputs allow only one.
    if (!batch && args.inputs.size() > 1 && (!args.json.empty() || !args.file.overlay.empty()))
        return usage_error("--json and --overlay take one file; use --out-dir for several");
    return -1;
}

// Handles both shapes of the JSON: without "pages" the object itself describes the one page; with
// it, each entry does, and its line adds the page's index to the file name.
void print_summary(const std::string& file, const nlohmann::ordered_json& json) {
    const auto line = [&](const nlohmann::ordered_json& page, const std::string& name) {
        std::string text = name + ": " + std::to_string(page["page"]["width"].get<int>()) + " x " +
                           std::to_string(page["page"]["height"].get<int>()) + ", " +
                           std::to_string(page["components"]["count"].get<long>()) + " components";
        text += ", stroke width " + std::to_string(page["stroke_width"].get<int>()) + ", " +
                std::to_string(page["lines"].size()) + " lines, " +
                std::to_string(page["rule_lines"]["horizontal"].size()) + " horizontal and " +
                std::to_string(page["rule_lines"]["vertical"].size()) + " vertical rule lines";
        std::printf("%s\n", text.c_str());
    };
    // Leaves here for a single page; the loop below is only for files of several.
    if (!json.contains("pages")) return line(json, file);
    for (const auto& page : json["pages"])  // damaged pages have their error line
        if (page.contains("index"))
            line(page, file + " page " + std::to_string(page["index"].get<int>()));
}

// Goes through the inputs in order and carries on after a failure. The status only ever changes
// from 0 to 1, so one bad file among good ones still gives 1 at the end.
int run_files(const Arguments& args) {
    int status = 0;
    for (const std::string& input : args.inputs) {
        const qkpage::FileResult result = qkpage::ProcessFile(input, input, args.file);
        for (const std::string& line : result.errors)
            std::fprintf(stderr, "qkpage: %s: %s\n", input.c_str(), line.c_str());
        // A failure does not skip the output: when there is JSON in spite of it, that is still
        // written or summarised below.
        if (!result.ok) status = 1;
        // Nothing to write or print; the errors have been reported above.
        if (result.json.is_null()) continue;
        const std::string text = qkpage::JsonText(result.json) + "\n";
        std::string error;
        if (args.json == "-") {
            std::fputs(text.c_str(), stdout);
        } else if (!args.json.empty()) {
            if (!qkpage::WriteFileAtomically(args.json, text, &error)) {
                std::fprintf(stderr, "qkpage: %s\n", error.c_str());
                status = 1;
            }
        } else if (args.file.overlay.empty()) {
            // Reached only with neither --json nor --overlay. With --overlay alone the picture is
            // the result and standard output stays empty.
            print_summary(input, result.json);
        }
    }
    return status;
}

// Prepares the folder first, so that an unusable one ends the run before any input is looked for.
// The options then go to two places: what concerns finding inputs to the planner, the rest to
// RunBatch.
int run_batch(const Arguments& args) {
    std::string error;
    if (!qkpage::PrepareOutputFolder(args.out_dir, error)) {
        std::fprintf(stderr, "qkpage: %s\n", error.c_str());
        return 1;
    }
    qkpage::BatchPlanOptions planning;
    planning.recursive = args.recursive;
    // The planner is told the output folder as well as the inputs.
    planning.out_dir = args.out_dir;
    const qkpage::BatchPlan plan = qkpage::PlanBatch(args.inputs, planning);
    qkpage::BatchOptions batch;
    batch.out_dir = args.out_dir;
    batch.jobs = args.jobs;
    batch.overlays = args.overlays;
    // Only a wish: RunBatch also needs standard error to be a terminal before it draws the bar.
    batch.progress = !args.quiet;
    batch.skip_existing = args.skip_existing;
    // Copied whole. Its overlay path is empty here, because parse refuses --overlay together with
    // --out-dir; pictures in a batch are asked for through overlays.
    batch.file = args.file;
    return qkpage::RunBatch(plan, batch);
}

// Every page allocates and releases buffers of a megabyte and more. Served by mmap, each
// release is an munmap, which makes the workers of a batch wait for one another on the
// address space, and each new page faults its memory in again; kept in the heap, they
// are reused.
void keep_large_blocks_in_the_heap() {
#if defined(__GLIBC__)
    // 64 << 20 is 67,108,864 bytes: requests below 64 MiB are no longer given a mapping of their
    // own for their size. Setting it also stops glibc from adjusting this threshold by itself.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Free memory at the top of the heap goes back to the system only beyond 256 MiB, so the
    // buffers of one page remain for the next. The price is a process that keeps more memory
    // between pages.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

#if defined(__GLIBC__) && defined(__linux__)
// The glibc tunable that lets each thread keep this many released blocks of a size
// for itself (7 by default). A page makes and releases some hundred thousand small
// blocks (the run nodes of its components above all); with room for them in the
// thread's own cache they no longer go through the shared free lists, which are
// locked and gathered up again, and a page costs an eighth less.
constexpr const char* kTcacheTunable = "glibc.malloc.tcache_count";
// Text, not a number, because it is only joined into an environment variable.
constexpr const char* kTcacheCount = "65535";

// Tunables are read when the program starts, so the program starts itself again, once,
// with the tunable added to the others. When the caller has set it, or when that
// cannot be done, it goes on as it is.
void start_with_a_large_thread_cache(char** argv) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // Also what stops the restart from repeating: the new process finds the name that the old one
    // added and returns here. A caller's own setting is respected by the same test.
    if (tunables && std::strstr(tunables, kTcacheTunable)) return;
    // Tunables are separated by colons, so a caller's "a=1" becomes
    // "a=1:glibc.malloc.tcache_count=65535"; with nothing set, no colon is put in front.
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += std::string(kTcacheTunable) + "=" + kTcacheCount;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    // Replaces this process by the same program, with the same arguments and the environment just
    // changed, and does not return on success. /proc/self/exe names the running binary itself, so
    // neither the search path nor the name in argv[0] matters.
    execv("/proc/self/exe", argv);
    // Only reached when the program could not be started again.
    if (tunables)
        setenv("GLIBC_TUNABLES", tunables, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}
#else
// Does nothing on other systems, so that main can call it without a condition.
void start_with_a_large_thread_cache(char**) {}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Must stay first: a restart begins main again, so anything done or printed before it would
    // happen twice.
    start_with_a_large_thread_cache(argv);
    Arguments args;
    const int status = parse(argc, argv, args);
    // Help, version and usage errors leave here, before the library is initialised, so there is
    // nothing to shut down.
    if (status >= 0) return status;
    // Comes before the first page, so that all the large page buffers are allocated under the new
    // thresholds.
    keep_large_blocks_in_the_heap();
    QKToolBoxInit();
    // The status is kept in a variable so that QKToolBoxTerm runs after all the work and before
    // the return, whether or not files failed.
    const int result = args.out_dir.empty() ? run_files(args) : run_batch(args);
    QKToolBoxTerm();
    return result;
}

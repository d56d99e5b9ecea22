// What the page operations cost against the extraction of the same page, in one run:
// extraction in both connectivities, the stroke width of the extracted list, releasing
// a list (fresh, and after its stroke width), row and column runs of both colours and
// the bag of clear pixels in both directions. Rounds rotate the operations, so that
// the noise of a shared machine hits all of them alike; the fastest repetition and the
// median are kept. Each operation's repetitions run in a process of their own, forked
// from one that has only loaded the pages, so that what one operation leaves in the
// allocator (the order of its released blocks above all) does not time the next. Each
// operation also gives a figure of its result (component count, stroke width, run
// count, rectangles), printed beside it, so that two builds can be checked to find
// the same.
//
//   cost_ratios_bench [--rounds=3] [--repetitions=15] [--tsv=FILE] [PAGE...]
//
// The TSV goes to cost_ratios.tsv in the build tree unless --tsv names another file.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kDefaultRounds = 3;
constexpr int kDefaultRepetitions = 15;
constexpr double kMillisecond = 1e-3;

using Clock = std::chrono::steady_clock;

// The time of one call and a figure of what it found.
struct Sample {
    double seconds;
    long long check;
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

_qk_cc_line* Extract(_qk_image* page, int property) {
    _qk_getcc_option* option = QKGetCCOptionCreate(page, nullptr, property, 1, 1);
    _qk_cc_line* list = QKCCLineGet(option);
    QKGetCCOptionFree(option);
    return list;
}

Sample TimedExtract(_qk_image* page, int property) {
    _qk_getcc_option* option = QKGetCCOptionCreate(page, nullptr, property, 1, 1);
    const Clock::time_point start = Clock::now();
    _qk_cc_line* list = QKCCLineGet(option);
    const double seconds = Since(start);
    QKGetCCOptionFree(option);
    const long long count = list ? list->cc_count : -1;
    QKCCLineFree(list);
    return {seconds, count};
}

Sample TimedStrokeWidth(_qk_image* page) {
    _qk_cc_line* list = Extract(page, QK_GETCC_BLACK);
    const Clock::time_point start = Clock::now();
    const unsigned short width =
        QKCCLineStrokeWidth(list, QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS);
    const double seconds = Since(start);
    QKCCLineFree(list);
    return {seconds, width};
}

Sample TimedRelease(_qk_image* page, bool after_stroke_width) {
    _qk_cc_line* list = Extract(page, QK_GETCC_BLACK);
    const long long count = list ? list->cc_count : -1;
    if (after_stroke_width) QKCCLineStrokeWidth(list, QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS);
    const Clock::time_point start = Clock::now();
    QKCCLineFree(list);
    return {Since(start), count};
}

Sample TimedRuns(_qk_image* page, unsigned char color, unsigned short direction) {
    const Clock::time_point start = Clock::now();
    _qk_run_region* region = QKRunRegionGet(page, nullptr, color, direction);
    const double seconds = Since(start);
    long long runs = region ? 0 : -1;
    for (unsigned i = 0; region && i < region->line_count; ++i)
        runs += region->lines[i].run_count;
    QKRunRegionFree(region);
    return {seconds, runs};
}

Sample TimedBag(_qk_image* page) {
    _qk_bag* bag = QKBagCreate();  // clear pixels, both directions
    const Clock::time_point start = Clock::now();
    QKBagGet(bag, page, nullptr);
    const double seconds = Since(start);
    const long long rects =
        QKListGetElementNumber(QKBagGetHList(bag)) + QKListGetElementNumber(QKBagGetVList(bag));
    QKBagFree(bag);
    return {seconds, rects};
}

struct Operation {
    const char* name;
    std::function<Sample(_qk_image*)> run;
};

// Runs `repetitions` of the operation in a child process and collects their samples.
bool RunApart(const Operation& operation, _qk_image* page, int repetitions,
              std::vector<Sample>& samples) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(channel[0]);
        for (int r = 0; r < repetitions; ++r) {
            const Sample sample = operation.run(page);
            if (write(channel[1], &sample, sizeof sample) != sizeof sample) _exit(1);
        }
        _exit(0);
    }
    close(channel[1]);
    Sample sample;
    while (read(channel[0], &sample, sizeof sample) == sizeof sample)
        samples.push_back(sample);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           samples.size() == static_cast<std::size_t>(repetitions);
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"extract 8", [](_qk_image* p) { return TimedExtract(p, QK_GETCC_BLACK); }},
        {"extract 4",
         [](_qk_image* p) { return TimedExtract(p, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED); }},
        {"stroke width", TimedStrokeWidth},
        {"release", [](_qk_image* p) { return TimedRelease(p, false); }},
        {"release after stroke", [](_qk_image* p) { return TimedRelease(p, true); }},
        {"rows set", [](_qk_image* p) { return TimedRuns(p, 1, QK_RUNS_HORIZONTAL); }},
        {"columns set", [](_qk_image* p) { return TimedRuns(p, 1, QK_RUNS_VERTICAL); }},
        {"rows clear", [](_qk_image* p) { return TimedRuns(p, 0, QK_RUNS_HORIZONTAL); }},
        {"columns clear", [](_qk_image* p) { return TimedRuns(p, 0, QK_RUNS_VERTICAL); }},
        {"bag", TimedBag},
    };
    return operations;
}

// Indices into Operations() of the figures the ratios are taken of.
enum OperationIndex {
    kExtract8,
    kExtract4,
    kStroke,
    kRelease,
    kReleaseAfterStroke,
    kRowsSet,
    kColumnsSet,
    kRowsClear,
    kColumnsClear,
    kBag,
};

struct Cell {
    std::vector<double> seconds;
    std::vector<long long> checks;
    double fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    long long check() const {
        for (long long c : checks)
            if (c != checks.front()) return -1;
        return checks.empty() ? -1 : checks.front();
    }
};

std::string Stamp() {
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    char text[96];
    std::snprintf(text, sizeof text, "%s, load average %.2f at the start", date, load);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = kDefaultRounds;
    int repetitions = kDefaultRepetitions;
    std::string tsv_path = QK_BENCH_OUTPUT_DIR "/cost_ratios.tsv";
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        else if (arg.rfind("--repetitions=", 0) == 0)
            repetitions = std::max(1, std::atoi(arg.c_str() + 14));
        else if (arg.rfind("--tsv=", 0) == 0)
            tsv_path = arg.substr(6);
        else
            wanted.push_back(arg);
    }
    if (CorpusDir().empty()) {
        std::fprintf(stderr, "the page corpus is not present: nothing to measure\n");
        return 0;
    }
    struct Page {
        std::string name;
        _qk_image* image;
    };
    std::vector<Page> pages;
    for (const CorpusPage& page : CorpusPages()) {
        const std::string name = page.file.substr(0, page.file.rfind('.'));
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        if (_qk_image* image = CorpusImage(page.file)) pages.push_back({name, image});
    }
    const std::string stamp = Stamp();
    const std::vector<Operation>& operations = Operations();
    std::vector<std::vector<Cell>> cells(pages.size(), std::vector<Cell>(operations.size()));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (std::size_t k = 0; k < operations.size(); ++k) {
                // Each round starts with another operation.
                const std::size_t o = (k + round) % operations.size();
                std::vector<Sample> samples;
                if (!RunApart(operations[o], pages[p].image, repetitions, samples)) {
                    std::fprintf(stderr, "%s on %s failed\n", operations[o].name,
                                 pages[p].name.c_str());
                    return 1;
                }
                for (const Sample& sample : samples) {
                    cells[p][o].seconds.push_back(sample.seconds);
                    cells[p][o].checks.push_back(sample.check);
                }
            }

    std::printf("%s; fastest (median) of %d repetitions x %d rounds, ms\n", stamp.c_str(),
                repetitions, rounds);
    std::ofstream tsv(tsv_path);
    tsv << "# " << stamp << "\npage\toperation\tfastest_ms\tmedian_ms\tcheck\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::printf("%s\n", pages[p].name.c_str());
        for (std::size_t o = 0; o < operations.size(); ++o) {
            const Cell& cell = cells[p][o];
            std::printf("  %-22s %8.3f (%8.3f)  result %lld\n", operations[o].name,
                        cell.fastest() / kMillisecond, cell.median() / kMillisecond, cell.check());
            tsv << pages[p].name << '\t' << operations[o].name << '\t'
                << cell.fastest() / kMillisecond << '\t' << cell.median() / kMillisecond << '\t'
                << cell.check() << '\n';
        }
    }
    std::printf("\nratios of the fastest repetitions\n");
    std::printf("%-22s %8s %8s %8s %8s %8s %8s %8s\n", "page", "4/8", "stroke", "release", "rel+sw",
                "col/row", "col/row", "bag");
    std::printf("%-22s %8s %8s %8s %8s %8s %8s %8s\n", "", "", "/ext8", "/ext8", "/ext8", "set",
                "clear", "/ext8");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto fastest = [&](int o) { return cells[p][o].fastest(); };
        const double extract = fastest(kExtract8);
        std::printf("%-22s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n", pages[p].name.c_str(),
                    fastest(kExtract4) / extract, fastest(kStroke) / extract,
                    fastest(kRelease) / extract, fastest(kReleaseAfterStroke) / extract,
                    fastest(kColumnsSet) / fastest(kRowsSet),
                    fastest(kColumnsClear) / fastest(kRowsClear), fastest(kBag) / extract);
    }
    std::printf("TSV written to %s\n", tsv_path.c_str());
    for (const Page& page : pages)
        QKImageFree(page.image);
    return 0;
}

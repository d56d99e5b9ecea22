// This library side by side with leptonica and OpenCV, one thread each, in one process,
// on the pages of the corpus: components in both connectivities, row runs, row and
// column pixel counts, an OR paste at a bit offset and a reduction by 8. Rounds
// alternate the sides, so that the noise of a shared machine hits all of them alike;
// each side's fastest repetition and median over all rounds are printed as a table
// with the ratios ours / theirs, and written as TSV. The sides must agree on what they
// found (component counts and the like): a disagreement fails the run, so a faster
// wrong answer cannot pass.
//
//   peer_compare_bench [--rounds=3] [--repetitions=15] [--tsv=FILE]
//                      [benchmark options, --benchmark_filter=... to pick cases]
// The TSV goes to peer_compare.tsv in the build tree unless --tsv names another file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "peer_operations.h"

namespace {

// Times each page and operation on three sides through Google Benchmark and gathers the samples
// into one table. main loads the pages and registers one benchmark per round, page, operation and
// side, telling the TableReporter under which name each will report. During the run TimeOne makes
// the calls and ReportRuns files each repetition's time and check figure in a Cell shared by all
// rounds. Finalize then turns the cells into rows, and Row counts the disagreements that main
// reads for its exit code. The pages must outlive both the reporter and the run, since both hold
// references or pointers to them.
constexpr int kDefaultRounds = 3;
constexpr int kDefaultRepetitions = 15;
// One millisecond in seconds: samples are kept in seconds and divided by this for display, so
// 0.0125 s becomes 12.5 ms.
constexpr double kMillisecond = 1e-3;

struct Settings {
    int rounds = kDefaultRounds;
    int repetitions = kDefaultRepetitions;
    std::string tsv = QK_BENCH_OUTPUT_DIR "/peer_compare.tsv";
};

// Reads this program's own options; false for an unknown argument.
bool ParseSettings(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns the text after the prefix, or null when the argument does not start with it. The
        // pointer leads into argv, not into the local copy, so it stays valid after the lambda
        // returns.
        auto value = [&](const char* prefix) -> const char* {
            const std::string p = prefix;
            return arg.compare(0, p.size(), p) == 0 ? argv[i] + p.size() : nullptr;
        };
        // atoi gives 0 for text that is not a number, and the max raises that to 1: --rounds=abc
        // runs one round.
        if (const char* v = value("--rounds="))
            settings.rounds = std::max(1, std::atoi(v));
        else if (const char* v2 = value("--repetitions="))
            settings.repetitions = std::max(1, std::atoi(v2));
        else if (const char* v3 = value("--tsv="))
            settings.tsv = v3;
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

// The corpus's pages, in the order of its counts table.
std::vector<std::string> CorpusFiles(const std::string& dir) {
    std::vector<std::string> files;
    std::ifstream in(dir + "/counts.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file;
        // Only the first whitespace-separated field is the file name; the other columns are
        // ignored and blank lines add nothing.
        if (fields >> file) files.push_back(file);
    }
    return files;
}

// The samples of one page, operation and side over all rounds.
struct Cell {
    std::vector<double> seconds;
    std::vector<long long> checks;
    // Stays set once any repetition has failed. The times of the good repetitions are still kept
    // and shown, but check() then gives -1.
    bool failed = false;

    // Needs at least one sample, as does median(); callers test seconds.empty() first.
    double fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        // With an even count the two middle values are averaged: 1, 2, 3, 10 gives (2 + 3) / 2 =
        // 2.5.
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    // The one figure all repetitions found, or -1 when they differ or failed.
    long long check() const {
        if (failed || checks.empty()) return -1;
        // Figures 40, 40, 41 give -1, so a side that is not consistent with itself cannot agree
        // with the others.
        for (long long c : checks)
            if (c != checks.front()) return -1;
        return checks.front();
    }
};

// The round is left out on purpose: all rounds of a case map to the same key, and so their samples
// meet in one Cell.
struct CaseKey {
    std::size_t page;
    std::size_t operation;
    int side;
};

// Collects every repetition instead of printing it, and prints the table at the end.
class TableReporter : public benchmark::BenchmarkReporter {
  public:
    TableReporter(const std::vector<std::unique_ptr<PeerPage>>& pages, Settings settings)
        : pages_(pages), settings_(std::move(settings)) {}

    void Expect(const std::string& name, CaseKey key) { keys_[name] = key; }

    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and standard
            // deviation; taken as samples they would distort the median.
            if (run.run_type != Run::RT_Iteration) continue;
            auto found = keys_.find(run.run_name.function_name);
            if (found == keys_.end()) continue;
            Cell& cell = cells_[Index(found->second)];
            if (run.error_occurred) {
                cell.failed = true;
                continue;
            }
            // Under manual timing this is the sum of the times given to SetIterationTime, not the
            // wall time of the whole loop body.
            cell.seconds.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            auto check = run.counters.find("check");
            // Counters are doubles, which hold whole numbers exactly up to 2^53, so the cast back
            // loses nothing below that.
            cell.checks.push_back(
                check == run.counters.end() ? -1 : static_cast<long long>(check->second.value));
        }
        // Progress goes to stderr, which keeps the table on stdout free of dots.
        std::fputc('.', stderr);
    }

    void Finalize() override {
        std::fputc('\n', stderr);
        const std::string stamp = Stamp();
        std::ofstream tsv(settings_.tsv);
        tsv << "# " << stamp << "\n"
            << "page\toperation\tours_fastest_ms\tours_median_ms\tleptonica_fastest_ms\t"
               "leptonica_median_ms\topencv_fastest_ms\topencv_median_ms\tours_per_leptonica\t"
               "ours_per_opencv\tours_check\tleptonica_check\topencv_check\tagree\n";
        std::printf("%s\n", stamp.c_str());
        std::printf(
            "fastest (median) of %d repetitions x %d alternating rounds, ms; ratio = "
            "ours / theirs, fastest\n",
            settings_.repetitions, settings_.rounds);
        std::printf("%-22s %-28s %16s %16s %16s %7s %7s  %s\n", "page", "operation", "ours",
                    "leptonica", "OpenCV", "/lept", "/cv", "results");
        const std::vector<PeerOperation>& operations = PeerOperations();
        for (std::size_t p = 0; p < pages_.size(); ++p)
            for (std::size_t o = 0; o < operations.size(); ++o) {
                const Cell* cells[kSideCount];
                bool any = false;
                for (int s = 0; s < kSideCount; ++s) {
                    // Indexing creates an empty Cell for a case that was filtered out. The
                    // pointers taken here survive later insertions because map nodes do not move.
                    cells[s] = &cells_[Index({p, o, s})];
                    any = any || !cells[s]->seconds.empty();
                }
                if (any) Row(tsv, pages_[p]->name, operations[o], cells);
            }
        if (mismatches_ > 0)
            std::printf("%d case(s) where the sides disagree: marked DIFFERENT\n", mismatches_);
        std::printf("TSV written to %s\n", settings_.tsv.c_str());
    }

    int mismatches() const { return mismatches_; }

  private:
    // Numbers the cases without gaps, side varying fastest. With 8 operations and 3 sides, page 2,
    // operation 1, side 1 gives (2 * 8 + 1) * 3 + 1 = 52.
    std::size_t Index(const CaseKey& key) const {
        return (key.page * PeerOperations().size() + key.operation) * kSideCount +
               static_cast<std::size_t>(key.side);
    }

    static std::string Stamp() {
        char date[32] = "";
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
        std::string cpu = "unknown processor";
        // Where this file does not exist the loop reads nothing and the processor stays unknown.
        std::ifstream info("/proc/cpuinfo");
        for (std::string line; std::getline(info, line);)
            if (line.compare(0, 10, "model name") == 0) {
                // Skips the colon and the blank after it; the first match is enough, as the entry
                // repeats for each logical processor.
                cpu = line.substr(line.find(':') + 2);
                break;
            }
        std::string stamp = std::string(date) + ", " + cpu + ", " +
                            std::to_string(benchmark::CPUInfo::Get().num_cpus) +
                            " logical cores, one used";
#ifdef __GLIBC__
        // The C library's allocator serves every record and run node of this library.
        stamp += std::string(", glibc ") + gnu_get_libc_version();
#endif
        return stamp;
    }

    void Row(std::ofstream& tsv, const std::string& page, const PeerOperation& operation,
             const Cell* const* cells) {
        std::string shown[kSideCount];
        // Zero stands for a side without samples; ratio() tests for it before dividing.
        double fastest[kSideCount] = {0, 0, 0};
        for (int s = 0; s < kSideCount; ++s) {
            if (cells[s]->seconds.empty()) continue;
            fastest[s] = cells[s]->fastest();
            char text[40];
            std::snprintf(text, sizeof text, "%.2f (%.2f)", fastest[s] / kMillisecond,
                          cells[s]->median() / kMillisecond);
            shown[s] = text;
        }
        const long long ours = cells[kOurs]->check();
        // A figure of -1 for ours can never count as agreement, even when the other sides also
        // give -1.
        bool agree = ours >= 0;
        for (int s = kLeptonica; s < kSideCount; ++s)
            if (cells[s]->check() != ours) agree = false;
        std::string verdict;
        // Only exact operations can raise the mismatch count and so fail the run; for the others
        // the figures are just printed.
        if (operation.exact) {
            verdict = agree ? "same" : "DIFFERENT";
            if (!agree) ++mismatches_;
        } else {
            verdict = "rules differ";
        }
        std::string checks;
        for (int s = 0; s < kSideCount; ++s)
            checks += (s ? " / " : "") + std::to_string(cells[s]->check());
        // Below 1 means ours is faster: 2 ms against 4 ms gives 0.50.
        auto ratio = [&](int s) { return fastest[s] > 0 ? fastest[kOurs] / fastest[s] : 0.0; };
        std::printf("%-22s %-28s %16s %16s %16s %7.2f %7.2f  %s: %s\n", page.c_str(),
                    operation.name, shown[0].c_str(), shown[1].c_str(), shown[2].c_str(),
                    ratio(kLeptonica), ratio(kOpenCV), verdict.c_str(), checks.c_str());
        tsv << page << '\t' << operation.name;
        for (int s = 0; s < kSideCount; ++s)
            tsv << '\t' << fastest[s] / kMillisecond << '\t'
                << (cells[s]->seconds.empty() ? 0.0 : cells[s]->median() / kMillisecond);
        tsv << '\t' << ratio(kLeptonica) << '\t' << ratio(kOpenCV);
        for (int s = 0; s < kSideCount; ++s)
            tsv << '\t' << cells[s]->check();
        tsv << '\t' << verdict << '\n';
    }

    // A reference, not a copy: the vector must be declared before the reporter, as in main.
    const std::vector<std::unique_ptr<PeerPage>>& pages_;
    Settings settings_;
    std::map<std::string, CaseKey> keys_;
    std::map<std::size_t, Cell> cells_;
    // Stays 0 until Finalize has written the rows.
    int mismatches_ = 0;
};

void TimeOne(benchmark::State& state, PeerPage* page, const PeerOperation* operation, int side) {
    if (!page->ok()) {
        state.SkipWithError("page not available in all three forms");
        return;
    }
    for (auto _ : state) {
        const PeerSample sample = operation->run[side](*page);
        if (sample.check < 0) {
            state.SkipWithError("the call failed");
            return;
        }
        // Hands over the time measured inside the operation, so that clearing targets, counting
        // results and freeing them stay out of the figure. It takes effect through UseManualTime
        // at registration.
        state.SetIterationTime(sample.seconds);
        state.counters["check"] = static_cast<double>(sample.check);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Settings settings;
    if (!ParseSettings(argc, argv, settings)) return 2;
    const std::string dir = CorpusDir();
    if (dir.empty()) {
        std::fprintf(stderr, "the page corpus is not present: nothing to compare\n");
        return 0;
    }
    // One thread on every side; leptonica has none of its own.
    cv::setNumThreads(1);
    if (cv::getNumThreads() != 1) {
        std::fprintf(stderr, "OpenCV cannot be held to one thread\n");
        return 2;
    }
    setMsgSeverity(L_SEVERITY_ERROR);

    std::vector<std::unique_ptr<PeerPage>> pages;
    for (const std::string& file : CorpusFiles(dir)) {
        pages.push_back(std::make_unique<PeerPage>());
        LoadPeerPage(dir, file, *pages.back());
        if (!pages.back()->ok())
            std::fprintf(stderr, "%s could not be loaded in all three forms\n", file.c_str());
    }

    TableReporter reporter(pages, settings);
    const std::vector<PeerOperation>& operations = PeerOperations();
    for (int round = 0; round < settings.rounds; ++round)
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (std::size_t o = 0; o < operations.size(); ++o)
                for (int k = 0; k < kSideCount; ++k) {
                    // Each round starts with another side.
                    const int side = (k + round) % kSideCount;
                    const std::string name = pages[p]->name + "/" + operations[o].name + "/" +
                                             kPeerSideNames[side] +
                                             "/round:" + std::to_string(round + 1);
                    reporter.Expect(name, CaseKey{p, o, side});
                    benchmark::RegisterBenchmark(name.c_str(), TimeOne, pages[p].get(),
                                                 &operations[o], side)
                        ->Iterations(1)
                        ->Repetitions(settings.repetitions)
                        ->UseManualTime();
                }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.mismatches() > 0 ? 1 : 0;
}

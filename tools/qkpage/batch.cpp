#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "atomic_file.h"

namespace qkpage {
namespace {

// A count and its word: "1 file", "2 files".
std::string counted(long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// What the workers share: the next file to take and the counts for the progress bar.
class Progress {
  public:
    Progress(std::size_t files, bool bar) : files_(files), bar_(bar) {}

    // Prints one line, clearing the bar first so that the two do not mix.
    void report(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "%s%s\n", bar_ ? "\r\033[K" : "", line.c_str());
        if (bar_ && done_ < files_) draw_locked();  // once all are done the bar is gone
    }

    void file_done(int pages) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        pages_ += pages;
        changed_.notify_one();
    }

    // Redraws the bar every tenth of a second until every file is done.
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waiting releases the mutex, so workers can count their files meanwhile. file_done wakes
        // the wait early, so the last file ends the loop without sitting out the tenth of a
        // second; a spurious wake-up just tests the count again.
        while (done_ < files_) {
            if (bar_) draw_locked();
            changed_.wait_for(lock, std::chrono::milliseconds(100));
        }
        if (!bar_) return;
        draw_locked();  // the full bar, also when the work was quicker than one redraw
        std::fprintf(stderr, "\r\033[K");
    }

    // Takes no lock, so call it once the workers have been joined, as RunBatch does.
    long pages() const { return pages_; }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    void draw_locked() {
        constexpr int kWidth = 30;
        const int filled = files_ ? static_cast<int>(kWidth * done_ / files_) : kWidth;
        const double elapsed = seconds();
        std::fprintf(stderr, "\r[%s%s] %zu/%zu files, %s, %.1f pages/s",
                     std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                     done_, files_, counted(pages_, "page", "pages").c_str(),
                     elapsed > 0 ? pages_ / elapsed : 0.0);
        std::fflush(stderr);
    }

    const std::size_t files_;
    const bool bar_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t done_ = 0;
    long pages_ = 0;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int RunBatch(const BatchPlan& plan, const BatchOptions& options) {
    for (const BatchProblem& problem : plan.problems)
        std::fprintf(stderr, "qkpage: %s: %s\n", problem.path.c_str(), problem.error.c_str());

    // What a killed run left behind goes first; then the inputs still to analyse.
    RemoveStaleTemporaries(BatchOutputs(options.out_dir, plan.inputs));
    std::vector<const BatchInput*> todo;
    for (const BatchInput& input : plan.inputs)
        if (!options.skip_existing || !HasResult(options.out_dir, input)) todo.push_back(&input);
    const std::size_t skipped = plan.inputs.size() - todo.size();

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t jobs = std::max<std::size_t>(
        1, std::min<std::size_t>(options.jobs > 0 ? options.jobs : cores, todo.size()));
    Progress progress(todo.size(), options.progress && isatty(STDERR_FILENO));
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < todo.size();) {
            const BatchInput& input = *todo[i];
            const FileResult result =
                AnalyseIntoFolder(input, options.out_dir, options.file, options.overlays);
            if (!result.errors.empty()) ++failed;
            for (const std::string& line : result.errors)
                progress.report("qkpage: " + input.file + ": " + line);
            progress.file_done(result.pages);
        }
    };
    {
        // The results are synced and renamed in groups, so that no worker waits for
        // the disk; a file that then cannot be renamed counts as failed.
        CommitGroup commits(options.out_dir, [&](const std::string& line) {
            ++failed;
            progress.report("qkpage: " + line);
        });
        std::vector<std::thread> workers;
        for (std::size_t k = 0; k < jobs; ++k)
            workers.emplace_back(work);
        progress.watch();
        for (std::thread& worker : workers)
            worker.join();
    }

    const double seconds = progress.seconds();
    const long files = static_cast<long>(plan.inputs.size() + plan.problems.size());
    const long failures = failed + static_cast<long>(plan.problems.size());
    std::string line = "qkpage: " + counted(files, "file", "files") + ", " +
                       counted(progress.pages(), "page", "pages");
    char timing[96];
    std::snprintf(timing, sizeof timing, " in %.2f s: %.2f pages/s with ", seconds,
                  seconds > 0 ? progress.pages() / seconds : 0.0);
    line += timing + counted(static_cast<long>(jobs), "thread", "threads");
    if (skipped) line += ", " + std::to_string(skipped) + " skipped";
    if (failures) line += ", " + std::to_string(failures) + " failed";
    std::printf("%s\n", line.c_str());
    return failures ? 1 : 0;
}

}  // namespace qkpage

/*
 * Turns a list of inputs into page files and runs them through a pool of threads, writing one JSON
 * file for each that succeeds. CollectInputs gives the files and OutputStems a parallel list of
 * names; the workers of RunBatch then draw indices into both from one atomic counter. The counts
 * and terminal output they share sit in Progress behind its mutex, while the thread that called
 * RunBatch redraws the bar. The workers must be joined before the totals are read.
 */
#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace qkpage {
namespace {

namespace fs = std::filesystem;

bool is_page_file(const fs::path& path) {
    // Lower case first, so that SCAN.TIF matches too; the extension keeps its dot, as the list
    // below does.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".pbm", ".pgm", ".ppm", ".pnm", ".png", ".tif", ".tiff"})
        if (extension == known) return true;
    return false;
}

// What the workers share: the next file to take and the counts for the progress bar.
class Progress {
  public:
    Progress(std::size_t files, bool bar) : files_(files), bar_(bar) {}

    // Prints one line, clearing the bar first so that the two do not mix.
    void report(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "%s%s\n", bar_ ? "\r\033[K" : "", line.c_str());
        if (bar_) draw_locked();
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
    // The caller holds mutex_, which cannot be locked twice by one thread; seconds() takes no lock
    // and can be called from here.
    void draw_locked() {
        constexpr int kWidth = 30;
        // Rounds down: 5 of 20 files fill 30 * 5 / 20 = 7 cells. An empty batch counts as full,
        // which avoids a division by zero.
        const int filled = files_ ? static_cast<int>(kWidth * done_ / files_) : kWidth;
        const double elapsed = seconds();
        std::fprintf(stderr, "\r[%s%s] %zu/%zu files, %ld pages, %.1f pages/s",
                     std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                     done_, files_, pages_, elapsed > 0 ? pages_ / elapsed : 0.0);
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

bool write_json(const std::string& path, const nlohmann::ordered_json& json, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << JsonText(json) << '\n';
    // Closing flushes the buffer, so the test below also sees a write that fails late, as on a
    // full disk. A failed open leaves the stream bad as well.
    out.close();
    if (!out) error = "cannot write " + path;
    return static_cast<bool>(out);
}

}  // namespace

std::vector<std::string> CollectInputs(const std::vector<std::string>& inputs, int& missing) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code code;
        if (fs::is_directory(input, code)) {
            std::vector<std::string> found;
            for (const auto& entry : fs::directory_iterator(input, code))
                if (entry.is_regular_file(code) && is_page_file(entry.path()))
                    found.push_back(entry.path().string());
            // Directory order is unspecified. Each directory is sorted by itself, so the inputs
            // keep the order they were given in.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::exists(input, code)) {
            // A file named outright is taken whatever its extension.
            files.push_back(input);
        } else {
            std::fprintf(stderr, "qkpage: %s: no such file or directory\n", input.c_str());
            ++missing;
        }
    }
    return files;
}

std::vector<std::string> OutputStems(const std::vector<std::string>& files) {
    // All stems are counted before any name is chosen, so the first of two clashing files gets its
    // extension too: a/scan.tif, b/scan.png and page.pbm give scan.tif, scan.png and page.
    std::map<std::string, int> uses;
    for (const std::string& file : files)
        ++uses[fs::path(file).stem().string()];
    std::vector<std::string> stems;
    for (const std::string& file : files) {
        const fs::path path(file);
        const std::string stem = path.stem().string();
        stems.push_back(uses[stem] > 1 ? path.filename().string() : stem);
    }
    return stems;
}

int RunBatch(const std::vector<std::string>& files, const BatchOptions& options) {
    std::error_code code;
    fs::create_directories(options.out_dir, code);
    if (!fs::is_directory(options.out_dir)) {
        std::fprintf(stderr, "qkpage: cannot make the output folder %s\n", options.out_dir.c_str());
        return 1;
    }
    const std::vector<std::string> stems = OutputStems(files);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than files, and at least one: 3 files on 8 cores get 3 threads. The core
    // count above may be reported as 0, hence its own minimum.
    const std::size_t jobs = std::max<std::size_t>(
        1, std::min<std::size_t>(options.jobs > 0 ? options.jobs : cores, files.size()));
    Progress progress(files.size(), options.progress && isatty(STDERR_FILENO));
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            // A copy for each file, since the overlay path differs and the options are shared by
            // all workers.
            FileOptions file = options.file;
            const std::string base = options.out_dir + "/" + stems[i];
            if (options.overlays) file.overlay = base + ".png";
            FileResult result = ProcessFile(files[i], fs::path(files[i]).filename().string(), file);
            if (result.ok && !write_json(base + ".json", result.json, result.error))
                result.ok = false;
            if (!result.ok) {
                ++failed;
                // Reported before file_done: once the last file is counted, watch clears the bar
                // and returns, and a later report would draw it again.
                progress.report("qkpage: " + files[i] + ": " + result.error);
            }
            progress.file_done(result.ok ? result.pages : 0);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < jobs; ++k)
        workers.emplace_back(work);
    progress.watch();
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = progress.seconds();
    std::printf("qkpage: %zu files, %ld pages in %.2f s: %.2f pages/s with %zu threads%s\n",
                files.size(), progress.pages(), seconds,
                seconds > 0 ? progress.pages() / seconds : 0.0, jobs,
                failed ? (", " + std::to_string(failed.load()) + " failed").c_str() : "");
    return failed ? 1 : 0;
}

}  // namespace qkpage

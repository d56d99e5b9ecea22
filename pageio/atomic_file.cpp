#include "atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace qkpage {
namespace {

constexpr char kTemporaryMark[] = ".qkpage-tmp-";
// Names already taken (another writer's temporary file) are retried with the next
// number; this many failures in a row mean something else is wrong.
constexpr int kOpenAttempts = 100;

// The folder part of a path, with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What makes temporary names unique across processes and machines sharing a folder
// (the process id alone can repeat on another machine), drawn once a process.
std::string process_tag() {
    static const std::string tag = [] {
        std::random_device source;
        const unsigned long random = (static_cast<unsigned long>(source()) << 16) ^ source();
        return std::to_string(getpid()) + "-" + std::to_string(random & 0xFFFFFFFFul);
    }();
    return tag;
}

std::string failure(const std::string& path, int code) {
    return "cannot write " + path + ": " + std::strerror(code);
}

}  // namespace

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      stream_(std::exchange(other.stream_, nullptr)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const std::string& path, std::string* error) {
    Discard();
    static std::atomic<unsigned long> counter{0};
    const std::string stem = folder_of(path) + "." + name_of(path) + kTemporaryMark + process_tag();
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const std::string candidate = stem + "-" + std::to_string(counter++);
        // 0666 and the user's umask: the permissions any newly written file gets.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        stream_ = fdopen(fd, "wb");
        if (!stream_) {
            const int code = errno;
            ::close(fd);
            ::unlink(candidate.c_str());
            errno = code;
            break;
        }
        path_ = path;
        temporary_ = candidate;
        return true;
    }
    if (error) *error = failure(path, errno);
    return false;
}

bool AtomicFile::Commit(const std::string& final_path, std::string* error) {
    const std::string target = final_path.empty() ? path_ : final_path;
    if (!stream_) {
        if (error) *error = failure(target, EBADF);
        return false;
    }
    CommitGroup* group = CommitGroup::Active();
    int code = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) code = errno ? errno : EIO;
    // Synced before the rename, so that even a machine that stops cannot show a
    // complete name over incomplete bytes.
    if (!code && !group && fsync(fileno(stream_)) != 0) code = errno;
    if (std::fclose(std::exchange(stream_, nullptr)) != 0 && !code) code = errno;
    if (!code && group) {
        group->Queue(std::exchange(temporary_, std::string()), target);
        return true;
    }
    if (!code && std::rename(temporary_.c_str(), target.c_str()) != 0) code = errno;
    if (code) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        if (error) *error = failure(target, code);
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (stream_) std::fclose(std::exchange(stream_, nullptr));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

namespace {

std::atomic<CommitGroup*> active_group{nullptr};

// Makes the bytes of the queued files durable: one sync of the file system that holds
// `folder` when the system has it, else a sync of each. The files that could not be
// synced come back with their error numbers.
std::vector<std::pair<std::size_t, int>> sync_files(
    const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<std::size_t, int>> failed;
#if defined(__linux__)
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (synced) return failed;
#else
    (void)folder;
#endif
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int fd = ::open(files[i].first.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) failed.emplace_back(i, errno);
        if (fd >= 0) ::close(fd);
    }
    return failed;
}

}  // namespace

CommitGroup::CommitGroup(const std::string& folder, std::function<void(const std::string&)> report)
    : folder_(folder), report_(std::move(report)) {
    active_group.store(this);
    thread_ = std::thread([this] { run(); });
}

CommitGroup::~CommitGroup() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    Flush();
    active_group.store(nullptr);
}

CommitGroup* CommitGroup::Active() {
    return active_group.load();
}

void CommitGroup::Queue(std::string temporary, std::string final_path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.emplace_back(std::move(temporary), std::move(final_path));
    }
    wake_.notify_one();
}

int CommitGroup::Flush() {
    std::lock_guard<std::mutex> flushing(flushing_);
    std::vector<std::pair<std::string, std::string>> files;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        files.swap(queued_);
    }
    if (files.empty()) return 0;
    std::vector<int> codes(files.size(), 0);
    for (const auto& [index, code] : sync_files(folder_, files))
        codes[index] = code;
    int failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [temporary, final_path] = files[i];
        int code = codes[i];
        if (!code && std::rename(temporary.c_str(), final_path.c_str()) != 0) code = errno;
        if (!code) continue;
        ::unlink(temporary.c_str());
        ++failed;
        if (report_) report_(failure(final_path, code));
    }
    return failed;
}

void CommitGroup::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;  // the destructor flushes what is left
        lock.unlock();
        Flush();
        lock.lock();
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    AtomicFile file;
    if (!file.Open(path, error)) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    return file.Commit(path, error);
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t mark = name.find(kTemporaryMark);
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1;
}

int RemoveStaleTemporaries(const std::vector<std::string>& paths) {
    std::map<std::string, std::set<std::string>> names_by_folder;
    for (const std::string& path : paths)
        names_by_folder[folder_of(path)].insert(name_of(path));
    int removed = 0;
    for (const auto& [folder, names] : names_by_folder) {
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        if (!dir) continue;  // not made yet: nothing was left there
        std::vector<std::string> stale;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (!IsTemporaryName(name)) continue;
            // ".NAME.qkpage-tmp-..." was opened for NAME.
            const std::string opened_for = name.substr(1, name.rfind(kTemporaryMark) - 1);
            if (names.count(opened_for)) stale.push_back(folder + name);
        }
        closedir(dir);
        for (const std::string& path : stale)
            removed += ::unlink(path.c_str()) == 0;
    }
    return removed;
}

}  // namespace qkpage

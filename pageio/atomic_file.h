#ifndef QKPAGE_ATOMIC_FILE_H
#define QKPAGE_ATOMIC_FILE_H

// Writing result files so that a result's name never holds a partial file: the bytes go
// to a temporary file in the same folder, ".NAME.qkpage-tmp-UNIQUE" (NAME the name it
// was opened for), which is synced and renamed into place only once complete. A run
// killed while writing leaves at most such a temporary file, which the next run over
// the same results removes (RemoveStaleTemporaries).

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qkpage {

class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    // Closes and removes the temporary file unless it was committed.
    ~AtomicFile();

    // Creates a new temporary file in the folder of `path` (the folder must exist).
    // False with `error` set to "cannot write PATH: <system's reason>" when it cannot.
    bool Open(const std::string& path, std::string* error);

    // The open temporary file to write to; null before Open and after Commit.
    std::FILE* stream() const { return stream_; }

    // Flushes and syncs the bytes, closes the file and renames it to `final_path`,
    // which must lie in the same folder as the path given to Open (empty: that path),
    // replacing any file there. False with `error` set ("cannot write PATH: <reason>")
    // and the temporary file removed when any step fails, write errors included.
    // While a CommitGroup is active, the sync and the rename are left to it: the file
    // is closed, its write errors reported, and it is queued with the group.
    bool Commit(const std::string& final_path, std::string* error);

    // Closes and removes the temporary file; nothing is written under the final name.
    void Discard();

  private:
    std::string path_;       // what Open was given
    std::string temporary_;  // the temporary file's path
    std::FILE* stream_ = nullptr;
};

// Commits made durable together. Syncing each result on its own makes every writer wait
// for the disk, which on a batch of many workers costs a fifth of its pages. A group
// takes that wait off the writers: a thread of its own syncs the file system once for
// all the files queued since its last sync (syncfs where the system has it, else each
// file) and then renames them in the order they were committed, so that a file's
// pictures still reach their names before its JSON. It starts as soon as a file is
// queued; whatever is queued while it syncs waits for the next sync, so the busier the
// writers, the more files a sync covers. A run killed meanwhile leaves the queued files
// under their temporary names, which the next run removes. One group is active at a
// time (AtomicFile::Commit queues with the active one).
class CommitGroup {
  public:
    // `folder` is where the results go (its file system is the one synced);
    // `report` receives the line of a file that could not be renamed or synced
    // ("cannot write PATH: <reason>"), from the group's thread.
    CommitGroup(const std::string& folder, std::function<void(const std::string&)> report);
    // Commits what is queued, stops the thread and stops being the active group.
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    // Syncs and renames everything queued so far. Returns how many files failed.
    int Flush();

    // Queues a closed temporary file for its final name (AtomicFile::Commit does).
    void Queue(std::string temporary, std::string final_path);

    // The group that AtomicFile::Commit queues with, or null.
    static CommitGroup* Active();

  private:
    void run();

    std::string folder_;
    std::function<void(const std::string&)> report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::pair<std::string, std::string>> queued_;  // temporary, final
    std::mutex flushing_;  // one flush at a time keeps the renames in queue order
    std::thread thread_;
};

// Writes `bytes` to `path` through an AtomicFile. False with `error` set as above.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

// Whether `name` (a file name without folder) is a temporary file name of AtomicFile.
bool IsTemporaryName(const std::string& name);

// Removes the temporary files that writers of `paths` left behind when they were
// stopped (each folder is read once); other files are not touched. Returns how many
// were removed. Only for runs that own these results: a writer still running would
// lose its temporary file and report an error.
int RemoveStaleTemporaries(const std::vector<std::string>& paths);

}  // namespace qkpage

#endif

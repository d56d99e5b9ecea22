#ifndef QKPAGE_ATOMIC_FILE_H
#define QKPAGE_ATOMIC_FILE_H

// Writing result files so that a result's name never holds a partial file: the bytes go
// to a temporary file in the same folder, ".NAME.qkpage-tmp-UNIQUE" (NAME the name it
// was opened for), which is synced and renamed into place only once complete. A run
// killed while writing leaves at most such a temporary file, which the next run over
// the same results removes (RemoveStaleTemporaries).

#include <cstdio>
#include <string>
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
    bool Commit(const std::string& final_path, std::string* error);

    // Closes and removes the temporary file; nothing is written under the final name.
    void Discard();

  private:
    std::string path_;       // what Open was given
    std::string temporary_;  // the temporary file's path
    std::FILE* stream_ = nullptr;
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

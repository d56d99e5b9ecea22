#ifndef QK_TESTS_FILE_TEST_SUPPORT_H
#define QK_TESTS_FILE_TEST_SUPPORT_H

// Helpers of the file tests: an owning handle for file records, a temporary
// directory made for one test and removed after it, and whole-file reading.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qktoolbox.h"

struct FileDeleter {
    void operator()(_qk_file* file) const { QKFileDestroy(file); }
};
using FilePtr = std::unique_ptr<_qk_file, FileDeleter>;

// A fresh directory under the system's temporary directory, removed with all its
// contents when the object goes away.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qkfile-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (mkdtemp(name.data())) path_ = name.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    // The path of `name` inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The library takes char* paths and texts; these give writable copies.
inline std::vector<char> Chars(const std::string& text) {
    std::vector<char> chars(text.begin(), text.end());
    chars.push_back(0);
    return chars;
}

inline bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

#endif

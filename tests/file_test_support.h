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

#include "handles.h"
#include "qktoolbox.h"
#include "temp_dir.h"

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

#ifndef QK_FILE_INTERNAL_H
#define QK_FILE_INTERNAL_H

// Limits shared by the file record's operations.

#include "qktoolbox.h"

namespace qk_file {

constexpr int kInitialBufferSize = 2048;  // a new memory file's buffer
constexpr int kLineLimitA = 2047;         // characters an 8-bit line read delivers at most
constexpr int kLineBytesA = kLineLimitA + 1;
constexpr int kLineLimitW = 1023;  // units a 16-bit line read delivers at most
constexpr int kNameCopy = 1024;    // characters of the path kept in file_name
constexpr int kModeCopy = 20;      // characters of the mode kept in open_mode

constexpr unsigned short kCarriageReturn = 13;
constexpr unsigned short kLineFeed = 10;
constexpr unsigned char kByteOrderMark[2] = {0xFF, 0xFE};  // U+FEFF, little-endian

}  // namespace qk_file

#endif

// Fuzz target for the memory file's line readers: the input is written into a memory
// file in pieces of a few sizes taken from its first bytes, then read to the end with
// the 8-bit and with the 16-bit reader. Every line is compared with a plain reference
// of the line rules, and every read must make progress and stay in its limits.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qktoolbox.h"

namespace {

constexpr int kLimitA = 2047;
constexpr int kLimitW = 1023;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The 8-bit rule: copy up to the end, a CR (with a following LF), or an LF, at most
// kLimitA bytes. Returns the number copied and moves `position`.
int reference_line_a(const uint8_t* data, int size, int& position) {
    int copied = 0;
    while (position < size) {
        const uint8_t byte = data[position++];
        if (byte == 13) {
            if (position < size && data[position] == 10) ++position;
            break;
        }
        if (byte == 10) break;
        if (++copied == kLimitA) break;
    }
    return copied;
}

int reference_line_w(const uint8_t* data, int size, int& position) {
    int copied = 0;
    while (size - position >= 2) {
        const unsigned unit = data[position] | (data[position + 1] << 8);
        position += 2;
        if (unit == 13) {
            if (size - position >= 2 && data[position] == 10 && data[position + 1] == 0)
                position += 2;
            break;
        }
        if (unit == 10) break;
        if (++copied == kLimitW) break;
    }
    return copied;
}

void read_all_a(_qk_file* file, const uint8_t* data, int size) {
    int position = file->read_position;
    const int start = position;
    for (int calls = 0;; ++calls) {
        check(calls <= size - start + 1);
        const int before = position;
        const int copied = reference_line_a(data, size, position);
        char* line = QKFileReadLineA(file);
        if (before >= size) {
            check(line == nullptr);
            return;
        }
        check(line == file->line);
        check(file->read_position == position && position > before);
        for (int i = 0; i < copied; ++i)
            check(line[i] == static_cast<char>(data[before + i]));
        check(line[copied] == 0);
    }
}

void read_all_w(_qk_file* file, const uint8_t* data, int size) {
    int position = file->read_position;
    if (position == 0 && size >= 2 && data[0] == 0xFF && data[1] == 0xFE) position = 2;
    const int start = position;
    for (int calls = 0;; ++calls) {
        check(calls <= (size - start) / 2 + 1);
        const int before = position;
        const int copied = reference_line_w(data, size, position);
        unsigned short* line = QKFileReadLineW(file);
        if (size - before < 2) {
            check(line == nullptr);
            check(file->read_position == before || before >= size);
            check(QKFileReadLineW(file) == nullptr);  // null stays null
            return;
        }
        check(line == reinterpret_cast<unsigned short*>(file->line));
        check(file->read_position == position && position > before);
        for (int i = 0; i < copied; ++i) {
            const unsigned short unit =
                static_cast<unsigned short>(data[before + 2 * i] | (data[before + 2 * i + 1] << 8));
            unsigned short got;
            std::memcpy(&got, file->line + 2 * i, sizeof got);
            check(got == unit);
        }
        unsigned short end;
        std::memcpy(&end, file->line + 2 * copied, sizeof end);
        check(end == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int length = static_cast<int>(size);
    const int pieces[] = {
        size > 0 ? 1 + data[0] % 64 : 1,
        size > 1 ? 1 + data[1] * 37 : 2048,
        length > 0 ? length : 1,
    };
    for (int piece : pieces) {
        _qk_file* file = QKFileCreate(QK_FILE_MEMORY, 0);
        if (!file) return 0;
        for (int at = 0; at < length; at += piece) {
            const int count = length - at < piece ? length - at : piece;
            check(QKFileWrite(file, const_cast<unsigned char*>(data + at), count) == 1);
        }
        check(file->data_length == length && file->buffer_size >= length);
        check(length == 0 || std::memcmp(file->data, data, size) == 0);

        check(QKFileSeek(file, QK_FILE_SEEK_START, 0) == 0);
        read_all_a(file, data, length);
        check(QKFileSeek(file, QK_FILE_SEEK_START, 0) == 0);
        read_all_w(file, data, length);

        // Again from an odd place, so that 16-bit units straddle the input's pairs.
        const int start = size > 2 ? data[2] % length : 0;
        QKFileSeek(file, QK_FILE_SEEK_START, start);
        read_all_a(file, data, length);
        QKFileSeek(file, QK_FILE_SEEK_START, start);
        read_all_w(file, data, length);
        QKFileDestroy(file);
    }
    return 0;
}

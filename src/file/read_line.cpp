// Line reading in 8-bit and 16-bit (little-endian) form.

#include <cstdio>
#include <cstring>

#include "file/file_internal.h"

using namespace qk_file;

namespace {

// Units go through memcpy into the record's byte buffer, which callers read as
// 16-bit units; the buffer sits at an even offset of the record.
void put_unit(_qk_file* file, int index, unsigned short unit) {
    std::memcpy(file->line + 2 * index, &unit, sizeof unit);
}

unsigned short unit_at(const unsigned char* data, int position) {
    return static_cast<unsigned short>(data[position] | (data[position + 1] << 8));
}

char* memory_line_a(_qk_file* file) {
    const unsigned char* data = file->data;
    const int end = file->data_length;
    int position = file->read_position;
    if (!data || position >= end) return nullptr;
    int copied = 0;
    while (position < end) {
        const unsigned char byte = data[position];
        if (byte == kCarriageReturn) {
            ++position;
            if (position < end && data[position] == kLineFeed) ++position;
            break;
        }
        ++position;
        if (byte == kLineFeed) break;
        file->line[copied++] = static_cast<char>(byte);
        if (copied == kLineLimitA) break;
    }
    file->line[copied] = 0;
    file->read_position = position;
    return file->line;
}

unsigned short* memory_line_w(_qk_file* file) {
    const unsigned char* data = file->data;
    const int end = file->data_length;
    int position = file->read_position;
    if (!data || position >= end) return nullptr;
    if (position == 0 && end >= 2 && data[0] == kByteOrderMark[0] && data[1] == kByteOrderMark[1])
        position = 2;
    // Only whole units are read: a last odd byte is left alone, and a remainder of
    // that byte alone ends the reading instead of giving empty lines forever.
    if (end - position < 2) {
        file->read_position = position;
        return nullptr;
    }
    int copied = 0;
    while (end - position >= 2) {
        const unsigned short unit = unit_at(data, position);
        if (unit == kCarriageReturn) {
            position += 2;
            if (end - position >= 2 && unit_at(data, position) == kLineFeed) position += 2;
            break;
        }
        position += 2;
        if (unit == kLineFeed) break;
        put_unit(file, copied++, unit);
        if (copied == kLineLimitW) break;
    }
    put_unit(file, copied, 0);
    file->read_position = position;
    return reinterpret_cast<unsigned short*>(file->line);
}

// Reads the next block of at most 1023 units, so that the terminating zero unit
// never displaces a unit read: the next call goes on with the unit after the block.
unsigned short* stream_line_w(_qk_file* file) {
    if (!file->stream) return nullptr;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(file->line);
    const std::size_t units = std::fread(bytes, 2, kLineLimitW, file->stream);
    if (units == 0) return nullptr;
    for (std::size_t i = 0; i < units; ++i)
        put_unit(file, static_cast<int>(i), unit_at(bytes, static_cast<int>(2 * i)));
    put_unit(file, static_cast<int>(units), 0);
    return reinterpret_cast<unsigned short*>(file->line);
}

}  // namespace

char* QKFileReadLineA(_qk_file* file) {
    if (!file) return nullptr;
    switch (file->storage) {
        case QK_FILE_STREAM:
            if (!file->stream) return nullptr;
            return std::fgets(file->line, kLineBytesA, file->stream);
        case QK_FILE_MEMORY:
            return memory_line_a(file);
        default:
            return nullptr;
    }
}

unsigned short* QKFileReadLineW(_qk_file* file) {
    if (!file) return nullptr;
    switch (file->storage) {
        case QK_FILE_STREAM:
            return stream_line_w(file);
        case QK_FILE_MEMORY:
            return memory_line_w(file);
        default:
            return nullptr;
    }
}

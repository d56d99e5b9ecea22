// Positioning a file: fseek for streams, the read position for memory files.

#include <climits>
#include <cstdio>

#include "file/file_internal.h"

namespace {

// Positions are computed in 64 bits and kept within int, so that no offset can make
// them overflow.
int clamp(long long value, long long low, long long high) {
    return static_cast<int>(value < low ? low : value > high ? high : value);
}

int stream_seek(_qk_file* file, int origin, int offset) {
    int whence;
    switch (origin) {
        case QK_FILE_SEEK_START:
            whence = SEEK_SET;
            break;
        case QK_FILE_SEEK_END:
            whence = SEEK_END;
            break;
        case QK_FILE_SEEK_CURRENT:
            whence = SEEK_CUR;
            break;
        default:
            return file->storage;
    }
    if (!file->stream) return -1;
    return std::fseek(file->stream, offset, whence);
}

int memory_seek(_qk_file* file, int origin, int offset) {
    const long long length = file->data_length;
    switch (origin) {
        case QK_FILE_SEEK_START:
            file->read_position = clamp(offset, 0, length);
            return file->read_position;
        case QK_FILE_SEEK_END:
            // Counted back from the end; a negative offset may leave the position
            // past the contents, where reading finds nothing.
            file->read_position = clamp(length - offset, 0, INT_MAX);
            return file->read_position;
        case QK_FILE_SEEK_CURRENT:
            file->read_position =
                clamp(static_cast<long long>(file->read_position) + offset, 0, length);
            return file->data_length;
        default:
            return file->storage;
    }
}

}  // namespace

int QKFileSeek(_qk_file* file, int origin, int offset) {
    if (!file) return -1;
    switch (file->storage) {
        case QK_FILE_STREAM:
            return stream_seek(file, origin, offset);
        case QK_FILE_MEMORY:
            return memory_seek(file, origin, offset);
        default:
            return file->storage;
    }
}

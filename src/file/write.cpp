// Writing to a file: one item to a stream, or appended to a memory file's buffer.

#include <climits>
#include <cstdio>
#include <cstring>

#include "file/file_internal.h"
#include "frame/frame_internal.h"

namespace {

unsigned char memory_write(_qk_file* file, const unsigned char* bytes, int byte_count) {
    const long long need = static_cast<long long>(file->data_length) + byte_count;
    if (need > INT_MAX) return 0;
    // A buffer that the write would fill exactly counts as full and grows too.
    if (need >= file->buffer_size) {
        long long grown = 2LL * file->buffer_size;
        if (grown < need) grown = need;
        if (grown > INT_MAX) grown = INT_MAX;
        void* data = QKMemRealloc(qk_pool_id, file->data, static_cast<unsigned long>(grown));
        if (!data) return 0;
        file->data = static_cast<unsigned char*>(data);
        file->buffer_size = static_cast<int>(grown);
    }
    if (byte_count > 0) std::memcpy(file->data + file->data_length, bytes, byte_count);
    file->data_length = static_cast<int>(need);
    const long long position = static_cast<long long>(file->read_position) + byte_count;
    file->read_position = static_cast<int>(position > INT_MAX ? INT_MAX : position);
    return 1;
}

// Bytes that cannot be read as asked: a negative count, or none behind a positive one.
bool unreadable(const unsigned char* bytes, int byte_count) {
    return byte_count < 0 || (!bytes && byte_count > 0);
}

unsigned char write_bytes(_qk_file* file, const unsigned char* bytes, int byte_count) {
    if (!file) return 0;
    switch (file->storage) {
        case QK_FILE_STREAM:
            // One item of byte_count bytes: an empty write counts as a failed item.
            if (!file->stream || unreadable(bytes, byte_count)) return 0;
            return std::fwrite(bytes, static_cast<std::size_t>(byte_count), 1, file->stream) == 1
                       ? 1
                       : 0;
        case QK_FILE_MEMORY:
            if (unreadable(bytes, byte_count)) return 0;
            return memory_write(file, bytes, byte_count);
        default:
            // Neither kind: the bytes are not looked at, and the write succeeds.
            return 1;
    }
}

}  // namespace

unsigned char QKFileWrite(_qk_file* file, char* text) {
    // A null text has no bytes to read: it fails as a negative count would.
    if (!text) return write_bytes(file, nullptr, -1);
    const std::size_t length = std::strlen(text);
    if (length > INT_MAX) return 0;
    return write_bytes(file, reinterpret_cast<const unsigned char*>(text),
                       static_cast<int>(length));
}

unsigned char QKFileWrite(_qk_file* file, unsigned char* bytes, int byte_count) {
    return write_bytes(file, bytes, byte_count);
}

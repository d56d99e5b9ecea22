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

unsigned char write_bytes(_qk_file* file, const unsigned char* bytes, int byte_count) {
    if (!file || byte_count < 0 || (!bytes && byte_count > 0)) return 0;
    switch (file->storage) {
        case QK_FILE_STREAM:
            // One item of byte_count bytes: an empty write counts as a failed item.
            if (!file->stream) return 0;
            return std::fwrite(bytes, static_cast<std::size_t>(byte_count), 1, file->stream) == 1
                       ? 1
                       : 0;
        case QK_FILE_MEMORY:
            return memory_write(file, bytes, byte_count);
        default:
            return 1;
    }
}

}  // namespace

unsigned char QKFileWrite(_qk_file* file, char* text) {
    if (!text) return 0;
    const std::size_t length = std::strlen(text);
    if (length > INT_MAX) return 0;
    return write_bytes(file, reinterpret_cast<const unsigned char*>(text),
                       static_cast<int>(length));
}

unsigned char QKFileWrite(_qk_file* file, unsigned char* bytes, int byte_count) {
    return write_bytes(file, bytes, byte_count);
}

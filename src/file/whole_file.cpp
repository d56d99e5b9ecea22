// Whole-file operations: load a file into a caller buffer, save a record, bytes or text.

#include <cstdio>
#include <cstring>

#include "file/file_internal.h"

namespace {

// Writes `byte_count` bytes to a freshly opened stream and closes it. A short write
// or a failed close (a full disk shows only there) is a failure, not a success.
unsigned char write_and_close(FILE* stream, const void* bytes, std::size_t byte_count) {
    bool written = byte_count == 0 || std::fwrite(bytes, 1, byte_count, stream) == byte_count;
    if (std::fclose(stream) != 0) written = false;
    return written ? 1 : 0;
}

// The binary save shared by the record and byte forms; null bytes give an empty file.
unsigned char save_bytes(const unsigned char* bytes, int byte_count, char* path) {
    if (!path) return 0;
    FILE* stream = std::fopen(path, "wb");
    if (!stream) return 0;
    if (!bytes) return write_and_close(stream, nullptr, 0);
    if (byte_count < 0) {
        // No length to write: the file stays, empty, and the save fails.
        std::fclose(stream);
        return 0;
    }
    return write_and_close(stream, bytes, static_cast<std::size_t>(byte_count));
}

}  // namespace

unsigned char QKFileLoad(char* destination, char* path) {
    if (!destination || !path) return 0;
    FILE* stream = std::fopen(path, "rt");
    if (!stream) return 0;
    long length = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) length = std::ftell(stream);
    if (length < 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return 0;
    }
    // Never more than the length measured, whatever the file does meanwhile: that is
    // what the caller sized the buffer for.
    const std::size_t read = std::fread(destination, 1, static_cast<std::size_t>(length), stream);
    std::fclose(stream);
    return read == static_cast<std::size_t>(length) ? 1 : 0;
}

unsigned char QKFileSave(_qk_file* file, char* path) {
    if (!file) return 0;
    return save_bytes(file->data, file->data_length, path);
}

unsigned char QKFileSave(unsigned char* bytes, int byte_count, char* path) {
    return save_bytes(bytes, byte_count, path);
}

unsigned char QKFileSave(char* text, char* path, unsigned char append) {
    if (!path) return 0;
    FILE* stream = std::fopen(path, append ? "at" : "wt");
    if (!stream) return 0;
    return write_and_close(stream, text, text ? std::strlen(text) : 0);
}

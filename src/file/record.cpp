// The file record: creation, opening, closing and release.

#include <cstdio>
#include <cstring>

#include "file/file_internal.h"
#include "frame/frame_internal.h"

using namespace qk_file;

_qk_file* QKFileCreate(int storage, int tag) {
    _qk_file* file = qk_alloc<_qk_file>();
    if (!file) return nullptr;
    file->storage = storage;
    file->tag = tag;
    if (storage == QK_FILE_MEMORY) {
        // Without the buffer the record is still a usable memory file: the first
        // write allocates one.
        file->data = qk_alloc<unsigned char>(kInitialBufferSize);
        if (file->data) file->buffer_size = kInitialBufferSize;
    }
    return file;
}

_qk_file* QKFileOpen(char* path, char* mode_string, int tag) {
    _qk_file* file = qk_alloc<_qk_file>();
    if (!file) return nullptr;
    if (path && mode_string) file->stream = std::fopen(path, mode_string);
    // The record is zero-filled and larger than both copies, so they stay terminated.
    if (path) std::strncpy(file->file_name, path, kNameCopy);
    if (mode_string) std::strncpy(file->open_mode, mode_string, kModeCopy);
    file->storage = QK_FILE_STREAM;
    file->tag = tag;
    return file;
}

void QKFileClose(_qk_file* file) {
    if (!file) return;
    // The counters are cleared even without a buffer: a position moved past the
    // contents by a seek must not survive into the empty file.
    qk_free(file->data);
    file->data = nullptr;
    file->buffer_size = 0;
    file->data_length = 0;
    file->read_position = 0;
    if (file->stream) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    file->storage = QK_FILE_MEMORY;
    file->tag = 1;
}

int QKFileDestroy(_qk_file* file) {
    QKFileClose(file);
    qk_free(file);
    return 1;
}

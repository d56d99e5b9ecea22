// Reading a dictionary from its file format, from a file or from memory. Whatever the
// bytes, the reader touches only its own blocks and needs no recursion.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dictionary/dictionary_internal.h"
#include "frame/frame_internal.h"

namespace {

using qk_dict::kHeaderBytes;
using qk_dict::kLetterBytes;
using qk_dict::kNodeHeadBytes;
using qk_dict::kSlotBytes;

// A stream or a byte range; bytes it cannot give read as zero, as if the file went on
// with zeros.
struct Source {
    FILE* stream;
    const unsigned char* bytes;
    std::size_t size;
    std::size_t position;

    void read(unsigned char* out, std::size_t count) {
        std::memset(out, 0, count);
        if (stream) {
            (void)std::fread(out, 1, count, stream);
            return;
        }
        const std::size_t left = size - position;
        const std::size_t taken = count < left ? count : left;
        if (taken) std::memcpy(out, bytes + position, taken);
        position += taken;
    }
};

std::uint32_t get_le(const unsigned char* in, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

// Marks, during the load, a child slot that was set in the file and whose subtree
// is still to be read. Only its address is used.
_qk_dict_node pending_child;

// Reads one node's bytes: its word end, and a pending mark for every set child slot.
// The writer's addresses in the other slots are not looked at.
void read_node(Source& source, _qk_dict_node* node, unsigned n) {
    unsigned char bytes[qk_dict::kMaxNodeBytes];
    source.read(bytes, qk_dict::node_file_bytes(n));
    node->word_end = bytes[qk_dict::kWordEndOffset] ? 1 : 0;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned char* slot = bytes + kNodeHeadBytes + kSlotBytes * k;
        if (get_le(slot, 4) | get_le(slot + 4, 4)) node->child_table[k] = &pending_child;
    }
}

int to_signed(std::uint32_t value) {
    return value <= 0x7FFFFFFFu ? static_cast<int>(value)
                                : static_cast<int>(static_cast<std::int64_t>(value) - 0x100000000);
}

_qk_dict* load(Source& source) {
    unsigned char header[kHeaderBytes];
    source.read(header, kHeaderBytes);
    const unsigned n = header[1];
    // A node size that does not match the alphabet is no file of ours.
    if (get_le(header + 20, 2) != qk_dict::node_file_bytes(n)) return nullptr;

    unsigned char letter_bytes[kLetterBytes * qk_dict::kMaxLetters];
    source.read(letter_bytes, kLetterBytes * n);
    unsigned short letters[qk_dict::kMaxLetters];
    for (unsigned k = 0; k < n; ++k) {
        letters[k] = static_cast<unsigned short>(get_le(letter_bytes + kLetterBytes * k, 2));
    }
    _qk_dict* dict = dict_record_new(header[0], n, letters);
    if (!dict) return nullptr;
    dict->word_count = to_signed(get_le(header + 16, 4));
    _qk_dict_node* root = dict_node_new(n, nullptr);
    if (!root) {
        QKDictionaryFree(dict);
        return nullptr;
    }
    dict->root = root;
    read_node(source, root, n);

    // Pre-order: the first pending child of the current node is read next; a node
    // without pending children is complete, and its parent link leads back up.
    _qk_dict_node* node = root;
    for (;;) {
        _qk_dict_node** children = node->child_table;
        unsigned k = 0;
        while (k < n && children[k] != &pending_child)
            ++k;
        if (k == n) {
            if (node == root) return dict;
            node = node->parent;
            continue;
        }
        _qk_dict_node* child = dict_node_new(n, node);
        if (!child) {
            // Marks are left only on the way up from here; clear them, then release.
            for (_qk_dict_node* open = node; open; open = open->parent) {
                for (unsigned j = 0; j < n; ++j) {
                    if (open->child_table[j] == &pending_child) open->child_table[j] = nullptr;
                }
            }
            QKDictionaryFree(dict);
            return nullptr;
        }
        children[k] = child;
        read_node(source, child, n);
        node = child;
    }
}

}  // namespace

_qk_dict* dict_load_memory(const unsigned char* bytes, std::size_t size) {
    Source source{nullptr, bytes, bytes ? size : 0, 0};
    return load(source);
}

_qk_dict* QKDictionaryLoad(const char* path) {
    if (!path) return nullptr;
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return nullptr;
    Source source{stream, nullptr, 0, 0};
    _qk_dict* dict = load(source);
    std::fclose(stream);
    return dict;
}

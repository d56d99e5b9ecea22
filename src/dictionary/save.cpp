// Writing a dictionary in its file format: the header with the alphabet, then the
// nodes in pre-order, little-endian whatever the machine.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dictionary/dictionary_internal.h"

namespace {

using qk_dict::kHeaderBytes;
using qk_dict::kLetterBytes;
using qk_dict::kNodeHeadBytes;
using qk_dict::kSlotBytes;

constexpr int kSaveFailed = -1;
// Written in the slot of a present child: readers test child slots only for zero, and
// no address of the writer's memory ends up in the file.
constexpr std::uint64_t kChildPresent = 1;

void put_le(unsigned char* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The header and alphabet; pointer slots and padding are 0.
std::size_t encode_header(const _qk_dict* dict, unsigned char* out) {
    const unsigned n = dict->alphabet_size;
    const std::size_t size = kHeaderBytes + kLetterBytes * n;
    std::memset(out, 0, size);
    out[0] = dict->alphabet_id;
    out[1] = static_cast<unsigned char>(n);
    put_le(out + 16, static_cast<std::uint32_t>(dict->word_count), 4);
    put_le(out + 20, qk_dict::node_file_bytes(n), 2);
    for (unsigned k = 0; k < n; ++k)
        put_le(out + kHeaderBytes + kLetterBytes * k, dict->alphabet[k], 2);
    return size;
}

// One node: parent and child-table slots 0, word_end, and 1 for each present child.
std::size_t encode_node(const _qk_dict_node* node, unsigned n, unsigned char* out) {
    const std::size_t size = qk_dict::node_file_bytes(n);
    std::memset(out, 0, size);
    out[qk_dict::kWordEndOffset] = node->word_end ? 1 : 0;
    for (unsigned k = 0; k < n; ++k) {
        if (node->child_table[k]) put_le(out + kNodeHeadBytes + kSlotBytes * k, kChildPresent, 8);
    }
    return size;
}

// Hands the file to `sink` piece by piece; false as soon as the sink refuses a piece.
// The pre-order walk keeps no stack of its own: from a finished node the parent link
// leads back up, and the node's place among its siblings says where to go on.
template <typename Sink>
bool write_dictionary(const _qk_dict* dict, Sink& sink) {
    unsigned char piece[qk_dict::kMaxNodeBytes];
    static_assert(qk_dict::kMaxNodeBytes >= kHeaderBytes + kLetterBytes * qk_dict::kMaxLetters,
                  "the piece buffer holds a header too");
    const unsigned n = dict->alphabet_size;
    if (!sink(piece, encode_header(dict, piece))) return false;
    const _qk_dict_node* root = dict->root;
    const _qk_dict_node* node = root;
    if (!sink(piece, encode_node(node, n, piece))) return false;
    unsigned next = 0;  // the next child slot of `node` to visit
    for (;;) {
        _qk_dict_node* const* children = node->child_table;
        while (next < n && !children[next])
            ++next;
        if (next < n) {
            node = children[next];
            if (!sink(piece, encode_node(node, n, piece))) return false;
            next = 0;
            continue;
        }
        if (node == root) return true;
        const _qk_dict_node* parent = node->parent;
        unsigned k = 0;
        while (parent->child_table[k] != node)
            ++k;
        next = k + 1;
        node = parent;
    }
}

struct StreamSink {
    FILE* stream;
    bool operator()(const unsigned char* bytes, std::size_t size) {
        return std::fwrite(bytes, 1, size, stream) == size;
    }
};

struct MemorySink {
    unsigned char* out;
    std::size_t capacity;
    std::size_t used;
    bool operator()(const unsigned char* bytes, std::size_t size) {
        if (capacity - used < size) return false;
        std::memcpy(out + used, bytes, size);
        used += size;
        return true;
    }
};

struct CountingSink {
    std::size_t used;
    bool operator()(const unsigned char*, std::size_t size) {
        used += size;
        return true;
    }
};

}  // namespace

std::size_t dict_file_size(const _qk_dict* dict) {
    CountingSink sink{0};
    write_dictionary(dict, sink);
    return sink.used;
}

bool dict_write_memory(const _qk_dict* dict, unsigned char* out, std::size_t capacity) {
    MemorySink sink{out, capacity, 0};
    return write_dictionary(dict, sink);
}

int QKDictionarySave(_qk_dict* dict, const char* path) {
    if (!dict || !path) return kSaveFailed;
    FILE* stream = std::fopen(path, "wb");
    if (!stream) return kSaveFailed;
    StreamSink sink{stream};
    const bool written = write_dictionary(dict, sink);
    const int closed = std::fclose(stream);
    if (!written) return kSaveFailed;
    return closed;
}

#ifndef QK_DICTIONARY_INTERNAL_H
#define QK_DICTIONARY_INTERNAL_H

// Operations shared by the dictionary's files: the alphabets, node blocks, the
// release of a tree, and the file format driven from memory (for tests and fuzzing).

#include <cstddef>

#include "qktoolbox.h"

namespace qk_dict {

constexpr unsigned kMaxLetters = 255;
// The file format, whatever the machine: a header of 32 bytes before the 2-byte
// letters, and nodes of a 24-byte head followed by one 8-byte slot per letter.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kLetterBytes = 2;
constexpr std::size_t kNodeHeadBytes = 24;
constexpr std::size_t kSlotBytes = 8;
constexpr std::size_t kWordEndOffset = 16;
constexpr std::size_t kMaxNodeBytes = kNodeHeadBytes + kSlotBytes * kMaxLetters;

// Bytes of one node of an n-letter alphabet in the file: 8n + 24.
constexpr std::size_t node_file_bytes(unsigned n) {
    return kNodeHeadBytes + kSlotBytes * n;
}

}  // namespace qk_dict

// The letters and their count of a built-in alphabet id; false for any other id.
bool dict_builtin_alphabet(unsigned char alphabet_id, const unsigned short** letters,
                           unsigned* count);

// The position of `code` in the dictionary's alphabet (its first one), or -1.
int dict_letter_position(const _qk_dict* dict, unsigned short code);

// A new record block holding a copy of the n letters, with node_size set and no root;
// null when memory is exhausted.
_qk_dict* dict_record_new(unsigned char alphabet_id, unsigned n, const unsigned short* letters);

// A new zero-filled node for an n-letter alphabet below `parent`, its child table set;
// null when memory is exhausted.
_qk_dict_node* dict_node_new(unsigned n, _qk_dict_node* parent);

// Releases `root` and everything below it, children before their parents, without
// recursion (the parent links lead back up). Null is allowed.
void dict_tree_free(_qk_dict_node* root, unsigned n);

// The dictionary read from `size` bytes of the file format, as QKDictionaryLoad reads
// a file.
_qk_dict* dict_load_memory(const unsigned char* bytes, std::size_t size);

// The size in bytes of the dictionary's file.
std::size_t dict_file_size(const _qk_dict* dict);

// Writes the dictionary's file into `out`; false, with `out` partly written, when
// `capacity` is smaller than dict_file_size.
bool dict_write_memory(const _qk_dict* dict, unsigned char* out, std::size_t capacity);

#endif

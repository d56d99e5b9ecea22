// Creating and releasing dictionaries and their nodes.

#include <cstddef>

#include "dictionary/dictionary_internal.h"
#include "frame/frame_internal.h"

namespace {

// On 64-bit machines the record and a node are laid out as the file's header and
// nodes; the file itself is written byte by byte and does not depend on this.
static_assert(sizeof(void*) != 8 || sizeof(_qk_dict) == qk_dict::kHeaderBytes,
              "the record has the header's layout");
static_assert(sizeof(void*) != 8 || offsetof(_qk_dict_node, children) == qk_dict::kNodeHeadBytes,
              "a node's children follow its 24-byte head");

// The bytes of a node block with n child entries (never less than the declared record).
std::size_t node_block_bytes(unsigned n) {
    const std::size_t needed = offsetof(_qk_dict_node, children) + n * sizeof(_qk_dict_node*);
    return needed > sizeof(_qk_dict_node) ? needed : sizeof(_qk_dict_node);
}

}  // namespace

_qk_dict* dict_record_new(unsigned char alphabet_id, unsigned n, const unsigned short* letters) {
    auto* block = qk_alloc<unsigned char>(sizeof(_qk_dict) + n * sizeof(unsigned short));
    if (!block) return nullptr;
    auto* dict = reinterpret_cast<_qk_dict*>(block);
    dict->alphabet_id = alphabet_id;
    dict->alphabet_size = static_cast<unsigned char>(n);
    dict->alphabet = reinterpret_cast<unsigned short*>(block + sizeof(_qk_dict));
    for (unsigned k = 0; k < n; ++k)
        dict->alphabet[k] = letters[k];
    dict->word_count = 0;
    dict->node_size = static_cast<unsigned short>(qk_dict::node_file_bytes(n));
    return dict;
}

_qk_dict_node* dict_node_new(unsigned n, _qk_dict_node* parent) {
    auto* node = reinterpret_cast<_qk_dict_node*>(qk_alloc<unsigned char>(node_block_bytes(n)));
    if (!node) return nullptr;
    node->parent = parent;
    node->child_table = node->children;
    return node;
}

void dict_tree_free(_qk_dict_node* root, unsigned n) {
    _qk_dict_node* node = root;
    while (node) {
        _qk_dict_node** children = node->child_table;
        unsigned k = 0;
        while (k < n && !children[k])
            ++k;
        if (k < n) {
            node = children[k];
            continue;
        }
        // No children left: unhook the node from its parent and go back up.
        _qk_dict_node* parent = node == root ? nullptr : node->parent;
        if (parent) {
            _qk_dict_node** siblings = parent->child_table;
            for (unsigned j = 0; j < n; ++j) {
                if (siblings[j] == node) {
                    siblings[j] = nullptr;
                    break;
                }
            }
        }
        qk_free(node);
        node = parent;
    }
}

_qk_dict* QKDictionaryInit(unsigned char alphabet_id, unsigned char alphabet_size,
                           unsigned short* alphabet) {
    const unsigned short* letters = alphabet;
    unsigned n = alphabet_size;
    if (!dict_builtin_alphabet(alphabet_id, &letters, &n) && n > 0 && !letters) return nullptr;
    _qk_dict* dict = dict_record_new(alphabet_id, n, letters);
    if (!dict) return nullptr;
    dict->root = dict_node_new(n, nullptr);
    if (!dict->root) {
        qk_free(dict);
        return nullptr;
    }
    return dict;
}

void QKDictionaryFree(_qk_dict* dict) {
    if (!dict) return;
    dict_tree_free(dict->root, dict->alphabet_size);
    qk_free(dict);
}

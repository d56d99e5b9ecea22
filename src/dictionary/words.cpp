// Adding words to a dictionary and looking them up.

#include "dictionary/dictionary_internal.h"

void QKDictionaryAddWord(_qk_dict* dict, unsigned short* word) {
    if (!dict || !word) return;
    _qk_dict_node* node = dict->root;
    bool made_node = false;
    for (const unsigned short* code = word; *code; ++code) {
        const int k = dict_letter_position(dict, *code);
        if (k < 0) return;
        _qk_dict_node*& child = node->child_table[k];
        if (!child) {
            child = dict_node_new(dict->alphabet_size, node);
            if (!child) return;
            made_node = true;
        }
        node = child;
    }
    node->word_end = 1;
    // Only a word that needed a new node is counted: the empty word, a repeated word
    // and a prefix of a stored word are not.
    if (made_node) ++dict->word_count;
}

int QKDictionaryFindWord(_qk_dict* dict, unsigned short* word) {
    if (!dict || !word) return 0;
    const _qk_dict_node* node = dict->root;
    int known = 0;
    for (const unsigned short* code = word; *code; ++code, ++known) {
        const int k = dict_letter_position(dict, *code);
        if (k < 0 || !node->child_table[k]) return known;
        node = node->child_table[k];
    }
    return node->word_end ? QK_DICT_WORD_STORED : known;
}

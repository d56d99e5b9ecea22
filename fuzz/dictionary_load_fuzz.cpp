// Fuzz target for the dictionary reader: the input is read as a dictionary file from
// memory. A file is refused exactly when its node size does not fit its alphabet;
// a dictionary read from it must write out to a file that reads back to the same
// bytes, and give the same answers to words spelt from the input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/dictionary_internal.h"
#include "qktoolbox.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<unsigned char> written(const _qk_dict* dict) {
    std::vector<unsigned char> bytes(dict_file_size(dict));
    check(dict_write_memory(dict, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _qk_dict* dict = dict_load_memory(data, size);
    const unsigned n = size > 1 ? data[1] : 0;
    const unsigned node_size = (size > 20 ? data[20] : 0) | (size > 21 ? data[21] << 8 : 0);
    check((dict != nullptr) == (node_size == 8 * n + 24));
    if (!dict) return 0;
    check(dict->alphabet_size == n && dict->node_size == node_size && dict->root);

    const std::vector<unsigned char> first = written(dict);
    _qk_dict* again = dict_load_memory(first.data(), first.size());
    check(again != nullptr);
    check(written(again) == first);
    check(again->alphabet_id == dict->alphabet_id && again->word_count == dict->word_count);

    // Words spelt with the input's bytes as letter positions, with an odd code
    // (possibly foreign) now and then.
    std::vector<unsigned short> word;
    for (size_t i = 0; i < size && word.size() < 64; ++i) {
        if (n && data[i] % 7) {
            word.push_back(dict->alphabet[data[i] % n]);
        } else {
            word.push_back(static_cast<unsigned short>(0x100 + data[i]));
        }
        if (word.back() == 0) word.back() = 1;
        word.push_back(0);
        const int found = QKDictionaryFindWord(dict, word.data());
        check(found >= -1 && found <= static_cast<int>(word.size() - 1));
        check(QKDictionaryFindWord(again, word.data()) == found);
        word.pop_back();
    }
    QKDictionaryFree(again);
    QKDictionaryFree(dict);
    return 0;
}

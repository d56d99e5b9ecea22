#ifndef QK_TESTS_DICTIONARY_TEST_SUPPORT_H
#define QK_TESTS_DICTIONARY_TEST_SUPPORT_H

// Helpers of the dictionary tests: an owning handle, words as zero-terminated code
// arrays, a plain model of the letter tree built on std::set, a temporary directory,
// and whole-file reading and writing.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"
#include "temp_dir.h"

using Bytes = std::vector<unsigned char>;

// A writable, zero-terminated copy of a word for the library's unsigned short* API.
inline std::vector<unsigned short> Codes(const std::u16string& word) {
    std::vector<unsigned short> codes(word.begin(), word.end());
    codes.push_back(0);
    return codes;
}

inline void Add(_qk_dict* dict, const std::u16string& word) {
    QKDictionaryAddWord(dict, Codes(word).data());
}

inline int Find(_qk_dict* dict, const std::u16string& word) {
    return QKDictionaryFindWord(dict, Codes(word).data());
}

inline std::u16string Letters(const _qk_dict* dict) {
    return std::u16string(dict->alphabet, dict->alphabet + dict->alphabet_size);
}

// The letter tree as sets of strings: `paths` holds every prefix that has a node (the
// empty one included), `stored` the words that end at a node.
class ReferenceDictionary {
  public:
    explicit ReferenceDictionary(const std::u16string& letters)
        : letters_(letters.begin(), letters.end()) {
        paths_.insert(std::u16string());
    }

    void Add(const std::u16string& word) {
        if (word.empty()) {
            stored_.insert(word);
            return;
        }
        bool made_node = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (!letters_.count(word[i])) return;
            if (paths_.insert(word.substr(0, i + 1)).second) made_node = true;
        }
        stored_.insert(word);
        if (made_node) ++word_count_;
    }

    int Find(const std::u16string& word) const {
        std::size_t known = 0;
        while (known < word.size() && paths_.count(word.substr(0, known + 1)))
            ++known;
        if (known == word.size() && stored_.count(word)) return QK_DICT_WORD_STORED;
        return static_cast<int>(known);
    }

    int word_count() const { return word_count_; }
    const std::set<std::u16string>& paths() const { return paths_; }

  private:
    std::set<char16_t> letters_;
    std::set<std::u16string> paths_;
    std::set<std::u16string> stored_;
    int word_count_ = 0;
};

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

#endif

// The Dictionary class: word lists over a fixed alphabet, and their files.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "common.h"

namespace qkpy {

namespace {

using Dictionary = Owned<_qk_dict, QKDictionaryFree>;

// A word as the zero-terminated 16-bit codes the library reads.
std::vector<unsigned short> word_codes(const std::u32string& word) {
    // Validates each character before narrowing it, and both limits matter. A zero would end the
    // word early for a reader that stops at the terminator, and a character above U+FFFF would
    // lose its high bits in the cast, so U+1F600 would silently turn into the code 0xF600.
    std::vector<unsigned short> codes;
    for (char32_t letter : word) {
        if (letter == 0 || letter > 0xFFFF)
            throw py::value_error("a word holds characters U+0001 to U+FFFF only");
        codes.push_back(static_cast<unsigned short>(letter));
    }
    // The terminator goes on even for an empty word, which becomes the single code 0. A caller
    // that passes a length instead has to drop it again.
    codes.push_back(0);
    return codes;
}

// Widens the 16-bit letters to a string of 32-bit characters. The end comes from alphabet_size,
// not from a terminator.
std::u32string alphabet_of(const Dictionary& self) {
    const _qk_dict* dict = self.get();
    return std::u32string(dict->alphabet, dict->alphabet + dict->alphabet_size);
}

// Factory behind the Python constructor, with two routes: without `letters` the alphabet name
// picks a built-in one and `id` is ignored; with `letters` the name is ignored and `id` labels the
// given alphabet.
std::unique_ptr<Dictionary> create(const std::string& alphabet, py::object letters, int id) {
    if (letters.is_none()) {
        // 0 stands for an unknown name, which works because the built-in ids (1, 101 and 102) are
        // all non-zero.
        unsigned char builtin = alphabet == "latin"    ? QK_DICT_ALPHABET_LATIN
                                : alphabet == "arabic" ? QK_DICT_ALPHABET_ARABIC
                                : alphabet == "uyghur" ? QK_DICT_ALPHABET_UYGHUR
                                                       : 0;
        if (!builtin)
            throw py::value_error("alphabet is 'latin', 'arabic' or 'uyghur', got '" + alphabet +
                                  "'; give your own with letters=");
        return std::make_unique<Dictionary>(QKDictionaryInit(builtin, 0, nullptr));
    }
    // Borrows the range check of word_codes(), then drops the terminator, since the letter count
    // is passed separately and must not include it.
    std::vector<unsigned short> codes = word_codes(letters.cast<std::u32string>());
    codes.pop_back();
    // The count travels as an unsigned char, so 256 letters would wrap to 0.
    if (codes.size() > 255) throw py::value_error("an alphabet holds at most 255 letters");
    // Refuses the built-in ids too, so the id of an own alphabet can't be mistaken for a built-in
    // one.
    if (id < 0 || id > 255 || id == QK_DICT_ALPHABET_LATIN || id == QK_DICT_ALPHABET_ARABIC ||
        id == QK_DICT_ALPHABET_UYGHUR)
        throw py::value_error(
            "the id of an own alphabet lies in 0 to 255 and is not 1, 101 "
            "or 102 (the built-in alphabets)");
    return std::make_unique<Dictionary>(QKDictionaryInit(
        static_cast<unsigned char>(id), static_cast<unsigned char>(codes.size()), codes.data()));
}

void add(Dictionary& self, const std::u32string& word) {
    std::u32string letters = alphabet_of(self);
    // The whole word is checked before the library is called, so a foreign letter at the end
    // leaves the dictionary unchanged. An empty word passes.
    for (char32_t letter : word)
        if (letters.find(letter) == std::u32string::npos)
            throw py::value_error("'" + py::cast(std::u32string(1, letter)).cast<std::string>() +
                                  "' is not a letter of the dictionary's alphabet");
    std::vector<unsigned short> codes = word_codes(word);
    QKDictionaryAddWord(self.get(), codes.data());
}

int find(const Dictionary& self, const std::u32string& word) {
    // Letters outside the alphabet are not refused here, unlike in add(). A character that
    // word_codes() rejects still raises ValueError, also for `word in dictionary`.
    std::vector<unsigned short> codes = word_codes(word);
    return QKDictionaryFindWord(self.get(), codes.data());
}

std::string path_argument(py::handle path) {
    // os.fsdecode takes str, bytes and path objects alike, so save() and load() accept all three.
    return py::str(py::module_::import("os").attr("fsdecode")(path)).cast<std::string>();
}

void save(const Dictionary& self, py::handle path) {
    std::string name = path_argument(path);
    // Cleared first so that an older error isn't blamed on this save. After a failure, a non-zero
    // errno gives OSError and zero gives ValueError.
    errno = 0;
    if (QKDictionarySave(self.get(), name.c_str()) != 0) {
        if (errno) {
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
            throw py::error_already_set();
        }
        throw py::value_error("cannot write the dictionary to '" + name + "'");
    }
}

std::unique_ptr<Dictionary> load(py::handle path) {
    std::string name = path_argument(path);
    // Opened once here only to tell a missing or unreadable file from a bad one.
    std::FILE* file = std::fopen(name.c_str(), "rb");
    struct stat status;
    // Opening a directory for reading can succeed on POSIX systems, so the type is checked on the
    // open file.
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        file = nullptr;
        // Set after fclose(), which may itself change errno. With `file` null, the directory case
        // then shares the error path below.
        errno = EISDIR;
    }
    // errno comes from fopen() or is EISDIR; Python picks the matching OSError subclass from it.
    if (!file) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
        throw py::error_already_set();
    }
    std::fclose(file);
    // The library opens the file again by name, so a null result here is reported as bad content.
    _qk_dict* dict = QKDictionaryLoad(name.c_str());
    if (!dict) throw py::value_error("'" + name + "' is not a dictionary file");
    return std::make_unique<Dictionary>(dict);
}

}  // namespace

void bind_dictionary(py::module_& module) {
    py::class_<Dictionary>(module, "Dictionary", R"doc(
A word list over a fixed alphabet of at most 255 characters (U+0001 to U+FFFF), kept
as a letter tree, with its own portable file format.
)doc")
        .def(py::init(&create), py::arg("alphabet") = "latin", py::arg("letters") = py::none(),
             py::arg("alphabet_id") = 0, R"doc(
Dictionary(alphabet='latin', letters=None, alphabet_id=0)

An empty dictionary over a built-in alphabet ('latin': a to z, 'arabic', 'uyghur'),
or over your own `letters` (a string), whose `alphabet_id` is saved with the file.
)doc")
        .def_static("load", &load, py::arg("path"), R"doc(
A dictionary read from a file written by save(). Raises OSError (FileNotFoundError,
PermissionError, ...) when the file cannot be opened and ValueError when it is not a
dictionary file.
)doc")
        .def("save", &save, py::arg("path"),
             "Writes the dictionary to `path` (created or replaced); OSError on failure.")
        .def("add", &add, py::arg("word"), R"doc(
Adds a word. Raises ValueError for a character outside the alphabet; the empty word
marks the root and is not counted.
)doc")
        .def(
            "__contains__",
            [](const Dictionary& self, const std::u32string& word) {
                // A mere prefix doesn't count: with only "cart" added, find() gives 3 for "car",
                // so `in` is False.
                return find(self, word) == QK_DICT_WORD_STORED;
            },
            py::arg("word"), "word in dictionary: True when the word was added.")
        .def("find", &find, py::arg("word"), R"doc(
-1 when the word is stored; otherwise the length of its longest prefix that the tree
holds (the word's own length when it is only a prefix of stored words).
)doc")
        .def_property_readonly(
            "word_count", [](const Dictionary& self) { return self.get()->word_count; },
            "Words added that needed a new node (a repeated word or a prefix of a stored "
            "word is not counted again).")
        .def_property_readonly("alphabet", &alphabet_of, "The letters, in order, as a string.")
        .def_property_readonly(
            "alphabet_id", [](const Dictionary& self) { return self.get()->alphabet_id; },
            "1 (latin), 101 (arabic), 102 (uyghur), or the id of your own alphabet.")
        .def("__repr__", [](const Dictionary& self) {
            return "<qktoolbox.Dictionary of " + std::to_string(self.get()->word_count) + " words>";
        });
}

}  // namespace qkpy

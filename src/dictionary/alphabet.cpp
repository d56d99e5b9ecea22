// The built-in alphabets and the lookup of a letter's position.

#include "dictionary/dictionary_internal.h"

namespace {

// A letter's index here becomes its child slot in every node. Records copy the letters and files
// carry them, so an existing file keeps its own order.
constexpr unsigned short kLatin[] = {
    0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069,
    0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072,
    0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A,
};

constexpr unsigned short kArabic[] = {
    0x0627, 0x0628, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631,
    0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641,
    0x0642, 0x0643, 0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x064A, 0x0626,
};

constexpr unsigned short kUyghur[] = {
    0x0627, 0x06D5, 0x0628, 0x067E, 0x062A, 0x062C, 0x0686, 0x062E, 0x062F, 0x0631, 0x0632,
    0x0698, 0x0633, 0x0634, 0x063A, 0x0641, 0x0642, 0x0643, 0x06AF, 0x06AD, 0x0644, 0x0645,
    0x0646, 0x06BE, 0x0648, 0x06C7, 0x06C6, 0x06C8, 0x06CB, 0x06D0, 0x0649, 0x064A, 0x0626,
};

static_assert(sizeof(kLatin) / sizeof(kLatin[0]) == 26, "a to z");
static_assert(sizeof(kArabic) / sizeof(kArabic[0]) == 29, "the Arabic letters");
static_assert(sizeof(kUyghur) / sizeof(kUyghur[0]) == 33, "the Uyghur letters");

// N is deduced from the table, so the count always matches it. The pointer handed out refers to
// static storage and needs no release.
template <std::size_t N>
bool give(const unsigned short (&table)[N], const unsigned short** letters, unsigned* count) {
    *letters = table;
    *count = static_cast<unsigned>(N);
    return true;
}

}  // namespace

bool dict_builtin_alphabet(unsigned char alphabet_id, const unsigned short** letters,
                           unsigned* count) {
    switch (alphabet_id) {
        case QK_DICT_ALPHABET_LATIN:
            return give(kLatin, letters, count);
        case QK_DICT_ALPHABET_ARABIC:
            return give(kArabic, letters, count);
        case QK_DICT_ALPHABET_UYGHUR:
            return give(kUyghur, letters, count);
        default:
            // The outputs stay untouched: QKDictionaryInit fills them with the caller's letters
            // and count beforehand and goes on with those.
            return false;
    }
}

int dict_letter_position(const _qk_dict* dict, unsigned short code) {
    const unsigned n = dict->alphabet_size;
    for (unsigned k = 0; k < n; ++k) {
        // The first match wins, so a repeated letter never yields its later position. In the Latin
        // table 0x0063 gives 2.
        if (dict->alphabet[k] == code) return static_cast<int>(k);
    }
    // Zero is a valid position, hence the negative result; adding a word stops there, and a lookup
    // returns the letters matched so far.
    return -1;
}

// Dictionaries in memory: creation with the built-in and caller alphabets, adding
// words and finding them, checked against a plain model of the letter tree.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dictionary_test_support.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"

namespace {

// Builds dictionaries in memory and compares them with hand-written tables and with a reference
// model of the letter tree. A dictionary is a record holding its alphabet plus a tree in which
// each node has one child slot per letter, so these tests check both the answers and the links
// between nodes. Throughout, a find result of -1 means the word is stored, and any other result is
// the number of leading letters that the tree could follow. The last tests send a dictionary
// through save and load, and make allocations fail in the middle of a word.
const std::u16string kLatin = u"abcdefghijklmnopqrstuvwxyz";
const std::u16string kArabic =
    u"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632\u0633\u0634\u0635\u0636"
    u"\u0637\u0638\u0639\u063A\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064A\u0626";
const std::u16string kUyghur =
    u"\u0627\u06D5\u0628\u067E\u062A\u062C\u0686\u062E\u062F\u0631\u0632\u0698\u0633\u0634\u063A"
    u"\u0641\u0642\u0643\u06AF\u06AD\u0644\u0645\u0646\u06BE\u0648\u06C7\u06C6\u06C8\u06CB\u06D0"
    u"\u0649\u064A\u0626";

// Checks the tree's links: each node's child table is its own, each child points back
// at its parent. Returns the number of nodes.
std::size_t CheckLinks(const _qk_dict_node* node, const _qk_dict_node* parent, unsigned n) {
    EXPECT_EQ(node->parent, parent);
    EXPECT_EQ(node->child_table, node->children);
    EXPECT_LE(node->word_end, 1);
    std::size_t nodes = 1;
    for (unsigned k = 0; k < n; ++k) {
        if (node->child_table[k]) nodes += CheckLinks(node->child_table[k], node, n);
    }
    return nodes;
}

// Node sizes follow 24 + 8 per letter: 26 Latin letters give 232, 29 Arabic give 256 and 33 Uyghur
// give 288. A change to the node's fields or to the pointer width changes these numbers.
TEST(DictionaryInit, BuiltInAlphabetsIgnoreTheCallersLetters) {
    struct Case {
        unsigned char id;
        const std::u16string& letters;
        unsigned short node_size;
    };
    // All three are Latin letters too, so if the library took them over, the alphabet size would
    // drop to 3 and the check on the letters would fail.
    unsigned short caller[3] = {'x', 'y', 'z'};
    for (const Case& c : {Case{1, kLatin, 232}, Case{101, kArabic, 256}, Case{102, kUyghur, 288}}) {
        for (unsigned char size : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "alphabet " << int(c.id) << ", size " << int(size));
            DictPtr dict(QKDictionaryInit(c.id, size, size ? caller : nullptr));
            ASSERT_NE(dict, nullptr);
            EXPECT_EQ(dict->alphabet_id, c.id);
            EXPECT_EQ(dict->alphabet_size, c.letters.size());
            EXPECT_EQ(Letters(dict.get()), c.letters);
            EXPECT_EQ(dict->node_size, c.node_size);
            EXPECT_EQ(dict->word_count, 0);
            // dict.get() + 1 is the first address past the record, so record and letters form one
            // allocation and the letters have no lifetime of their own.
            EXPECT_EQ(static_cast<void*>(dict->alphabet), static_cast<void*>(dict.get() + 1))
                << "the letters live in the record's block, right behind it";
            ASSERT_NE(dict->root, nullptr);
            EXPECT_EQ(CheckLinks(dict->root, nullptr, dict->alphabet_size), 1u);
            EXPECT_EQ(dict->root->word_end, 0);
        }
    }
}

// The ids used here are not 1, 101 or 102, which would select a built-in alphabet and ignore the
// letters passed in. The sizes run from 0 to 255, the largest value the unsigned char parameter
// can carry.
TEST(DictionaryInit, CallerAlphabetIsCopied) {
    struct Case {
        unsigned char id;
        std::u16string letters;
    };
    std::u16string all(255, 0);
    for (int k = 0; k < 255; ++k)
        all[k] = static_cast<char16_t>(0xFF00 + k);
    for (const Case& c :
         {Case{0, u""}, Case{7, u"q"}, Case{2, u"xy\u263A\uFFFF"}, Case{255, all}}) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.id));
        std::vector<unsigned short> letters(c.letters.begin(), c.letters.end());
        // The extra zero keeps data() non-null for the empty alphabet, where an empty vector may
        // return null. It is not part of the size passed below.
        letters.push_back(0);
        DictPtr dict(
            QKDictionaryInit(c.id, static_cast<unsigned char>(c.letters.size()), letters.data()));
        ASSERT_NE(dict, nullptr);
        // Overwriting the array after creation exposes a kept pointer: the letters read back would
        // then be '#'.
        for (auto& letter : letters)
            letter = '#';  // the caller's array is its own
        EXPECT_EQ(dict->alphabet_id, c.id);
        EXPECT_EQ(Letters(dict.get()), c.letters);
        // The same formula as for the built-in alphabets: no letters give 24 bytes, four give 56
        // and 255 give 2064.
        EXPECT_EQ(dict->node_size, 8 * c.letters.size() + 24);
        EXPECT_EQ(CheckLinks(dict->root, nullptr, dict->alphabet_size), 1u);
    }
}

// Null letters are refused only together with a size above zero. With size 0 there is nothing to
// copy, so the result is a valid dictionary with an empty alphabet.
TEST(DictionaryInit, NullLettersWithANonZeroSizeGiveNull) {
    EXPECT_EQ(QKDictionaryInit(5, 3, nullptr), nullptr);
    DictPtr empty(QKDictionaryInit(5, 0, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->alphabet_size, 0);
}

// Ids 1, 101 and 102 take the built-in path and 9 takes the path that copies the caller's letters,
// so allocation failures are tried on both.
TEST(DictionaryInit, NullAtEveryAllocationFailure) {
    unsigned short letters[2] = {'a', 'b'};
    for (unsigned char id : {1, 101, 102, 9}) {
        SCOPED_TRACE(int(id));
        ExpectNullAtEveryAllocationFailure([&] { return QKDictionaryInit(id, 2, letters); },
                                           [](_qk_dict* dict) { QKDictionaryFree(dict); });
    }
}

// "ca" adds no node after "cat": it marks an existing one as a word end, so it is found with -1
// but leaves the count at 2. A miss returns the depth reached: "cab" follows c and a and gives 2,
// "catalog" runs out of nodes after "cat" and gives 3, and "cAt" stops at the foreign A and gives
// 1.
TEST(DictionaryWords, LatinWordsAndTheirPrefixes) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    for (const char16_t* word : {u"cat", u"ca", u"cat", u"dog"})
        Add(dict.get(), word);
    EXPECT_EQ(dict->word_count, 2) << "the repeat and the prefix of a stored word count nothing";
    struct Case {
        std::u16string word;
        int found;
    };
    const Case cases[] = {
        {u"cat", -1}, {u"ca", -1}, {u"dog", -1}, {u"c", 1}, {u"cab", 2},  {u"catalog", 3},
        {u"do", 2},   {u"x", 0},   {u"cAt", 1},  {u"", 0},  {u"dogs", 3}, {u"d\u0627g", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(dict.get(), c.word), c.found) << "word " << c.word.size();
}

// The empty word ends at the root, which exists from creation. Adding it therefore creates no node
// and leaves word_count at 0, yet the find result changes from 0 to -1.
TEST(DictionaryWords, EmptyWordMarksTheRootUncounted) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(Find(dict.get(), u""), 0);
    Add(dict.get(), u"");
    EXPECT_EQ(Find(dict.get(), u""), -1);
    EXPECT_EQ(dict->root->word_end, 1);
    EXPECT_EQ(dict->word_count, 0);
}

// The walk creates the node for the first z, then meets Z, which is not in the alphabet, and gives
// up without marking a word end. Every later find of "zZz", "z" or "zz" therefore matches one
// letter and returns 1.
TEST(DictionaryWords, ForeignLetterStopsTheWordButKeepsItsNodes) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    Add(dict.get(), u"zZz");
    EXPECT_EQ(dict->word_count, 0);
    EXPECT_EQ(Find(dict.get(), u"zZz"), 1);
    EXPECT_EQ(Find(dict.get(), u"z"), 1) << "the node for z exists, but no word ends there";
    EXPECT_EQ(Find(dict.get(), u"zz"), 1);
    // The path made by the stopped word does not count the word that ends on it.
    Add(dict.get(), u"z");
    EXPECT_EQ(dict->word_count, 0);
    EXPECT_EQ(Find(dict.get(), u"z"), -1);
}

// With no letters the root has no child slots, so any non-empty word stops at its first code. Here
// 0 means that no letter matched, and -1 for the empty word shows that the root can still be
// marked.
TEST(DictionaryWords, EmptyAlphabetStoresOnlyTheEmptyWord) {
    DictPtr dict(QKDictionaryInit(42, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    for (const char16_t* word : {u"a", u"\u0627", u"\xFFFF"})
        Add(dict.get(), word);
    EXPECT_EQ(dict->word_count, 0);
    for (const char16_t* word : {u"a", u"\u0627", u"\xFFFF"})
        EXPECT_EQ(Find(dict.get(), word), 0);
    EXPECT_EQ(Find(dict.get(), u""), 0);
    Add(dict.get(), u"");
    EXPECT_EQ(Find(dict.get(), u""), -1);
}

// The letter b sits at positions 0 and 2. Adding and finding must settle on the same position, or
// a stored word could not be found again; slot 2 stays null.
TEST(DictionaryWords, RepeatedCallerLetterUsesItsFirstPosition) {
    unsigned short letters[3] = {'b', 'a', 'b'};
    DictPtr dict(QKDictionaryInit(3, 3, letters));
    ASSERT_NE(dict, nullptr);
    Add(dict.get(), u"b");
    EXPECT_NE(dict->root->child_table[0], nullptr);
    EXPECT_EQ(dict->root->child_table[2], nullptr);
    EXPECT_EQ(Find(dict.get(), u"b"), -1);
}

TEST(DictionaryWords, NullArgumentsDoNothing) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    QKDictionaryAddWord(dict.get(), nullptr);
    QKDictionaryAddWord(nullptr, Codes(u"a").data());
    // A null word must not be taken for an empty one, which would have set this mark on the root.
    EXPECT_EQ(dict->root->word_end, 0);
    EXPECT_EQ(QKDictionaryFindWord(dict.get(), nullptr), 0);
    EXPECT_EQ(QKDictionaryFindWord(nullptr, Codes(u"a").data()), 0);
    QKDictionaryFree(nullptr);
}

// Random words over each alphabet, most from a few letters so that they share
// prefixes, some with a foreign letter; every kind of probe against the model.
TEST(DictionaryWords, AgreesWithAPlainModel) {
    // The explicit length of 7 is needed because the string begins with a zero, where the
    // constructor without a length would stop at once.
    const std::u16string caller(u"\u0000x\u263A\uFFFF0\u0627Q", 7);  // 0 never matches
    struct Case {
        unsigned char id;
        std::u16string letters;
    };
    const Case cases[] = {{1, kLatin}, {101, kArabic}, {102, kUyghur}, {200, caller}};
    // The fixed seed and the plain remainders make the words the same on each run. One generator
    // serves all the alphabets in turn, so changing one case also changes the words of those after
    // it.
    std::mt19937 random(20091120);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alphabet " << int(c.id));
        std::vector<unsigned short> letters(c.letters.begin(), c.letters.end());
        DictPtr dict(
            QKDictionaryInit(c.id, static_cast<unsigned char>(letters.size()), letters.data()));
        ASSERT_NE(dict, nullptr);
        ReferenceDictionary model(c.letters);
        std::u16string usable;  // the letters a word can contain (0 ends words)
        for (char16_t letter : c.letters) {
            if (letter) usable += letter;
        }
        const std::u16string foreign = u"A\u0626\u06D5\u0001z\u1234";
        // Picks among the first spread usable letters. The minimum keeps the index in range for
        // the caller alphabet, which has just 6 usable letters.
        auto letter = [&](std::size_t spread) {
            return usable[random() % std::min(spread, usable.size())];
        };
        // Some of the foreign codes belong to one alphabet or another, such as z to Latin, so it
        // draws again until the code is absent. The loop ends because A, among others, is in none
        // of the four.
        auto foreign_letter = [&] {
            for (;;) {
                const char16_t code = foreign[random() % foreign.size()];
                if (c.letters.find(code) == std::u16string::npos) return code;
            }
        };
        std::vector<std::u16string> added;
        for (int i = 0; i < 400; ++i) {
            std::u16string word;
            const std::size_t length = random() % 9;
            // Each fifth word draws on the whole alphabet, the others on its first four letters,
            // which makes shared prefixes and repeats frequent.
            const std::size_t spread = i % 5 == 0 ? usable.size() : 4;
            for (std::size_t j = 0; j < length; ++j)
                word += letter(spread);
            if (!word.empty() && random() % 10 == 0)
                word[random() % word.size()] = foreign_letter();
            added.push_back(word);
            Add(dict.get(), word);
            model.Add(word);
        }
        EXPECT_EQ(dict->word_count, model.word_count());
        // Each distinct path in the model, the empty one included, must match one node. This also
        // covers the nodes left behind by words that stopped at a foreign letter.
        EXPECT_EQ(CheckLinks(dict->root, nullptr, dict->alphabet_size), model.paths().size());

        std::vector<std::u16string> probes = {u""};
        for (const std::u16string& word : added) {
            // The end value runs up to and including the word's size, so the probes contain the
            // empty word, each prefix and the whole word.
            for (std::size_t end = 0; end <= word.size(); ++end)
                probes.push_back(word.substr(0, end));
            probes.push_back(word + letter(usable.size()));
            probes.push_back(word + foreign_letter());
            probes.push_back(foreign_letter() + word);
            std::u16string random_word;
            for (std::size_t j = random() % 6; j > 0; --j)
                random_word += letter(6);
            probes.push_back(random_word);
        }
        for (const std::u16string& probe : probes) {
            ASSERT_EQ(Find(dict.get(), probe), model.Find(probe))
                << "probe of " << probe.size() << " codes";
        }

        // A save and a load keep every answer.
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir / "words.dict";
        ASSERT_EQ(QKDictionarySave(dict.get(), path.c_str()), 0);
        DictPtr loaded(QKDictionaryLoad(path.c_str()));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->alphabet_id, c.id);
        EXPECT_EQ(Letters(loaded.get()), c.letters);
        EXPECT_EQ(loaded->word_count, model.word_count());
        EXPECT_EQ(loaded->node_size, dict->node_size);
        // The loaded tree is new memory, so its parent and child links are checked again and not
        // just its answers.
        EXPECT_EQ(CheckLinks(loaded->root, nullptr, loaded->alphabet_size), model.paths().size());
        for (const std::u16string& probe : probes) {
            ASSERT_EQ(Find(loaded.get(), probe), model.Find(probe))
                << "probe of " << probe.size() << " codes after loading";
        }
    }
}

// When memory runs out the word stops where it is: the nodes made so far stay, the
// word is neither stored nor counted, and nothing leaks.
TEST(DictionaryWords, AdditionStopsWhenMemoryRunsOut) {
    const long live = qk_test_live_blocks();
    for (long failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
        ASSERT_NE(dict, nullptr);
        Add(dict.get(), u"ab");
        qk_test_fail_allocation(failing);
        Add(dict.get(), u"abcdef");  // four new nodes
        // Zero switches the failures off, so that the second addition can finish. It still has at
        // least one node to create, which is why the word is counted this time.
        qk_test_fail_allocation(0);
        EXPECT_EQ(dict->word_count, 1);
        EXPECT_EQ(Find(dict.get(), u"abcdef"), static_cast<int>(2 + failing - 1));
        Add(dict.get(), u"abcdef");
        EXPECT_EQ(Find(dict.get(), u"abcdef"), -1);
        EXPECT_EQ(dict->word_count, 2);
    }
    // Each dictionary is local to its round and is gone by now, so a block still alive would be a
    // node that was lost when an addition stopped.
    EXPECT_EQ(qk_test_live_blocks(), live);
}

}  // namespace

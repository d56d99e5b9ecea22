// The dictionary file: its exact bytes, save and load round trips, files from other
// writers, damaged files of every kind, and saving where no file can be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dictionary/dictionary_internal.h"
#include "dictionary_test_support.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"

namespace {

// Checks the dictionary file byte for byte by building expected files from Header, Node and Join
// and comparing them with what the library saves. LoadedThenSaved turns an input file into a
// dictionary and back into bytes, so two trees can be compared as plain byte vectors, with an
// empty vector standing for a rejected file. For truncated and damaged input the expected bytes
// come from ReferenceReader, a second reader that shares no code with the library. Each test works
// in its own fixture, whose temporary directory holds the files it saves and loads.
void PutLe(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
    // The lowest byte goes first and bits above `size` bytes are dropped, so 232 in two bytes
    // becomes E8 00. The vector is not grown: `at + size` must lie within it.
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t GetLe(const Bytes& bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    // Each byte is widened to 64 bits before the shift, because an int could not be shifted by the
    // 32 to 56 bits that the upper half of an 8-byte slot needs.
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

// A header as written for a new dictionary: id, n, word count, node size, letters.
Bytes Header(unsigned char id, const std::u16string& letters, std::uint32_t word_count) {
    // Everything not set below stays zero: bytes 2 to 15 and 22 to 31. The letters start at byte
    // 32 with two bytes each, so 26 letters give 84 bytes.
    Bytes header(32 + 2 * letters.size(), 0);
    header[0] = id;
    // The count has a single byte, so callers may pass at most 255 letters; the node size for 255
    // is 2064, which still fits its two bytes.
    header[1] = static_cast<unsigned char>(letters.size());
    PutLe(header, 16, word_count, 4);
    PutLe(header, 20, 8 * letters.size() + 24, 2);
    for (std::size_t k = 0; k < letters.size(); ++k)
        PutLe(header, 32 + 2 * k, letters[k], 2);
    return header;
}

// A node as written: all zero but word_end and a 1 in the slot of each present child.
Bytes Node(std::size_t n, bool word_end, const std::vector<std::size_t>& children) {
    // The 24 fixed bytes are followed by one 8-byte slot per letter. With 26 letters a node has
    // 232 bytes, and the slot of letter 1 starts at byte 32. The entries of `children` must be
    // below `n`.
    Bytes node(8 * n + 24, 0);
    node[16] = word_end ? 1 : 0;
    for (std::size_t k : children)
        node[24 + 8 * k] = 1;
    return node;
}

Bytes Join(const std::vector<Bytes>& pieces) {
    Bytes all;
    for (const Bytes& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

const std::u16string kLatin = u"abcdefghijklmnopqrstuvwxyz";

// The reading rule, transcribed plainly and recursively for the small files of these
// tests: bytes past the end read as zero, a node size other than 8n + 24 rejects the
// file, every set child slot brings a child read the same way. The result is the
// file a canonical writer gives for what was read, or empty for a rejected file.
class ReferenceReader {
  public:
    // Only a reference is kept, so the bytes must outlive the reader; a temporary vector may be
    // passed only if the reader is used up in the same expression.
    explicit ReferenceReader(const Bytes& file) : file_(file) {}

    // Call this once per reader, since it goes on from the current position and never rewinds.
    Bytes Canonical() {
        const Bytes header = Take(32);
        const std::size_t n = header[1];
        // The size is checked before the letters are read. An empty file is rejected here too: it
        // reads as n = 0 with node size 0, while 24 would be needed.
        if (GetLe(header, 20, 2) != 8 * n + 24) return Bytes();
        const Bytes letter_bytes = Take(2 * n);
        std::u16string letters;
        for (std::size_t k = 0; k < n; ++k)
            letters += static_cast<char16_t>(GetLe(letter_bytes, 2 * k, 2));
        // The word count is carried over from the header and not recounted from the nodes, so a
        // file whose count disagrees with its tree keeps that count.
        Bytes out = Header(header[0], letters, static_cast<std::uint32_t>(GetLe(header, 16, 4)));
        ReadNode(n, out);
        return out;
    }

  private:
    Bytes Take(std::size_t count) {
        Bytes bytes(count, 0);
        // The position stops at the end of the file, and whatever could not be filled keeps its
        // zero. A read that straddles the end therefore yields the real bytes first and zeros
        // after them.
        for (std::size_t i = 0; i < count && position_ < file_.size(); ++i)
            bytes[i] = file_[position_++];
        return bytes;
    }

    // The recursion ends for every input: a node read wholly past the end has only zero slots and
    // so no children, and each set slot needs a non-zero byte from the file. Its depth is that of
    // the tree, which is why the very long word is not checked with this reader.
    void ReadNode(std::size_t n, Bytes& out) {
        const Bytes node = Take(8 * n + 24);
        std::vector<std::size_t> children;
        for (std::size_t k = 0; k < n; ++k) {
            // All eight bytes count, so a slot whose only set byte is the highest one still
            // announces a child.
            if (GetLe(node, 24 + 8 * k, 8) != 0) children.push_back(k);
        }
        const Bytes canonical = Node(n, node[16] != 0, children);
        // The node goes out before its children, which keeps the output in the same pre-order as
        // the input. Only the number of children matters in the loop below, because they follow in
        // slot order.
        out.insert(out.end(), canonical.begin(), canonical.end());
        for (std::size_t child = 0; child < children.size(); ++child)
            ReadNode(n, out);
    }

    const Bytes& file_;
    std::size_t position_ = 0;
};

class DictionaryFile : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string Path(const std::string& name) const { return dir_ / name; }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. Saving twice
    // under the default name overwrites the first file, so callers keep the returned bytes and not
    // the path.
    Bytes Saved(_qk_dict* dict, const std::string& name = "saved.dict") {
        const std::string path = Path(name);
        EXPECT_EQ(QKDictionarySave(dict, path.c_str()), 0);
        return ReadBytes(path);
    }

    DictPtr LoadBytes(const Bytes& bytes, const std::string& name = "input.dict") {
        const std::string path = Path(name);
        WriteBytes(path, bytes);
        return DictPtr(QKDictionaryLoad(path.c_str()));
    }

    // The canonical bytes of what a load of `bytes` gives, empty when it gives null.
    Bytes LoadedThenSaved(const Bytes& bytes) {
        // The input and the result have different file names, so a failed save cannot pass by
        // leaving the input bytes to be read back.
        DictPtr dict = LoadBytes(bytes);
        if (!dict) return Bytes();
        return Saved(dict.get(), "resaved.dict");
    }

    TempDir dir_;
};

TEST_F(DictionaryFile, WorkedExampleByteForByte) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    // 32 header bytes, 52 for the letters and one node of 232 make 316.
    EXPECT_EQ(Saved(dict.get()).size(), 316u) << "an empty dictionary: header and root";
    EXPECT_EQ(Saved(dict.get()), Join({Header(1, kLatin, 0), Node(26, false, {})}));

    Add(dict.get(), u"ab");
    const Bytes file = Saved(dict.get());
    // Two letters add two nodes: 84 + 3 * 232 = 780. The root starts at byte 84, the node of a at
    // 316 and the node of ab at 548.
    ASSERT_EQ(file.size(), 780u);
    EXPECT_EQ(file, Join({Header(1, kLatin, 1), Node(26, false, {0}), Node(26, false, {1}),
                          Node(26, true, {})}));
    // The same facts read straight off the bytes.
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 26);
    EXPECT_EQ(GetLe(file, 16, 4), 1u);
    EXPECT_EQ(GetLe(file, 20, 2), 232u);
    EXPECT_EQ(GetLe(file, 32, 2), u'a');
    EXPECT_EQ(GetLe(file, 32 + 2 * 25, 2), u'z');
    EXPECT_NE(GetLe(file, 84 + 24, 8), 0u) << "root: child a";
    EXPECT_NE(GetLe(file, 84 + 232 + 24 + 8, 8), 0u) << "a: child b";
    EXPECT_EQ(file[84 + 2 * 232 + 16], 1) << "ab: a word ends";
}

TEST_F(DictionaryFile, PreOrderWithChildrenInAlphabetOrder) {
    unsigned short letters[3] = {'x', 'y', 'z'};
    DictPtr dict(QKDictionaryInit(77, 3, letters));
    ASSERT_NE(dict, nullptr);
    // The words are added out of alphabet order, so the file order can only come from the slots.
    // Five words give a count of 4, because the empty word makes no new node and only marks the
    // root.
    for (const char16_t* word : {u"zy", u"x", u"zx", u"yyy", u""})
        Add(dict.get(), word);
    const Bytes expected = Join({
        Header(77, u"xyz", 4), Node(3, true, {0, 1, 2}),               // root
        Node(3, true, {}),                                             // x
        Node(3, false, {1}), Node(3, false, {1}), Node(3, true, {}),   // y, yy, yyy
        Node(3, false, {0, 1}), Node(3, true, {}), Node(3, true, {}),  // z, zx, zy
    });
    EXPECT_EQ(Saved(dict.get()), expected);
    std::vector<unsigned char> memory(dict_file_size(dict.get()));
    ASSERT_EQ(memory.size(), expected.size());
    ASSERT_TRUE(dict_write_memory(dict.get(), memory.data(), memory.size()));
    EXPECT_EQ(memory, expected);
    // A buffer one byte short must be refused, so the size from dict_file_size is the exact
    // minimum.
    EXPECT_FALSE(dict_write_memory(dict.get(), memory.data(), memory.size() - 1));
}

TEST_F(DictionaryFile, SavesAreRepeatableAndLoadsGiveThemBack) {
    for (unsigned char id : {1, 101, 102}) {
        // The cast makes the trace print a number; an unsigned char would be shown as a character.
        SCOPED_TRACE(int(id));
        DictPtr dict(QKDictionaryInit(id, 0, nullptr));
        ASSERT_NE(dict, nullptr);
        const std::u16string letters = Letters(dict.get());
        // Seeding with the id gives the same words on each run, so a failure can be repeated.
        std::mt19937 random(id);
        for (int i = 0; i < 200; ++i) {
            std::u16string word;
            // Lengths run from 0 to 6 and only the first five letters are used, so many words
            // share prefixes or occur twice, and the empty word turns up as well.
            for (std::size_t j = random() % 7; j > 0; --j)
                word += letters[random() % 5];
            Add(dict.get(), word);
        }
        const Bytes first = Saved(dict.get(), "first.dict");
        EXPECT_EQ(Saved(dict.get(), "second.dict"), first);
        EXPECT_EQ(LoadedThenSaved(first), first);
        EXPECT_EQ(first.size(), dict_file_size(dict.get()));
    }
}

TEST_F(DictionaryFile, SaveReplacesALongerFile) {
    // If the save did not cut the old file off, 5000 bytes would be read back instead of 316.
    WriteBytes(Path("saved.dict"), Bytes(5000, 0xAB));
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(Saved(dict.get()).size(), 316u);
}

// Another writer puts its addresses in every pointer slot, any non-zero value in a
// present child's slot, and stray bytes in word_end and the padding: read the same.
TEST_F(DictionaryFile, FilesWithTheWritersAddressesReadIdentically) {
    const std::u16string letters = u"xyz";
    Bytes header = Header(9, letters, 2);
    // Bytes 2 to 7 and 22 to 23 are padding, while bytes 8 to 15 and 24 to 31 are pointer slots.
    // None of them may influence the load.
    PutLe(header, 2, 0xCCCCCCCCCCCC, 6);
    PutLe(header, 8, 0x00007FFFDEADBEEF, 8);
    PutLe(header, 24, 0x00007FFF12345678, 8);
    PutLe(header, 22, 0xEEEE, 2);
    auto node = [](bool word_end, std::vector<std::pair<std::size_t, std::uint64_t>> children) {
        Bytes bytes(3 * 8 + 24, 0);
        PutLe(bytes, 0, 0x00005555AAAA0000, 8);
        PutLe(bytes, 8, 0x00005555AAAA0018, 8);
        // Any non-zero value means that a word ends here; the save at the end of the test must
        // turn 0x7F back into 1.
        bytes[16] = word_end ? 0x7F : 0;
        PutLe(bytes, 17, 0x11223344556677, 7);
        for (auto [k, value] : children)
            PutLe(bytes, 24 + 8 * k, value, 8);
        return bytes;
    };
    // The tree is the root with x and z, then xy below x. The slot values are chosen so that x has
    // only its highest byte set and z only a bit of its lowest, which catches a reader that tests
    // just part of the slot.
    const Bytes foreign = Join({header, node(false, {{0, 0x0100000000000000}, {2, 0x80}}),
                                node(true, {{1, 1}}), node(true, {}), node(false, {})});
    DictPtr dict = LoadBytes(foreign);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->alphabet_id, 9);
    EXPECT_EQ(Letters(dict.get()), letters);
    EXPECT_EQ(dict->word_count, 2);
    // The links must point into the newly loaded tree; the addresses in the file belong to another
    // process.
    EXPECT_EQ(dict->root->parent, nullptr);
    EXPECT_EQ(dict->root->child_table, dict->root->children);
    EXPECT_EQ(dict->root->child_table[0]->parent, dict->root);
    // -1 means a stored word; any other result is the number of leading letters that have nodes.
    // So z gives 1, as its node exists but ends no word, and xyz gives 2, as the path stops after
    // xy.
    for (auto [word, found] : std::vector<std::pair<std::u16string, int>>{
             {u"x", -1}, {u"xy", -1}, {u"z", 1}, {u"y", 0}, {u"xyz", 2}, {u"", 0}}) {
        EXPECT_EQ(Find(dict.get(), word), found) << "word of " << word.size();
    }
    EXPECT_EQ(Saved(dict.get()), Join({Header(9, letters, 2), Node(3, false, {0, 2}),
                                       Node(3, true, {1}), Node(3, true, {}), Node(3, false, {})}));
}

// Every prefix of a small valid file, and a file that goes on after its tree.
TEST_F(DictionaryFile, TruncatedFilesGiveSmallerTrees) {
    unsigned short letters[4] = {'a', 'b', 'c', 0x0627};
    DictPtr dict(QKDictionaryInit(201, 4, letters));
    ASSERT_NE(dict, nullptr);
    for (const char16_t* word : {u"ab", u"abc", u"b\u0627", u"ca", u"", u"cab"})
        Add(dict.get(), word);
    const Bytes file = Saved(dict.get());
    // The nine nodes are the root, a, ab, abc, b, b with U+0627, c, ca and cab, each of 8 * 4 + 24
    // = 56 bytes.
    ASSERT_EQ(file.size(), 32 + 8 + 9 * 56u);
    for (std::size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "first " << length << " bytes");
        const Bytes truncated(file.begin(), file.begin() + length);
        const Bytes expected = ReferenceReader(truncated).Canonical();
        EXPECT_EQ(LoadedThenSaved(truncated), expected);
        // The node size is 56, whose high byte is zero. Its low byte is at offset 20, so with 21
        // bytes the missing high byte reads as the right value and the file is accepted.
        EXPECT_EQ(expected.empty(), length < 21) << "the node size is whole from byte 21 on";
    }
    Bytes longer = file;
    longer.insert(longer.end(), 100, 0xFF);
    // Bytes after the last announced node are ignored, however they look.
    EXPECT_EQ(LoadedThenSaved(longer), file);

    // The widest node: a root of 255 letters announcing every child, and nothing after
    // it. Each child reads as zeros, so the tree is the root and 255 empty leaves.
    std::u16string wide_letters;
    std::vector<std::size_t> every;
    for (std::size_t k = 0; k < 255; ++k) {
        wide_letters += static_cast<char16_t>(0x4E00 + k);
        every.push_back(k);
    }
    const Bytes wide = Join({Header(8, wide_letters, 3), Node(255, false, every)});
    DictPtr wide_dict = LoadBytes(wide);
    ASSERT_NE(wide_dict, nullptr);
    // The letters 0, 127 and 254 are tried. Each has a leaf without children, so a doubled letter
    // matches once and then stops.
    for (std::size_t k = 0; k < 255; k += 127)
        EXPECT_EQ(Find(wide_dict.get(), {wide_letters[k], wide_letters[k]}), 1);
    EXPECT_EQ(LoadedThenSaved(wide), ReferenceReader(wide).Canonical());
    // A file of 2606 bytes grows to 528926, since the 255 announced leaves are written out in
    // full.
    EXPECT_EQ(LoadedThenSaved(wide).size(), 32 + 510 + 256 * 2064u);
}

// Bytes changed at random in valid files: whatever the load makes of them, it is what
// the plain reading rule makes of them.
TEST_F(DictionaryFile, DamagedFilesReadByThePlainRule) {
    unsigned short letters[5] = {'a', 'b', 'c', 'd', 'e'};
    DictPtr dict(QKDictionaryInit(5, 5, letters));
    ASSERT_NE(dict, nullptr);
    for (const char16_t* word : {u"abc", u"abd", u"bad", u"cab", u"e", u"eee", u"dab"}) {
        Add(dict.get(), word);
    }
    const Bytes file = Saved(dict.get());
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        Bytes damaged = file;
        // One to four bytes are changed per trial. A 1 written into an empty child slot announces
        // a child that was not there, so all nodes after it are read in shifted places.
        for (int change = 1 + trial % 4; change > 0; --change) {
            const std::size_t at = random() % damaged.size();
            // Mostly child slots and word ends, so that the trees differ.
            damaged[at] = trial % 3 == 0 ? static_cast<unsigned char>(random()) : 1;
        }
        // Less than half is cut off. The file has 1130 bytes, so at least 566 remain and the
        // header and letters are never shortened, only altered.
        damaged.resize(damaged.size() - random() % (damaged.size() / 2));
        SCOPED_TRACE(trial);
        EXPECT_EQ(LoadedThenSaved(damaged), ReferenceReader(damaged).Canonical());
    }
}

TEST_F(DictionaryFile, WrongNodeSizeIsRejected) {
    struct Case {
        std::size_t n;
        std::uint64_t node_size;
    };
    // Counted before the loop so that the check after it shows whether every rejected load gave
    // back all it had allocated.
    const long live = qk_test_live_blocks();
    // The right sizes would be 232 for 26 letters, 24 for none, 2064 for 255 and 32 for one. The
    // list has neighbours of the right value, sizes one slot too small or too large, and sizes
    // that leave out the slots altogether.
    for (const Case& c :
         {Case{26, 0}, Case{26, 231}, Case{26, 233}, Case{26, 24}, Case{26, 0xE801}, Case{0, 0},
          Case{0, 32}, Case{255, 2056}, Case{255, 0xFFFF}, Case{1, 24}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", node size " << c.node_size);
        Bytes file =
            Join({Header(3, std::u16string(c.n, u'q'), 1),
                  Node(c.n, true, c.n ? std::vector<std::size_t>{0} : std::vector<std::size_t>{})});
        // Header has already written the matching size, so this field is the only thing wrong with
        // the file and the only reason to reject it.
        PutLe(file, 20, c.node_size, 2);
        EXPECT_EQ(LoadBytes(file), nullptr);
        EXPECT_EQ(dict_load_memory(file.data(), file.size()), nullptr);
    }
    EXPECT_EQ(qk_test_live_blocks(), live);
}

TEST_F(DictionaryFile, SmallestAndLargestAlphabets) {
    // No letters: only the root's word end is carried.
    DictPtr none(QKDictionaryInit(0, 0, nullptr));
    ASSERT_NE(none, nullptr);
    Add(none.get(), u"");
    const Bytes empty_file = Saved(none.get());
    // The stored empty word shows only in the root's word end. The count stays 0, and the file is
    // 32 + 24 = 56 bytes.
    EXPECT_EQ(empty_file, Join({Header(0, u"", 0), Node(0, true, {})}));
    DictPtr none_loaded = LoadBytes(empty_file);
    ASSERT_NE(none_loaded, nullptr);
    EXPECT_EQ(Find(none_loaded.get(), u""), -1);
    EXPECT_EQ(Find(none_loaded.get(), u"a"), 0);

    // 255 letters, words through the first and the last.
    std::u16string all;
    for (int k = 0; k < 255; ++k)
        all += static_cast<char16_t>(0x4E00 + k);
    std::vector<unsigned short> codes(all.begin(), all.end());
    DictPtr full(QKDictionaryInit(255, 255, codes.data()));
    ASSERT_NE(full, nullptr);
    const std::u16string first_last = {all[0], all[254]};
    const std::u16string last_last = {all[254], all[254], all[254]};
    Add(full.get(), first_last);
    Add(full.get(), last_last);
    const Bytes file = Saved(full.get());
    // The two words share no prefix, so there are the root, two nodes for the first and three for
    // the second, each of 8 * 255 + 24 = 2064 bytes.
    EXPECT_EQ(file.size(), 32 + 510 + 6 * 2064u);
    DictPtr loaded = LoadBytes(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->alphabet_size, 255);
    EXPECT_EQ(loaded->node_size, 2064);
    EXPECT_EQ(Letters(loaded.get()), all);
    EXPECT_EQ(Find(loaded.get(), first_last), -1);
    EXPECT_EQ(Find(loaded.get(), last_last), -1);
    // The first two letters have nodes, but no word ends at the second.
    EXPECT_EQ(Find(loaded.get(), last_last.substr(0, 2)), 2);
    EXPECT_EQ(loaded->word_count, 2);
}

// A word of 100000 letters: adding, finding, saving, loading and releasing it need
// no deeper stack than a short word.
TEST_F(DictionaryFile, VeryLongWordRoundTrips) {
    unsigned short letters[2] = {'a', 'b'};
    DictPtr dict(QKDictionaryInit(2, 2, letters));
    ASSERT_NE(dict, nullptr);
    std::u16string word(100000, u'a');
    word[50000] = u'b';
    Add(dict.get(), word);
    Add(dict.get(), u"b");
    EXPECT_EQ(Find(dict.get(), word), -1);
    const std::string path = Path("deep.dict");
    ASSERT_EQ(QKDictionarySave(dict.get(), path.c_str()), 0);
    // The nodes are the root, 100000 for the long word and one for b, which cannot share the path
    // starting with a. Each has 8 * 2 + 24 = 40 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 32 + 4 + 100002 * 40u);
    DictPtr loaded(QKDictionaryLoad(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Find(loaded.get(), word), -1);
    EXPECT_EQ(Find(loaded.get(), word + u"a"), 100000);
    EXPECT_EQ(Find(loaded.get(), word.substr(0, 70000)), 70000);
    EXPECT_EQ(Find(loaded.get(), u"b"), -1);
    EXPECT_EQ(loaded->word_count, 2);
    // A chain whose file stops half way loads as the half that is there.
    Bytes file = ReadBytes(path);
    // The first 36 bytes are header and letters. The 30000 nodes kept are the root and those of
    // the first 29999 letters; the last of them still announces a child, which reads as zeros and
    // makes the match 30000 long.
    file.resize(36 + 40 * 30000);
    DictPtr half = LoadBytes(file);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Find(half.get(), word), 30000) << "the last node read has one empty child";
}

TEST_F(DictionaryFile, SaveWhereNoFileCanBeMade) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    const std::string missing_dir = Path("no-such-dir/words.dict");
    EXPECT_NE(QKDictionarySave(dict.get(), missing_dir.c_str()), 0);
    // A failed save must not create the missing directory on the way.
    EXPECT_FALSE(std::filesystem::exists(Path("no-such-dir")));
    EXPECT_NE(QKDictionarySave(dict.get(), dir_.path().c_str()), 0) << "a directory";
    EXPECT_NE(QKDictionarySave(dict.get(), nullptr), 0);
    const std::string path = Path("never.dict");
    EXPECT_NE(QKDictionarySave(nullptr, path.c_str()), 0);
    // The null dictionary has to be noticed before the path is opened, or an empty file would be
    // left behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    // This device exists on Linux only. Opening it succeeds and writing fails for lack of space,
    // so the save has to report errors that appear on writing or closing.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_NE(QKDictionarySave(dict.get(), "/dev/full"), 0) << "a full disk is a failure";
    }
}

TEST_F(DictionaryFile, LoadWithoutAFileGivesNull) {
    EXPECT_EQ(QKDictionaryLoad(nullptr), nullptr);
    EXPECT_EQ(QKDictionaryLoad(Path("absent.dict").c_str()), nullptr);
    EXPECT_EQ(QKDictionaryLoad(dir_.path().c_str()), nullptr) << "a directory reads nothing";
    EXPECT_EQ(LoadBytes(Bytes()), nullptr) << "an empty file has no valid node size";
}

TEST_F(DictionaryFile, LoadIsNullAtEveryAllocationFailure) {
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    ASSERT_NE(dict, nullptr);
    for (const char16_t* word : {u"ab", u"ac", u"b", u"bcd"})
        Add(dict.get(), word);
    const std::string path = Path("words.dict");
    ASSERT_EQ(QKDictionarySave(dict.get(), path.c_str()), 0);
    const Bytes file = ReadBytes(path);
    // Frees any dictionary that a load does return while the failures are being tried.
    auto destroy = [](_qk_dict* loaded) { QKDictionaryFree(loaded); };
    // The file is saved and read beforehand, so only the load itself runs under failing
    // allocations. Loading by path and from memory are tried separately, as each is an entry point
    // of its own.
    ExpectNullAtEveryAllocationFailure([&] { return QKDictionaryLoad(path.c_str()); }, destroy);
    ExpectNullAtEveryAllocationFailure([&] { return dict_load_memory(file.data(), file.size()); },
                                       destroy);
}

}  // namespace

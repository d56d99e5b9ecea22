// Wrong arguments to the containers, the dictionary and the buffered file: null
// objects, words, paths and buffers, negative sizes and counts, indices at and past
// the end, unknown origins and storage kinds, paths that cannot be opened.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "handles.h"
#include "helpers/api_table.h"
#include "qktoolbox.h"
#include "temp_dir.h"

namespace {

// Just the address matters: the rows compare pointers and do not read the value. Static storage
// lets it outlive the arrays that hold it, and no row installs a free function that would try to
// release it.
int g_element = 1;
void* const kElement = &g_element;

// A three-slot array holding kElement in slot 0.
ArrayPtr Sample() {
    // One of three slots is filled, so the size (3) and the highest valid index (0) differ, and a
    // check that mixes them up shows. Returning the handle passes ownership of the array to the
    // caller.
    ArrayPtr array(QKArrayInit(3));
    QKArrayAppendElement(array.get(), kElement);
    return array;
}

// A path inside a folder that does not exist.
const char kUnreachable[] = "/nonexistent-qk-folder/sub/file";

// Each row pairs a function name and the expected answer with a lambda that makes the call.
// Building the vector tests nothing yet; the checks happen when the lambdas run. In rows that say
// "does nothing" for a null array, the check is that the call returns at all.
std::vector<ApiCase> ArrayRows() {
    std::vector<ApiCase> rows = {
        {"QKArrayInit", "negative size gives capacity 0",
         [] {
             ArrayPtr array(QKArrayInit(-5));
             // A failed ASSERT leaves the lambda at once, so a null array ends this row before the
             // calls below use it.
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(QKArrayGetSize(array.get()), 0);
             // With no slots there is nowhere to put the element: the append must be dropped
             // rather than grow the array, so the count stays 0.
             QKArrayAppendElement(array.get(), kElement);
             EXPECT_EQ(QKArrayGetElementNumber(array.get()), 0);
         }},
        {"QKArrayInit", "most negative size gives capacity 0",
         [] {
             // INT_MIN has no positive counterpart in an int, so size arithmetic that copes with
             // -5 could still overflow here.
             ArrayPtr array(QKArrayInit(INT_MIN));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(QKArrayGetSize(array.get()), 0);
         }},
        {"QKArrayDestroy", "null array does nothing", [] { QKArrayDestroy(nullptr); }},
        {"QKArraySetElementFreeFunction", "null array does nothing",
         [] { QKArraySetElementFreeFunction(nullptr, nullptr); }},
        {"QKArraySetInfoFreeFunction", "null array does nothing",
         [] { QKArraySetInfoFreeFunction(nullptr, nullptr); }},
        {"QKArrayGetElementNumber", "null array gives 0",
         [] { EXPECT_EQ(QKArrayGetElementNumber(nullptr), 0); }},
        {"QKArrayGetSize", "null array gives 0", [] { EXPECT_EQ(QKArrayGetSize(nullptr), 0); }},
        {"QKArraySetSize", "null array does nothing", [] { QKArraySetSize(nullptr, 5, 1); }},
        {"QKArraySetSize", "negative size changes nothing",
         [] {
             ArrayPtr array = Sample();
             // A refused resize must leave everything as it was. The checks cover the capacity,
             // the stored pointer and the index bound, because a resize that cleared slots before
             // looking at the size would lose kElement.
             QKArraySetSize(array.get(), -1, 0);
             EXPECT_EQ(QKArrayGetSize(array.get()), 3);
             EXPECT_EQ(QKArrayGetElement(array.get(), 0), kElement);
             EXPECT_EQ(QKArrayGetMaxValidIndex(array.get()), 0);
         }},
        {"QKArrayGetInfo", "null array gives null",
         [] { EXPECT_EQ(QKArrayGetInfo(nullptr), nullptr); }},
        {"QKArraySetInfo", "null array does nothing", [] { QKArraySetInfo(nullptr, kElement); }},
        {"QKArrayGetMaxValidIndex", "null array gives -1",
         [] { EXPECT_EQ(QKArrayGetMaxValidIndex(nullptr), -1); }},
        {"QKArrayGetElement", "null array gives null",
         [] { EXPECT_EQ(QKArrayGetElement(nullptr, 0), nullptr); }},
        {"QKArraySetElement", "null array does nothing",
         [] { QKArraySetElement(nullptr, kElement, 0); }},
        {"QKArrayAppendElement", "null array does nothing",
         [] { QKArrayAppendElement(nullptr, kElement); }},
        {"QKArrayAppendElement", "full array changes nothing",
         [] {
             ArrayPtr array = Sample();
             // One slot is already taken, so the first two appends fill slots 1 and 2 and the last
             // three find the array full. The count must stop at 3, not reach 6.
             for (int i = 0; i < 5; ++i)
                 QKArrayAppendElement(array.get(), kElement);
             EXPECT_EQ(QKArrayGetElementNumber(array.get()), 3);
         }},
    };
    // The valid indices are 0 to 2. The list takes the nearest value on each side, -1 and 3, and
    // the two ends of the int range, where an offset computed from the index could overflow.
    for (int index : {-1, 3, INT_MAX, INT_MIN}) {
        const std::string what = "index " + std::to_string(index);
        // The lambda copies index because it runs after the loop variable is gone. The temporary
        // from Sample() lives until the lookup has returned, so the array is still there during
        // the call.
        rows.push_back({"QKArrayGetElement", what + " gives null",
                        [index] { EXPECT_EQ(QKArrayGetElement(Sample().get(), index), nullptr); }});
        rows.push_back({"QKArraySetElement", what + " changes nothing", [index] {
                            ArrayPtr array = Sample();
                            // Null is stored on purpose: if a bad index were clamped to slot 0,
                            // kElement would be overwritten and the last check would fail. A write
                            // past the end that raised the highest valid index would fail the
                            // first one.
                            QKArraySetElement(array.get(), nullptr, index);
                            EXPECT_EQ(QKArrayGetMaxValidIndex(array.get()), 0);
                            EXPECT_EQ(QKArrayGetElement(array.get(), 0), kElement);
                        }});
    }
    return rows;
}

std::vector<ApiCase> DictionaryRows() {
    // Static, so the lambdas can use the array without capturing it and it still exists after this
    // function has returned the rows. The const_casts below just fit the pointer type the
    // dictionary functions take.
    static const unsigned short kWord[] = {'a', 'b', 0};
    return {
        {"QKDictionaryInit", "caller alphabet without letters gives null",
         [] { EXPECT_EQ(QKDictionaryInit(9, 3, nullptr), nullptr); }},
        {"QKDictionaryInit", "caller alphabet of size 0 takes no letters",
         [] {
             // Size 0 with no letters is consistent, so a dictionary is expected, unlike in the
             // row above, where three letters are announced and none supplied.
             DictPtr dict(QKDictionaryInit(9, 0, nullptr));
             ASSERT_NE(dict, nullptr);
             EXPECT_EQ(dict->alphabet_size, 0);
         }},
        {"QKDictionaryAddWord", "null dictionary does nothing",
         [] { QKDictionaryAddWord(nullptr, const_cast<unsigned short*>(kWord)); }},
        {"QKDictionaryAddWord", "null word changes nothing",
         [] {
             DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
             QKDictionaryAddWord(dict.get(), nullptr);
             EXPECT_EQ(dict->word_count, 0);
             // The root is where a word without letters would end, so this check catches a null
             // word stored as an empty one even if the word count stayed 0.
             EXPECT_EQ(dict->root->word_end, 0);
         }},
        {"QKDictionaryFindWord", "null dictionary gives 0",
         [] { EXPECT_EQ(QKDictionaryFindWord(nullptr, const_cast<unsigned short*>(kWord)), 0); }},
        {"QKDictionaryFindWord", "null word gives 0",
         [] {
             DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
             // kWord + 2 points at the terminating 0, so this hands over an empty word. The lookup
             // below must still give 0, which shows that null is not treated as that empty word.
             QKDictionaryAddWord(dict.get(), const_cast<unsigned short*>(kWord + 2));
             EXPECT_EQ(QKDictionaryFindWord(dict.get(), nullptr), 0);
         }},
        {"QKDictionaryFree", "null dictionary does nothing", [] { QKDictionaryFree(nullptr); }},
        {"QKDictionarySave", "null dictionary gives non-zero",
         [] {
             // The folder exists and the path is usable, so the null dictionary is the one thing
             // that can make the save fail.
             TempDir dir;
             EXPECT_NE(QKDictionarySave(nullptr, (dir / "d").c_str()), 0);
         }},
        {"QKDictionarySave", "null path gives non-zero",
         [] {
             DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
             EXPECT_NE(QKDictionarySave(dict.get(), nullptr), 0);
         }},
        {"QKDictionarySave", "unreachable path gives non-zero",
         [] {
             // Here the dictionary is valid and the path is at fault: a file that cannot be opened
             // must reach the caller as a non-zero result, the same answer as for a null argument.
             DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
             EXPECT_NE(QKDictionarySave(dict.get(), kUnreachable), 0);
         }},
        {"QKDictionaryLoad", "null path gives null",
         [] { EXPECT_EQ(QKDictionaryLoad(nullptr), nullptr); }},
        {"QKDictionaryLoad", "missing file gives null",
         [] { EXPECT_EQ(QKDictionaryLoad(kUnreachable), nullptr); }},
    };
}

// A memory file holding "ab\ncd".
FilePtr Memory() {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    char text[] = "ab\ncd";
    QKFileWrite(file.get(), text);
    // Rewinds so that each row starts at read position 0, whatever position the write left behind.
    // The rows below rely on this and on a length of 5 bytes, which leaves out the terminating 0
    // of the text.
    QKFileSeek(file.get(), QK_FILE_SEEK_START, 0);
    return file;
}

std::vector<ApiCase> FileRows() {
    // Rows joins the plain list of rows with the lists that EachPointerNull builds for functions
    // taking several pointers, so both kinds end up in one table.
    return Rows({
        {
            {"QKFileCreate", "unknown storage gives a record that neither reads nor writes",
             [] {
                 // Creation does not reject an unknown storage kind. It returns a record without a
                 // data buffer, so reading must answer null instead of following that pointer.
                 FilePtr file(QKFileCreate(7, 3));
                 ASSERT_NE(file, nullptr);
                 EXPECT_EQ(file->data, nullptr);
                 EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
                 // A seek on this record answers with its storage number, 7, so a non-negative
                 // result does not prove that the position moved.
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 0), 7);
             }},
            {"QKFileClose", "null file does nothing", [] { QKFileClose(nullptr); }},
            {"QKFileDestroy", "null file gives 1", [] { EXPECT_EQ(QKFileDestroy(nullptr), 1); }},
            {"QKFileSeek", "null file gives -1", [] { EXPECT_EQ(QKFileSeek(nullptr, 1, 0), -1); }},
            {"QKFileSeek", "origin 0 gives the storage and moves nothing",
             [] {
                 FilePtr file = Memory();
                 // Offset 3 lies inside the five bytes, so a seek that accepted the origin would
                 // leave read_position at 3. The returned value is the storage kind, not a
                 // position.
                 EXPECT_EQ(QKFileSeek(file.get(), 0, 3), QK_FILE_MEMORY);
                 EXPECT_EQ(file->read_position, 0);
             }},
            {"QKFileSeek", "origin 4 gives the storage and moves nothing",
             [] {
                 FilePtr file = Memory();
                 EXPECT_EQ(QKFileSeek(file.get(), 4, 3), QK_FILE_MEMORY);
                 EXPECT_EQ(file->read_position, 0);
             }},
            {"QKFileSeek", "extreme offsets stay within the contents",
             [] {
                 FilePtr file = Memory();
                 // From the start, INT_MIN is clamped to 0 and INT_MAX to 5, the length of the
                 // contents. Position 5 is allowed: it stands just after the last byte.
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, INT_MIN), 0);
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, INT_MAX), 5);
                 // The position is already 5, so adding INT_MAX in plain int arithmetic would
                 // overflow before any clamping.
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_CURRENT, INT_MAX), 5);
                 EXPECT_EQ(file->read_position, 5);
                 // This returns 5 although the position ends at 0, as the next line checks. For
                 // this origin the result is therefore not the new position, and callers must read
                 // read_position to learn it.
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_CURRENT, INT_MIN), 5);
                 EXPECT_EQ(file->read_position, 0);
                 QKFileSeek(file.get(), QK_FILE_SEEK_END, INT_MIN);
                 // A null line means nothing is left to read. Had the extreme offset moved the
                 // position back to the start, "ab" would come out here.
                 EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
             }},
            {"QKFileWrite", "negative byte count gives 0 and writes nothing",
             [] {
                 FilePtr file = Memory();
                 unsigned char bytes[2] = {1, 2};
                 EXPECT_EQ(QKFileWrite(file.get(), bytes, -1), 0);
                 EXPECT_EQ(QKFileWrite(file.get(), bytes, INT_MIN), 0);
                 // The length must still be 5 after both calls, so neither negative count appended
                 // bytes nor cut the contents short.
                 EXPECT_EQ(file->data_length, 5);
             }},
            {"QKFileWrite", "null bytes with a positive count give 0",
             [] {
                 FilePtr file = Memory();
                 // The cast gives the null pointer the type of the byte overload. A count of 4
                 // promises data, so the function has to test the pointer before copying.
                 EXPECT_EQ(QKFileWrite(file.get(), static_cast<unsigned char*>(nullptr), 4), 0);
                 EXPECT_EQ(file->data_length, 5);
             }},
            {"QKFileWrite", "null text gives 0",
             [] {
                 FilePtr file = Memory();
                 // Here the cast selects the text overload, which gets no count and would have to
                 // read the text itself to find its length.
                 EXPECT_EQ(QKFileWrite(file.get(), static_cast<char*>(nullptr)), 0);
                 EXPECT_EQ(file->data_length, 5);
             }},
            {"QKFileWrite", "null file gives 0",
             [] {
                 char t[] = "x";
                 // Both write overloads are called, since each takes the file pointer and has to
                 // cope with null.
                 EXPECT_EQ(QKFileWrite(nullptr, t), 0);
                 unsigned char b[1] = {1};
                 EXPECT_EQ(QKFileWrite(nullptr, b, 1), 0);
             }},
            {"QKFileReadLineA", "null file gives null",
             [] { EXPECT_EQ(QKFileReadLineA(nullptr), nullptr); }},
            {"QKFileReadLineW", "null file gives null",
             [] { EXPECT_EQ(QKFileReadLineW(nullptr), nullptr); }},
            {"QKFileReadLineA", "stream that did not open gives null",
             [] {
                 char path[] = "/nonexistent-qk-folder/x", mode[] = "rb";
                 FilePtr file(QKFileOpen(path, mode, 0));
                 // A failed open still returns a record, not null. Callers therefore cannot detect
                 // the failure from the returned pointer, and the record still has to be released,
                 // here by the handle.
                 ASSERT_NE(file, nullptr);
                 EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
                 EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
                 // A stream record that did not open answers -1, unlike the unknown storage above,
                 // which answers with its own number.
                 EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 0), -1);
                 char t[] = "x";
                 EXPECT_EQ(QKFileWrite(file.get(), t), 0);
             }},
            {"QKFileLoad", "missing file gives 0",
             [] {
                 char destination[4];
                 // sizeof counts the terminating 0, so the copy is a complete C string. The copy
                 // is needed because the constant itself cannot be passed as a writable char
                 // pointer.
                 char path[sizeof kUnreachable];
                 std::copy(kUnreachable, kUnreachable + sizeof kUnreachable, path);
                 EXPECT_EQ(QKFileLoad(destination, path), 0);
             }},
            {"QKFileSave", "negative byte count gives 0",
             [] {
                 TempDir dir;
                 std::string path = dir / "n";
                 unsigned char bytes[1] = {1};
                 // The path is usable and one byte exists, so the count of -1 is the sole reason
                 // for the 0.
                 EXPECT_EQ(QKFileSave(bytes, -1, path.data()), 0);
             }},
            {"QKFileSave", "unreachable path gives 0",
             [] {
                 char path[sizeof kUnreachable];
                 std::copy(kUnreachable, kUnreachable + sizeof kUnreachable, path);
                 // The same unreachable path goes through all three save forms used here: a
                 // record, bytes with a count, and a text. Each source is valid, so the 0 comes
                 // from the path.
                 FilePtr file = Memory();
                 EXPECT_EQ(QKFileSave(file.get(), path), 0);
                 unsigned char bytes[1] = {1};
                 EXPECT_EQ(QKFileSave(bytes, 1, path), 0);
                 char t[] = "t";
                 EXPECT_EQ(QKFileSave(t, path, 1), 0);
             }},
        },
        EachPointerNull("QKFileOpen", {"path", "mode"},
                        [](unsigned mask) {
                            // Bit 0 of the mask stands for the path and bit 1 for the mode; Or
                            // passes null for a set bit. Folder and mode are valid, so with no bit
                            // set the file would open and the null stream expected below would be
                            // wrong.
                            TempDir dir;
                            std::string path = dir / "o";
                            char mode[] = "wb";
                            FilePtr file(
                                QKFileOpen(Or(mask, 0, path.data()), Or(mask, 1, mode), 0));
                            ASSERT_NE(file, nullptr);
                            EXPECT_EQ(file->stream, nullptr);
                        }),
        EachPointerNull("QKFileLoad", {"destination", "path"},
                        [](unsigned mask) {
                            TempDir dir;
                            std::string path = dir / "l";
                            char content[] = "abc";
                            // The file must really exist with content, otherwise the load would
                            // give 0 for a missing file and prove nothing about the null
                            // arguments.
                            ASSERT_EQ(QKFileSave(content, path.data(), 0), 1);
                            // Four bytes have room for "abc" and a terminating 0. The value 9 is
                            // none of these, so any write to the first byte shows.
                            char destination[4] = {9, 9, 9, 9};
                            EXPECT_EQ(
                                QKFileLoad(Or(mask, 0, destination), Or(mask, 1, path.data())), 0);
                            EXPECT_EQ(destination[0], 9);
                        }),
        EachPointerNull("QKFileSave of a record", {"file", "path"},
                        [](unsigned mask) {
                            TempDir dir;
                            std::string path = dir / "s";
                            // Unlike the byte and text forms below, a null source counts as a
                            // failure here: either null pointer gives 0.
                            FilePtr file = Memory();
                            EXPECT_EQ(QKFileSave(Or(mask, 0, file.get()), Or(mask, 1, path.data())),
                                      0);
                        }),
        EachPointerNull("QKFileSave of bytes", {"bytes", "path"},
                        [](unsigned mask) {
                            TempDir dir;
                            std::string path = dir / "b";
                            unsigned char bytes[2] = {1, 2};
                            // Null bytes give an empty file and 1; a null path gives 0.
                            EXPECT_EQ(QKFileSave(Or(mask, 0, bytes), 2, Or(mask, 1, path.data())),
                                      mask & 2 ? 0 : 1);
                        }),
        EachPointerNull("QKFileSave of a text", {"text", "path"},
                        [](unsigned mask) {
                            TempDir dir;
                            std::string path = dir / "t";
                            char t[] = "x";
                            // A null text writes nothing; a null path gives 0.
                            EXPECT_EQ(QKFileSave(Or(mask, 0, t), Or(mask, 1, path.data()), 0),
                                      mask & 2 ? 0 : 1);
                        }),
    });
}

// The tables take whatever the row functions return, so a row added to one of those lists needs no
// further entry here.
QK_API_TABLE(Array, ArrayRows());
QK_API_TABLE(Dictionary, DictionaryRows());
QK_API_TABLE(File, FileRows());

}  // namespace

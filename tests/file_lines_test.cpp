// Line reading from memory files, 8-bit and 16-bit: terminators, limits, the byte
// order mark, and how reading meets writing and seeking.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "qktoolbox.h"

namespace {

// The expected outcome of one read. The position lies behind the terminator, if there was one, so
// it shows how many bytes were consumed beyond those copied.
struct Line {
    std::string text;  // the bytes copied, zero bytes included
    int position;      // read_position after the call
};

FilePtr MemoryFile(const std::string& bytes) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    // The write call takes a writable pointer, so the bytes go through a copy. The length is
    // passed explicitly because the contents may hold zero bytes.
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    if (file) QKFileWrite(file.get(), copy.data(), static_cast<int>(copy.size()));
    // A write leaves the read position behind the new bytes, so without this seek the first read
    // would find nothing. If the file could not be created, the result is null and the caller has
    // to check it.
    if (file) QKFileSeek(file.get(), QK_FILE_SEEK_START, 0);
    return file;
}

TEST(FileReadLineA, MemoryTerminatorsAndLimit) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<Line> lines;
    };
    // The longest piece one call returns. A line that fills it ends there without its terminator
    // being looked at, so 2047 bytes and an LF give the full line and then an empty one, while
    // 2046 bytes and CR LF end together at 2048.
    const std::string x2047(2047, 'x');
    // CR followed by LF is one terminator and any other pairing is two. In CR CR LF LF the first
    // CR ends a line at 1, the CR LF pair ends one at 3 and the last LF ends one at 4.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {{"ab", 4}, {"cd", 8}}},
        {"CR", "ab\rcd", {{"ab", 3}, {"cd", 5}}},
        {"final CR is consumed", "ab\r", {{"ab", 3}}},
        {"LF", "ab\ncd\n", {{"ab", 3}, {"cd", 6}}},
        {"no terminator", "ab", {{"ab", 2}}},
        {"empty lines", "\n\n", {{"", 1}, {"", 2}}},
        {"CR CR LF LF", "\r\r\n\n", {{"", 1}, {"", 3}, {"", 4}}},
        {"LF CR is two ends", "\n\r", {{"", 1}, {"", 2}}},
        {"zero byte copied", std::string("a\0b\nc", 5), {{std::string("a\0b", 3), 4}, {"c", 5}}},
        {"3000 bytes", std::string(3000, 'x'), {{x2047, 2047}, {std::string(953, 'x'), 3000}}},
        {"2047 and LF", x2047 + "\n", {{x2047, 2047}, {"", 2048}}},
        {"2046 and CR LF", std::string(2046, 'x') + "\r\n", {{std::string(2046, 'x'), 2048}}},
        {"2048 bytes", x2047 + "y", {{x2047, 2047}, {"y", 2048}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr file = MemoryFile(c.contents);
        ASSERT_NE(file, nullptr);
        for (const Line& expected : c.lines) {
            char* line = QKFileReadLineA(file.get());
            // All reads of a file return the same buffer, so each line is checked before the next
            // call replaces it. This also stops the test on a null result before it is used below.
            ASSERT_EQ(line, file->line) << "the line lives in the record";
            // The length comes from the expected text because a line may contain a zero byte; read
            // as a C string, "a", zero, "b" would compare as just "a".
            EXPECT_EQ(std::string(line, expected.text.size()), expected.text);
            EXPECT_EQ(line[expected.text.size()], 0) << "terminated after the copied bytes";
            EXPECT_EQ(file->read_position, expected.position);
        }
        EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
        EXPECT_EQ(QKFileReadLineA(file.get()), nullptr) << "the end stays the end";
    }
}

// 16-bit contents written as little-endian units, with an optional odd byte after them.
std::string Units(const std::u16string& units, bool odd_byte = false) {
    std::string bytes;
    for (char16_t unit : units) {
        // The low byte goes first, so the mark FEFF becomes the bytes FF FE.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    // The extra byte can never complete a unit, so the 16-bit reader must leave it alone.
    if (odd_byte) bytes += 'q';
    return bytes;
}

std::u16string LineUnits(const unsigned short* line, std::size_t count) {
    return std::u16string(line, line + count);
}

TEST(FileReadLineW, MemoryTerminatorsLimitAndByteOrderMark) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::pair<std::u16string, int>> lines;
    };
    // The limit is 1023 units, or 2046 bytes. A leading mark is skipped without using up any of
    // it: with a mark, the first piece of 1500 units still has 1023 units and ends at 2048.
    const std::u16string x1023(1023, u'x');
    // Positions count bytes, not units: the mark, "ab" and CR LF take 2 + 4 + 4, so the first line
    // ends at 10. Terminators are compared as whole units, so 010A is text although its low byte
    // is that of an LF.
    const Case cases[] = {
        {"mark and CR LF", Units(u"\uFEFFab\r\ncd\r\n"), {{u"ab", 10}, {u"cd", 18}}},
        {"CR LF", Units(u"ab\r\ncd\r\n"), {{u"ab", 8}, {u"cd", 16}}},
        {"CR", Units(u"ab\rcd"), {{u"ab", 6}, {u"cd", 10}}},
        {"LF", Units(u"ab\ncd\n"), {{u"ab", 6}, {u"cd", 12}}},
        {"CR CR LF", Units(u"\r\r\n"), {{u"", 2}, {u"", 6}}},
        {"1500 units",
         Units(std::u16string(1500, u'x')),
         {{x1023, 2046}, {std::u16string(477, u'x'), 3000}}},
        {"mark and 1500 units",
         Units(u"\uFEFF" + std::u16string(1500, u'x')),
         {{x1023, 2048}, {std::u16string(477, u'x'), 3002}}},
        {"1023 and LF", Units(x1023 + u"\n"), {{x1023, 2046}, {u"", 2048}}},
        {"units with a high byte are no terminators",
         Units(u"\u010A\u0D0D\u0A00z"),
         {{u"\u010A\u0D0D\u0A00z", 8}}},
        {"the mark counts only at the start", Units(u"a\uFEFF\nb"), {{u"a\uFEFF", 6}, {u"b", 8}}},
        {"a big-endian mark is text", Units(u"\uFFFEa"), {{u"\uFFFEa", 4}}},
        {"zero unit copied", Units(std::u16string(u"a\0b", 3)), {{std::u16string(u"a\0b", 3), 6}}},
        {"final odd byte is never read", Units(u"ab", true), {{u"ab", 4}}},
        {"CR before the odd byte", Units(u"a\r", true), {{u"a", 4}}},
        {"a single byte", std::string("q"), {}},
        {"the mark alone", Units(u"\uFEFF"), {}},
        {"the mark and an odd byte", Units(u"\uFEFF", true), {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr file = MemoryFile(c.contents);
        ASSERT_NE(file, nullptr);
        for (const auto& [text, position] : c.lines) {
            unsigned short* line = QKFileReadLineW(file.get());
            // The record's buffer is declared for 8-bit lines and is shared by both readers, so
            // the addresses are compared as untyped pointers.
            ASSERT_EQ(static_cast<void*>(line), static_cast<void*>(file->line));
            EXPECT_EQ(LineUnits(line, text.size()), text);
            EXPECT_EQ(line[text.size()], 0);
            EXPECT_EQ(file->read_position, position);
        }
        EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
        const int end = file->read_position;  // past a lone mark, if there was one
        for (int call = 0; call < 3; ++call)
            EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
        EXPECT_EQ(file->read_position, end) << "a null read consumes nothing more";
    }
}

TEST(FileReadLineW, MarkIsSkippedAgainAfterSeekingToTheStart) {
    FilePtr file = MemoryFile(Units(u"\uFEFFab\ncd"));
    ASSERT_NE(QKFileReadLineW(file.get()), nullptr);
    // Three units are compared for a line of two letters, so the terminating zero is checked along
    // with the text.
    EXPECT_EQ(LineUnits(reinterpret_cast<unsigned short*>(file->line), 3),
              std::u16string(u"ab\0", 3));
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 0), 0);
    ASSERT_NE(QKFileReadLineW(file.get()), nullptr);
    // The mark takes 2 bytes, "ab" 4 and the LF 2.
    EXPECT_EQ(file->read_position, 8);
    // Positioned inside the mark, the reader starts there: FE and 'a' form one unit.
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 1), 1);
    unsigned short* line = QKFileReadLineW(file.get());
    ASSERT_NE(line, nullptr);
    // The file begins with the bytes FF FE 61 00. Reading from offset 1 pairs FE as the low byte
    // with 61 as the high one.
    EXPECT_EQ(line[0], 0x61FE);
}

TEST(FileReadLine, WritingMovesTheReadPositionPastTheNewBytes) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    char first[] = "0123456789";
    ASSERT_EQ(QKFileWrite(file.get(), first), 1);
    // The array has eleven bytes with its final zero, but only the ten characters are written.
    EXPECT_EQ(file->read_position, 10);
    // The bytes are in the file, yet both readers start behind them and return null until a seek
    // goes back.
    EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
    EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 0), 0);
    ASSERT_NE(QKFileReadLineA(file.get()), nullptr);
    EXPECT_STREQ(file->line, "0123456789");

    // Bytes written after the reader reached the end are stepped over as well.
    char second[] = "more\n";
    ASSERT_EQ(QKFileWrite(file.get(), second), 1);
    EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_CURRENT, -5), 15);
    ASSERT_NE(QKFileReadLineA(file.get()), nullptr);
    EXPECT_STREQ(file->line, "more");

    // A position past the contents reads nothing.
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_END, -10), 25);
    EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
    EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
}

TEST(FileReadLine, NothingToReadGivesNull) {
    // Four ways to have nothing to read: a file of another type, a stream file with no stream
    // opened, a memory file already closed and no file at all.
    FilePtr other(QKFileCreate(4, 0));
    FilePtr streamless(QKFileCreate(QK_FILE_STREAM, 0));
    // The contents hold a complete line, so a null result can only come from the close. The record
    // itself outlives the close and is still released by its handle.
    FilePtr closed = MemoryFile("abc\n");
    QKFileClose(closed.get());
    // The null entry needs its cast because the elements of the list must all have the same type.
    for (_qk_file* file :
         {other.get(), streamless.get(), closed.get(), static_cast<_qk_file*>(nullptr)}) {
        EXPECT_EQ(QKFileReadLineA(file), nullptr);
        EXPECT_EQ(QKFileReadLineW(file), nullptr);
    }
}

}  // namespace

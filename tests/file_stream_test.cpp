// Stream files: opening, writing, seeking and reading lines through a wrapped stream.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"

namespace {

// Runs files through the library's stream calls and compares results, records and bytes on disk.
// Open hands the library writable copies of the path and mode; they die on return, so the record
// has to hold text of its own. A failed open still yields a record, one with a null stream, and
// the tests rely on telling that apart from a null record. Both line readers deliver into the
// record's single line buffer, so a result must be used before the next read.
FilePtr Open(const std::string& path, const std::string& mode, int tag = 0) {
    auto p = Chars(path);
    auto m = Chars(mode);
    return FilePtr(QKFileOpen(p.data(), m.data(), tag));
}

// gtest builds a new fixture for each test, so no test sees another's files. A failed ASSERT in
// SetUp also keeps the test body from running without a directory. File handles local to a test
// are destroyed before dir_ is.
class FileStream : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string Path(const std::string& name) const { return dir_ / name; }
    TempDir dir_;
};

TEST_F(FileStream, OpenKeepsNameModeAndTag) {
    FilePtr file = Open(Path("a.txt"), "wb", 77);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->storage, QK_FILE_STREAM);
    EXPECT_EQ(file->tag, 77);
    EXPECT_NE(file->stream, nullptr);
    EXPECT_EQ(std::string(file->file_name), Path("a.txt"));
    EXPECT_STREQ(file->open_mode, "wb");
    EXPECT_EQ(file->data, nullptr);
}

TEST_F(FileStream, LongNameAndModeAreCutAndTerminated) {
    const std::string long_name = Path(std::string(3000, 'n'));  // too long to open
    FilePtr file = Open(long_name, std::string(30, 'r'));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->stream, nullptr);
    // Building a string from the field stops at its first zero, so equality with the first 1024
    // characters also proves the terminator. The mode is cut the same way at 20.
    EXPECT_EQ(std::string(file->file_name), long_name.substr(0, 1024));
    EXPECT_EQ(std::string(file->open_mode), std::string(20, 'r'));
}

// A missing file, a null path and a null mode all end in the same state: a record without a
// stream. Reads then give null, writes 0 and seeks -1. The unknown origin is answered with the
// storage kind instead, just as it is for an open stream.
TEST_F(FileStream, AStreamThatCouldNotBeOpenedFailsEveryOperation) {
    FilePtr missing = Open(Path("missing.txt"), "rb");
    FilePtr no_path(QKFileOpen(nullptr, Chars("rb").data(), 0));
    FilePtr no_mode(QKFileOpen(Chars(Path("x")).data(), nullptr, 0));
    unsigned char bytes[] = {1, 2};
    char text[] = "text";
    for (_qk_file* file : {missing.get(), no_path.get(), no_mode.get()}) {
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->storage, QK_FILE_STREAM);
        EXPECT_EQ(file->stream, nullptr);
        EXPECT_EQ(QKFileReadLineA(file), nullptr);
        EXPECT_EQ(QKFileReadLineW(file), nullptr);
        EXPECT_EQ(QKFileWrite(file, text), 0);
        EXPECT_EQ(QKFileWrite(file, bytes, 2), 0);
        for (int origin : {1, 2, 3})
            EXPECT_EQ(QKFileSeek(file, origin, 0), -1);
        EXPECT_EQ(QKFileSeek(file, 4, 0), QK_FILE_STREAM) << "an unknown origin";
    }
    EXPECT_FALSE(FileExists(Path("missing.txt")));
    EXPECT_FALSE(FileExists(Path("x")));
}

// A file that cannot be opened still gives a record, so a null result stands for a failed
// allocation. release() hands over the raw pointer, which the second function then destroys.
TEST_F(FileStream, OpenFailsOnlyWithoutMemory) {
    const std::string path = Path("alloc.txt");
    ExpectNullAtEveryAllocationFailure([&] { return Open(path, "wb").release(); },
                                       [](_qk_file* file) { QKFileDestroy(file); });
}

// The result counts items and not bytes: three bytes written in one call return 1. An empty text
// and counts of 0 or -2 write nothing and return 0.
TEST_F(FileStream, WritesAreOneItemEach) {
    {
        FilePtr file = Open(Path("w.bin"), "wb");
        char text[] = "ab\n";
        char empty[] = "";
        unsigned char bytes[] = {0, 0xFF, 'c'};
        EXPECT_EQ(QKFileWrite(file.get(), text), 1);
        EXPECT_EQ(QKFileWrite(file.get(), empty), 0) << "an empty item is not written";
        EXPECT_EQ(QKFileWrite(file.get(), bytes, 3), 1);
        EXPECT_EQ(QKFileWrite(file.get(), bytes, 0), 0);
        EXPECT_EQ(QKFileWrite(file.get(), bytes, -2), 0);
    }
    // The literal is split because a hex escape would swallow the c that follows it. The length 6
    // is given because the content holds a zero byte.
    EXPECT_EQ(ReadWholeFile(Path("w.bin")), std::string("ab\n\0\xFF"
                                                        "c",
                                                        6));

    WriteWholeFile(Path("r.txt"), "read only");
    FilePtr reader = Open(Path("r.txt"), "rb");
    char text[] = "more";
    EXPECT_EQ(QKFileWrite(reader.get(), text), 0) << "a read-only stream refuses writes";
}

TEST_F(FileStream, SeekMovesTheStream) {
    WriteWholeFile(Path("s.txt"), "0123456789\n");
    FilePtr file = Open(Path("s.txt"), "rb");
    struct Case {
        int origin;
        int offset;
        const char* line;  // what is read from there
    };
    // The file has 11 bytes with the line feed, so END with -4 lands on offset 7 and reads "789"
    // and the line feed. The last case moves back after the end was reached.
    const Case cases[] = {
        {QK_FILE_SEEK_START, 3, "3456789\n"},
        {QK_FILE_SEEK_END, -4, "789\n"},
        {QK_FILE_SEEK_START, 2, "23456789\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QKFileSeek(file.get(), c.origin, c.offset), 0);
        ASSERT_NE(QKFileReadLineA(file.get()), nullptr);
        EXPECT_STREQ(file->line, c.line);
    }
    EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, 1), 0);
    // Moves relative to the position just set: 1 + 4 is offset 5, where the digit 5 stands.
    EXPECT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_CURRENT, 4), 0);
    ASSERT_NE(QKFileReadLineA(file.get()), nullptr);
    EXPECT_STREQ(file->line, "56789\n");
    EXPECT_NE(QKFileSeek(file.get(), QK_FILE_SEEK_START, -1), 0) << "fseek's failure is passed on";
    EXPECT_EQ(QKFileSeek(file.get(), 7, 0), QK_FILE_STREAM);
}

// The 3000 x's do not fit one read: the first takes 2047 and leaves room for the terminating zero,
// the next takes the other 953 and the line feed. A carriage return is kept, and a last line
// without a line feed is still delivered.
TEST_F(FileStream, ReadLineAKeepsTheLineFeedAndStopsAt2047) {
    WriteWholeFile(Path("l.txt"), "ab\r\ncd\n" + std::string(3000, 'x') + "\nend");
    FilePtr file = Open(Path("l.txt"), "rb");
    const std::vector<std::string> lines = {"ab\r\n", "cd\n", std::string(2047, 'x'),
                                            std::string(953, 'x') + "\n", "end"};
    for (const std::string& expected : lines) {
        char* line = QKFileReadLineA(file.get());
        ASSERT_EQ(line, file->line);
        EXPECT_EQ(std::string(line), expected);
    }
    EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
}

// Every unit of the stream arrives, in blocks of at most 1023, whatever the line ends.
TEST_F(FileStream, ReadLineWDeliversEveryUnitInBlocks) {
    struct Case {
        std::size_t units;
        bool odd_byte;
        std::vector<std::size_t> blocks;
    };
    // 2500 units arrive as 1023 + 1023 + 454. A single byte left at the end makes no unit, so it
    // is dropped, and a file holding nothing else gives null at once.
    const Case cases[] = {
        {0, false, {}},           {0, true, {}},
        {5, false, {5}},          {1023, false, {1023}},
        {1024, false, {1023, 1}}, {2500, true, {1023, 1023, 454}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units");
        std::string bytes;
        std::vector<unsigned short> units;
        for (std::size_t i = 0; i < c.units; ++i) {
            // Line ends and zero units are ordinary units to the stream reader.
            const unsigned short unit = static_cast<unsigned short>(i % 7 == 3 ? 10 : 0x4100 + i);
            units.push_back(unit);
            // The low byte goes first, the order in which a little-endian machine reads the unit
            // back.
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        if (c.odd_byte) bytes += 'z';
        WriteWholeFile(Path("u.bin"), bytes);
        FilePtr file = Open(Path("u.bin"), "rb");
        std::vector<unsigned short> read;
        for (std::size_t block : c.blocks) {
            unsigned short* line = QKFileReadLineW(file.get());
            ASSERT_EQ(static_cast<void*>(line), static_cast<void*>(file->line));
            // The length comes from the expected block, since the call returns just a pointer. The
            // units must be copied now because the next read reuses the buffer.
            read.insert(read.end(), line, line + block);
            EXPECT_EQ(line[block], 0) << "terminated after the block";
        }
        EXPECT_EQ(QKFileReadLineW(file.get()), nullptr);
        EXPECT_EQ(read, units);
    }
}

}  // namespace

// Whole-file operations: loading into a caller buffer and the three save forms.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "qktoolbox.h"

namespace {

// Checks the calls that handle a whole file at once: saving a record, a counted block of bytes or
// a text, and loading a file into a caller's buffer. Each test works in the fixture's temporary
// directory and reads the results back with standard streams, so the library's output is not
// judged by its own reader. Targets are often filled with old contents first, which makes a
// missing truncation visible. Buffers for loading are filled with '#' to show which bytes were
// touched.
class FileWhole : public testing::Test {
  protected:
    // A fatal failure here makes googletest skip the test body, so no test runs with paths in a
    // directory that was not made.
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string Path(const std::string& name) const { return dir_ / name; }
    // A path whose directory does not exist, so it can never be created.
    std::string Uncreatable() const { return dir_ / "no-such-dir/file"; }
    // googletest builds a new fixture object for each test, so files made by one test are not seen
    // by another and names can be reused.
    TempDir dir_;
};

// Binary contents that text and binary modes must both carry unchanged here.
const std::string kAwkward("a\r\nb\0\xFF\x1A\n\r", 9);

TEST_F(FileWhole, SaveRecordWritesTheContentsExactly) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    std::string expected;
    for (int piece = 0; piece < 40; ++piece) {
        // Piece n adds 9 + 10n bytes, 8160 in all. The filler is the piece's number, so pieces 10,
        // 13 and 26 bring long runs of line feeds, carriage returns and 0x1A bytes.
        const std::string bytes = kAwkward + std::string(piece * 10, static_cast<char>(piece));
        std::vector<unsigned char> copy(bytes.begin(), bytes.end());
        ASSERT_EQ(QKFileWrite(file.get(), copy.data(), static_cast<int>(copy.size())), 1);
        expected += bytes;
    }
    ASSERT_GT(file->buffer_size, 2048) << "the contents span grown buffers";
    // The temporary path copy lives until the end of the full expression, so its pointer stays
    // valid during the call and no longer.
    EXPECT_EQ(QKFileSave(file.get(), Chars(Path("record.bin")).data()), 1);
    EXPECT_EQ(ReadWholeFile(Path("record.bin")), expected);

    // And it loads back whole.
    std::vector<char> loaded(expected.size() + 16, '#');
    // The load is given no buffer size, so the caller must provide room for the whole file. Here
    // that is its length plus 16 guard bytes.
    EXPECT_EQ(QKFileLoad(loaded.data(), Chars(Path("record.bin")).data()), 1);
    EXPECT_EQ(std::string(loaded.data(), expected.size()), expected);
    EXPECT_EQ(std::string(loaded.data() + expected.size(), 16), std::string(16, '#'))
        << "nothing is written past the file's length, not even a terminator";
}

TEST_F(FileWhole, SaveRecordWithoutContentsLeavesAnEmptyFile) {
    // Must exist before the open below, because mode "rb" does not create a file.
    WriteWholeFile(Path("stream.txt"), "x");
    FilePtr memory(QKFileCreate(QK_FILE_MEMORY, 0));
    FilePtr closed(QKFileCreate(QK_FILE_MEMORY, 0));
    // Unlike the fresh record, which has an empty buffer, a closed one has no buffer at all. Both
    // must save as an empty file.
    QKFileClose(closed.get());
    // Its stream has a byte to read, but saving takes only what the record holds in memory, so the
    // "x" must not appear in the output.
    FilePtr stream(QKFileOpen(Chars(Path("stream.txt")).data(), Chars("rb").data(), 0));
    FilePtr other(QKFileCreate(9, 0));
    int index = 0;
    for (_qk_file* file : {memory.get(), closed.get(), stream.get(), other.get()}) {
        const std::string path = Path("empty" + std::to_string(index++));
        // With contents already there, an empty result proves that the save truncated the file
        // rather than left it alone.
        WriteWholeFile(path, "old contents");
        EXPECT_EQ(QKFileSave(file, Chars(path).data()), 1);
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(ReadWholeFile(path), "");
    }
}

TEST_F(FileWhole, SaveRecordFailures) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    char text[] = "abc";
    ASSERT_EQ(QKFileWrite(file.get(), text), 1);

    EXPECT_EQ(QKFileSave(file.get(), Chars(Uncreatable()).data()), 0);
    EXPECT_FALSE(FileExists(Uncreatable()));
    EXPECT_EQ(QKFileSave(file.get(), nullptr), 0);
    EXPECT_EQ(QKFileSave(static_cast<_qk_file*>(nullptr), Chars(Path("null")).data()), 0);
    EXPECT_FALSE(FileExists(Path("null"))) << "a null record creates nothing";

    // A negative length has nothing to write: the file is created but stays empty.
    for (int length : {-1, -7}) {
        // Set by hand, since a write with a negative count is refused and cannot produce such a
        // length.
        file->data_length = length;
        // The two lengths give the names "negative1" and "negative7", so the second check cannot
        // be met by the file from the first.
        const std::string path = Path("negative" + std::to_string(-length));
        EXPECT_EQ(QKFileSave(file.get(), Chars(path).data()), 0);
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(ReadWholeFile(path), "");
    }
    // Puts back the true length of "abc" before the handle destroys the record.
    file->data_length = 3;
}

TEST_F(FileWhole, SaveBytesForms) {
    unsigned char bytes[] = {'q', 0, 0xFE, '\r', '\n'};
    struct Case {
        unsigned char* bytes;
        int count;
        unsigned char result;
        std::string contents;
    };
    // Null bytes are considered before the count: with a null pointer even a count of -1 succeeds
    // and leaves an empty file, while the same count with real bytes fails. In both cases the old
    // contents are gone.
    const Case cases[] = {
        {bytes, 5, 1, std::string("q\0\xFE\r\n", 5)},
        {bytes, 2, 1, std::string("q\0", 2)},
        {bytes, 0, 1, ""},
        {nullptr, 5, 1, ""},  // null bytes: an empty file
        {nullptr, -1, 1, ""},
        {bytes, -1, 0, ""},  // the file is made, but the save fails
        {bytes, -100, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string path = Path("bytes.bin");
        // The cases share one path, so the old contents are written anew each time; otherwise an
        // empty file could be left from the case before.
        WriteWholeFile(path, "old contents");
        EXPECT_EQ(QKFileSave(c.bytes, c.count, Chars(path).data()), c.result);
        EXPECT_EQ(ReadWholeFile(path), c.contents);
    }
    EXPECT_EQ(QKFileSave(bytes, 5, Chars(Uncreatable()).data()), 0);
    EXPECT_FALSE(FileExists(Uncreatable()));
    EXPECT_EQ(QKFileSave(bytes, 5, static_cast<char*>(nullptr)), 0);
}

TEST_F(FileWhole, SaveTextReplacesOrAppends) {
    char text[] = "line\r\n";
    const std::string path = Path("text.txt");
    EXPECT_EQ(QKFileSave(text, Chars(path).data(), 0), 1);
    EXPECT_EQ(QKFileSave(text, Chars(path).data(), 0), 1);
    EXPECT_EQ(ReadWholeFile(path), "line\r\n") << "one copy after two replacing saves";
    EXPECT_EQ(QKFileSave(text, Chars(path).data(), 1), 1);
    EXPECT_EQ(ReadWholeFile(path), "line\r\nline\r\n");
    EXPECT_EQ(QKFileSave(text, Chars(path).data(), 255), 1) << "any non-zero flag appends";
    EXPECT_EQ(ReadWholeFile(path), "line\r\nline\r\nline\r\n");

    const std::string fresh = Path("fresh.txt");
    EXPECT_EQ(QKFileSave(text, Chars(fresh).data(), 1), 1) << "appending creates the file";
    EXPECT_EQ(ReadWholeFile(fresh), "line\r\n");

    // The file is still opened for a null text, so the flag decides the outcome: appending keeps
    // the earlier line, replacing empties the file.
    EXPECT_EQ(QKFileSave(static_cast<char*>(nullptr), Chars(fresh).data(), 1), 1);
    EXPECT_EQ(ReadWholeFile(fresh), "line\r\n") << "a null text appends nothing";
    EXPECT_EQ(QKFileSave(static_cast<char*>(nullptr), Chars(fresh).data(), 0), 1);
    EXPECT_EQ(ReadWholeFile(fresh), "") << "a null text replaces with nothing";

    EXPECT_EQ(QKFileSave(text, Chars(Uncreatable()).data(), 0), 0);
    EXPECT_EQ(QKFileSave(text, Chars(Uncreatable()).data(), 1), 0);
    EXPECT_FALSE(FileExists(Uncreatable()));
    EXPECT_EQ(QKFileSave(text, static_cast<char*>(nullptr), 0), 0);
}

// A device that takes no bytes: the failure shows when the stream is flushed.
TEST_F(FileWhole, AFailedWriteIsNotASuccess) {
    // This Linux device accepts an open but reports a full disk on writing. Systems without it
    // cannot stage the failure, so the test is skipped there.
    if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    char full[] = "/dev/full";
    unsigned char bytes[] = {1, 2, 3};
    char text[] = "text";
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    ASSERT_EQ(QKFileWrite(file.get(), text), 1);
    // So few bytes normally fit in the stream's buffer, so the write itself can look successful.
    // The save has to take the outcome of the flush or close into account to return 0.
    EXPECT_EQ(QKFileSave(bytes, 3, full), 0);
    EXPECT_EQ(QKFileSave(text, full, 0), 0);
    EXPECT_EQ(QKFileSave(file.get(), full), 0);
    // With no bytes in the buffer there is nothing to flush, so the device never gets to refuse
    // anything.
    EXPECT_EQ(QKFileSave(bytes, 0, full), 1) << "nothing to write, nothing fails";
}

TEST_F(FileWhole, LoadCases) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    WriteWholeFile(Path("empty"), "");
    EXPECT_EQ(QKFileLoad(buffer, Chars(Path("empty")).data()), 1);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(32, '#')) << "nothing written";

    WriteWholeFile(Path("awkward"), kAwkward);
    EXPECT_EQ(QKFileLoad(buffer, Chars(Path("awkward")).data()), 1);
    EXPECT_EQ(std::string(buffer, kAwkward.size()), kAwkward);
    // The 9 bytes fill indexes 0 to 8. Index 9 keeps its mark, so no terminator was added.
    EXPECT_EQ(buffer[kAwkward.size()], '#');

    EXPECT_EQ(QKFileLoad(buffer, Chars(Path("missing")).data()), 0);
    EXPECT_EQ(QKFileLoad(buffer, static_cast<char*>(nullptr)), 0);
    EXPECT_EQ(QKFileLoad(nullptr, Chars(Path("awkward")).data()), 0);

    // A directory opens on some systems but cannot be read as a file.
    std::memset(buffer, '#', sizeof buffer);
    // Where such an open succeeds, as on Linux, the failure comes later, when the size or contents
    // are read. The load must report it and leave the buffer alone.
    std::filesystem::create_directory(Path("dir"));
    EXPECT_EQ(QKFileLoad(buffer, Chars(Path("dir")).data()), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(32, '#'));
}

}  // namespace

// Memory files: creation, closing, piecewise writing with buffer growth, and seeking.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

// Puts in-memory file records through creation, writes, seeks and closing, and reads the record's
// fields directly after each step. Length, buffer size and read position are checked separately: a
// write can change all three, a seek moves the position alone, and a close sets them back to zero.
// FilePtr handles own the records, so block counts are compared after a handle is reset.
// Allocation failures are armed just before the call under test and switched off with 0 right
// after it.
std::string Contents(const _qk_file* file) {
    if (!file->data) return std::string();
    return std::string(reinterpret_cast<const char*>(file->data), file->data_length);
}

// Works on a copy because the byte form of QKFileWrite takes a pointer to writable bytes. The
// write's own result is passed back, so callers can also assert that a write fails.
unsigned char WriteString(_qk_file* file, const std::string& bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    return QKFileWrite(file, copy.data(), static_cast<int>(copy.size()));
}

TEST(FileRecord, CreateSetsUpTheStorageKind) {
    struct Case {
        int storage;
        bool has_buffer;
    };
    // The last three values are neither kind of file. Creation still gives a record for them and
    // keeps the odd value in storage, but allocates no buffer.
    const Case cases[] = {
        {QK_FILE_MEMORY, true}, {QK_FILE_STREAM, false}, {0, false}, {3, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storage);
        FilePtr file(QKFileCreate(c.storage, 42));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->storage, c.storage);
        EXPECT_EQ(file->tag, 42);
        EXPECT_EQ(file->data != nullptr, c.has_buffer);
        EXPECT_EQ(file->buffer_size, c.has_buffer ? 2048 : 0);
        EXPECT_EQ(file->data_length, 0);
        EXPECT_EQ(file->read_position, 0);
        EXPECT_EQ(file->stream, nullptr);
        EXPECT_EQ(file->file_name[0], 0);
    }
}

TEST(FileRecord, CreateFailsOnlyWithoutTheRecord) {
    // Counted before the failure is armed, so a record left behind by the failed creation would
    // show as a difference.
    const long live = qk_test_live_blocks();
    qk_test_fail_allocation(1);
    EXPECT_EQ(QKFileCreate(QK_FILE_MEMORY, 0), nullptr);
    qk_test_fail_allocation(0);
    EXPECT_EQ(qk_test_live_blocks(), live);

    // Without its buffer a memory file is still usable: the first write allocates.
    qk_test_fail_allocation(2);
    // The record is the first allocation and the buffer the second. Failing the second therefore
    // gives a usable record with a null buffer of size 0.
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 5));
    qk_test_fail_allocation(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->data, nullptr);
    EXPECT_EQ(file->buffer_size, 0);
    EXPECT_EQ(WriteString(file.get(), "abc"), 1);
    EXPECT_EQ(Contents(file.get()), "abc");
    // The handle has to let go of the record and its newly allocated buffer before the blocks are
    // counted.
    file.reset();
    EXPECT_EQ(qk_test_live_blocks(), live);
}

TEST(FileRecord, CloseLeavesAnEmptyMemoryFileThatCanBeWrittenAgain) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    auto path = Chars(dir / "stream.txt");
    auto mode = Chars("wb");
    const long live = qk_test_live_blocks();

    FilePtr memory(QKFileCreate(QK_FILE_MEMORY, 9));
    FilePtr stream(QKFileOpen(path.data(), mode.data(), 9));
    FilePtr other(QKFileCreate(7, 9));
    // The three records start with different storage values, yet all must look the same after
    // closing: an empty memory file with tag 1, whatever tag they had.
    for (_qk_file* file : {memory.get(), stream.get(), other.get()}) {
        ASSERT_NE(file, nullptr);
        WriteString(file, "hello\n");
        // For the memory file this gives 6 + 50 = 56, so the zero position expected after closing
        // really comes from the close. On the stream it seeks beyond the end without writing,
        // which does not lengthen the file on disk.
        QKFileSeek(file, QK_FILE_SEEK_END, -50);  // a position past the contents
        QKFileClose(file);
        EXPECT_EQ(file->storage, QK_FILE_MEMORY);
        EXPECT_EQ(file->tag, 1);
        EXPECT_EQ(file->data, nullptr);
        EXPECT_EQ(file->stream, nullptr);
        EXPECT_EQ(file->buffer_size, 0);
        EXPECT_EQ(file->data_length, 0);
        EXPECT_EQ(file->read_position, 0);
        EXPECT_EQ(QKFileReadLineA(file), nullptr);

        // Closing dropped the buffer, so this write has to allocate a new one. It goes to memory
        // for the former stream as well.
        EXPECT_EQ(WriteString(file, "again\n"), 1);
        // The write left the position at 6, the end of the contents. Without going back to the
        // start the next read would find no line.
        EXPECT_EQ(QKFileSeek(file, QK_FILE_SEEK_START, 0), 0);
        ASSERT_NE(QKFileReadLineA(file), nullptr);
        // A memory file returns the line without its line feed, unlike a stream file, which keeps
        // it.
        EXPECT_STREQ(file->line, "again");
        QKFileClose(file);
    }
    // The second text went to memory, so the disk file holds just what was written before the
    // close.
    EXPECT_EQ(ReadWholeFile(dir / "stream.txt"), "hello\n") << "the stream was flushed and closed";
    memory.reset();
    stream.reset();
    other.reset();
    EXPECT_EQ(qk_test_live_blocks(), live);

    QKFileClose(nullptr);
    EXPECT_EQ(QKFileDestroy(nullptr), 1);
    EXPECT_EQ(QKFileDestroy(QKFileCreate(QK_FILE_MEMORY, 0)), 1);
    EXPECT_EQ(qk_test_live_blocks(), live);
}

// Buffer sizes after each write of a fresh memory file: a buffer that would be
// exactly full also grows, to the larger of twice its size and the size needed.
TEST(FileWrite, MemoryBufferGrowth) {
    struct Case {
        std::vector<int> writes;
        std::vector<int> sizes;
    };
    // In {4095, 1, 8191} the first write reaches 2048 and doubles the buffer to 4096. The next
    // byte makes the length 4096, exactly full, so it becomes 8192. The last write needs 12287
    // bytes, less than twice 8192, so the size is 16384. In {5000, 1} the need of 5000 beats 4096,
    // and one more byte doubles 5000 to 10000.
    const Case cases[] = {
        {{3000}, {4096}},          {{5000, 1}, {5000, 10000}},
        {{2048}, {4096}},          {{2047}, {2048}},
        {{2047, 1}, {2048, 4096}}, {{1000, 1000, 47, 1}, {2048, 2048, 2048, 4096}},
        {{0, 0}, {2048, 2048}},    {{4095, 1, 8191}, {4096, 8192, 16384}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh record, since the expected sizes all count from the initial 2048
        // bytes.
        FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
        ASSERT_NE(file, nullptr);
        std::string expected;
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "write " << i << " of " << c.writes[i]);
            // The letters start one further along for each write, so a piece stored at the wrong
            // place shows up in the final comparison.
            std::string piece(c.writes[i], 0);
            for (int k = 0; k < c.writes[i]; ++k)
                piece[k] = static_cast<char>('a' + (i + k) % 26);
            ASSERT_EQ(WriteString(file.get(), piece), 1);
            expected += piece;
            EXPECT_EQ(file->buffer_size, c.sizes[i]);
            EXPECT_EQ(file->data_length, static_cast<int>(expected.size()));
            // The position advances together with the length, so a reader has to seek back before
            // it can see what was written.
            EXPECT_EQ(file->read_position, static_cast<int>(expected.size()));
        }
        EXPECT_EQ(Contents(file.get()), expected);
    }
}

TEST(FileWrite, TextFormWritesWithoutTheTerminator) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    char first[] = "line one\r\n";
    char empty[] = "";
    char second[] = "two";
    EXPECT_EQ(QKFileWrite(file.get(), first), 1);
    EXPECT_EQ(QKFileWrite(file.get(), empty), 1) << "an empty text appends nothing, and succeeds";
    EXPECT_EQ(QKFileWrite(file.get(), second), 1);
    EXPECT_EQ(Contents(file.get()), "line one\r\ntwo");
    // 10 bytes for the first text, with its carriage return and line feed, none for the empty one
    // and 3 for the last. No terminator is counted between them.
    EXPECT_EQ(file->read_position, 13);
}

TEST(FileWrite, FailedGrowthKeepsTheContents) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    ASSERT_EQ(WriteString(file.get(), std::string(2000, 'x')), 1);
    // Remembered to show that the failed growth leaves the very same block in place, not merely
    // equal contents.
    unsigned char* data = file->data;
    qk_test_fail_allocation(1);
    // 2000 + 100 bytes do not fit in 2048, so this write must grow the buffer and meets the armed
    // failure. None of the 100 bytes may be added.
    EXPECT_EQ(WriteString(file.get(), std::string(100, 'y')), 0);
    qk_test_fail_allocation(0);
    EXPECT_EQ(file->data, data);
    EXPECT_EQ(file->buffer_size, 2048);
    EXPECT_EQ(file->data_length, 2000);
    EXPECT_EQ(file->read_position, 2000);
    EXPECT_EQ(Contents(file.get()), std::string(2000, 'x'));
    // The same write works once memory is available, which shows that the failure left the record
    // in a consistent state.
    EXPECT_EQ(WriteString(file.get(), std::string(100, 'y')), 1);
    EXPECT_EQ(Contents(file.get()), std::string(2000, 'x') + std::string(100, 'y'));
}

TEST(FileWrite, BadArgumentsAndOtherStorage) {
    FilePtr memory(QKFileCreate(QK_FILE_MEMORY, 0));
    FilePtr other(QKFileCreate(0, 0));
    // Created without being opened, so it has the stream kind but a null stream, and its writes
    // fail.
    FilePtr streamless(QKFileCreate(QK_FILE_STREAM, 0));
    unsigned char bytes[] = {1, 2, 3};
    char text[] = "text";

    EXPECT_EQ(QKFileWrite(nullptr, text), 0);
    EXPECT_EQ(QKFileWrite(nullptr, bytes, 3), 0);
    EXPECT_EQ(QKFileWrite(memory.get(), static_cast<char*>(nullptr)), 0);
    EXPECT_EQ(QKFileWrite(memory.get(), nullptr, 3), 0);
    EXPECT_EQ(QKFileWrite(memory.get(), bytes, -1), 0);
    EXPECT_EQ(QKFileWrite(memory.get(), bytes, INT_MIN), 0);
    // A null pointer is refused only when there are bytes to take from it: a count of 3 fails
    // above, a count of 0 succeeds.
    EXPECT_EQ(QKFileWrite(memory.get(), nullptr, 0), 1) << "nothing to write";
    EXPECT_EQ(memory->data_length, 0);

    // A record that is neither kind accepts any write, looks at nothing and keeps
    // nothing.
    EXPECT_EQ(QKFileWrite(other.get(), text), 1);
    EXPECT_EQ(QKFileWrite(other.get(), bytes, 3), 1);
    EXPECT_EQ(QKFileWrite(other.get(), nullptr, 3), 1);
    EXPECT_EQ(QKFileWrite(other.get(), bytes, -1), 1);
    EXPECT_EQ(QKFileWrite(other.get(), static_cast<char*>(nullptr)), 1);
    EXPECT_EQ(other->data, nullptr);
    EXPECT_EQ(other->data_length, 0);

    EXPECT_EQ(QKFileWrite(streamless.get(), text), 0);
    EXPECT_EQ(QKFileWrite(streamless.get(), bytes, 3), 0);
    EXPECT_EQ(QKFileWrite(streamless.get(), static_cast<char*>(nullptr)), 0);
}

// Seeking a memory file of 100 bytes: the position and the result for each origin.
TEST(FileSeek, MemoryFileRules) {
    struct Case {
        int start;
        int origin;
        int offset;
        int result;
        int position;
    };
    // From the start, the target is clamped to 0..100. From the end, the offset is subtracted, so
    // 30 gives 100 - 30 = 70 and -10 gives 110; the lower limit is 0, and a result too large for
    // an int becomes INT_MAX. From the current position, the sum is clamped to 0..100: 50 + 500
    // stops at 100.
    const Case cases[] = {
        {50, QK_FILE_SEEK_START, 0, 0, 0},
        {50, QK_FILE_SEEK_START, 30, 30, 30},
        {50, QK_FILE_SEEK_START, 150, 100, 100},
        {50, QK_FILE_SEEK_START, -5, 0, 0},
        {50, QK_FILE_SEEK_START, INT_MAX, 100, 100},
        {50, QK_FILE_SEEK_END, 30, 70, 70},
        {50, QK_FILE_SEEK_END, 0, 100, 100},
        {50, QK_FILE_SEEK_END, 100, 0, 0},
        {50, QK_FILE_SEEK_END, 500, 0, 0},
        {50, QK_FILE_SEEK_END, -10, 110, 110},  // past the contents: no upper limit
        {50, QK_FILE_SEEK_END, INT_MIN, INT_MAX, INT_MAX},
        {50, QK_FILE_SEEK_END, INT_MAX, 0, 0},
        {50, QK_FILE_SEEK_CURRENT, 10, 100, 60},  // returns the length, not the position
        {50, QK_FILE_SEEK_CURRENT, -20, 100, 30},
        {50, QK_FILE_SEEK_CURRENT, -500, 100, 0},
        {50, QK_FILE_SEEK_CURRENT, 500, 100, 100},
        {50, QK_FILE_SEEK_CURRENT, INT_MAX, 100, 100},
        {50, QK_FILE_SEEK_CURRENT, INT_MIN, 100, 0},
        {50, 4, 10, 1, 50},  // an unknown origin returns the storage value
        {50, 0, 10, 1, 50},
        {50, -1, 10, 1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " offset " << c.offset);
        FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
        ASSERT_EQ(WriteString(file.get(), std::string(100, 'z')), 1);
        // Seeking from the start returns the new position, so this also confirms that the case
        // begins where its row says.
        ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_START, c.start), c.start);
        EXPECT_EQ(QKFileSeek(file.get(), c.origin, c.offset), c.result);
        // Checked apart from the result, because a seek from the current position returns the
        // length and an unknown origin returns the storage value.
        EXPECT_EQ(file->read_position, c.position);
        EXPECT_EQ(file->data_length, 100) << "seeking never changes the contents";
    }
}

TEST(FileSeek, PositionPastTheContentsStaysPastAWrite) {
    FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
    // The file is empty, so the target is 0 - INT_MIN, one more than an int can hold, and it is
    // held at INT_MAX.
    ASSERT_EQ(QKFileSeek(file.get(), QK_FILE_SEEK_END, INT_MIN), INT_MAX);
    // The bytes still join the contents, but adding 3 to the position would overflow.
    ASSERT_EQ(WriteString(file.get(), "abc"), 1);
    EXPECT_EQ(file->read_position, INT_MAX) << "the position saturates instead of wrapping";
    EXPECT_EQ(QKFileReadLineA(file.get()), nullptr);
}

TEST(FileSeek, OtherStorageAndNull) {
    for (int storage : {0, 5, -3}) {
        FilePtr file(QKFileCreate(storage, 0));
        // For a record of neither kind even the three valid origins move nothing; the seek just
        // returns the storage value.
        for (int origin : {1, 2, 3, 9})
            EXPECT_EQ(QKFileSeek(file.get(), origin, 4), storage);
        EXPECT_EQ(file->read_position, 0);
    }
    EXPECT_EQ(QKFileSeek(nullptr, QK_FILE_SEEK_START, 0), -1);
}

}  // namespace

// The library frame: start and stop, the allocator, the banner and the debug log.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

// Checks the library's start and stop, its allocation calls, the version banner and the debug log.
// Printed text is caught by CaptureStdout and compared whole. The log has a fixed path in the root
// directory, so its tests save and restore what was there and choose by a probe whether they can
// run: two need a log that can be opened, one needs a log that cannot.
const char kLogPath[] = "/QKDEBUG.LOG";

// Captures what the library writes to standard output during a call.
template <typename F>
std::string CaptureStdout(F call) {
    // Everything printed from here until the capture is fetched goes to googletest, so the call
    // should contain nothing but the code under test.
    testing::internal::CaptureStdout();
    call();
    // Pushes out text still held in the stdout buffer, so that the capture includes it.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// An empty optional means the file could not be opened, which differs from an empty file. The
// guard below relies on this to choose between removing and rewriting the log.
std::optional<std::string> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Leaves the debug log as it found it: restores its content or removes it.
class DebugLogGuard {
  public:
    // Must be built before the log is probed or written, since the state found here is the one put
    // back.
    DebugLogGuard() : saved_(ReadFile(kLogPath)) {}
    ~DebugLogGuard() {
        if (saved_) {
            std::ofstream out(kLogPath, std::ios::binary | std::ios::trunc);
            out << *saved_;
        } else {
            std::remove(kLogPath);
        }
    }
    // A log that did not exist counts as empty, so tests can expect this text plus the new lines
    // in either case.
    std::string before() const { return saved_.value_or(""); }

  private:
    std::optional<std::string> saved_;
};

bool CanOpenLog() {
    // Append mode keeps existing contents but creates a missing file. The probe can therefore
    // leave an empty log behind, which the guard removes.
    std::FILE* probe = std::fopen(kLogPath, "a");
    if (!probe) return false;
    std::fclose(probe);
    return true;
}

TEST(Lifecycle, InitAndTermSetThePoolId) {
    // Starts from a known state, whatever an earlier test in the same process left in the pool id.
    QKToolBoxTerm();
    EXPECT_EQ(qk_pool_id, 0);
    EXPECT_EQ(QKToolBoxInit(), 1);
    EXPECT_EQ(qk_pool_id, 1);
    EXPECT_EQ(QKToolBoxInit(), 1) << "a second start simply sets the pool again";
    EXPECT_EQ(qk_pool_id, 1);
    EXPECT_EQ(QKToolBoxTerm(), 1);
    EXPECT_EQ(qk_pool_id, 0);
    EXPECT_EQ(QKToolBoxTerm(), 1) << "stopping without starting works too";
    EXPECT_EQ(qk_pool_id, 0);
}

TEST(Lifecycle, ObjectsSurviveTerm) {
    QKToolBoxInit();
    _qk_image* image = QKImageGenerateEmpty(8, 2, QK_PIXEL_BINARY, 0, 0);
    ASSERT_NE(image, nullptr);
    // The image was made while the library was started. Setting, reading and freeing it must all
    // work after the stop.
    QKToolBoxTerm();
    QKImagePixelSet(image, 3, 1, 1);
    EXPECT_EQ(QKImagePixelGet(image, 3, 1), 1);
    QKImageFree(image);
}

TEST(Memory, PoolIdsAreAcceptedAndIgnored) {
    EXPECT_EQ(QKMemCreate(), 1);
    EXPECT_EQ(QKMemDestroy(1), 1);
    EXPECT_EQ(QKMemDestroy(0), 1);
}

TEST(Memory, AllocReturnsZeroedBlocksInEveryState) {
    // The first round allocates without starting the library, the second between a start and a
    // stop.
    for (bool started : {false, true}) {
        if (started) QKToolBoxInit();
        for (unsigned long size : {1ul, 17ul, 4096ul}) {
            auto* pooled = static_cast<unsigned char*>(QKMemAlloc(qk_pool_id, size));
            auto* plain = static_cast<unsigned char*>(QKMemAlloc(size));
            ASSERT_NE(pooled, nullptr);
            ASSERT_NE(plain, nullptr);
            for (unsigned long i = 0; i < size; ++i) {
                ASSERT_EQ(pooled[i], 0);
                ASSERT_EQ(plain[i], 0);
            }
            // The two families mix: each frees the other's block.
            QKMemFree(pooled);
            // The pool number 7 was never handed out; it is accepted because the id is ignored.
            QKMemFree(7, plain);
        }
        QKToolBoxTerm();
    }
}

TEST(Memory, ReallocKeepsContentsAndFailureKeepsTheBlock) {
    auto* block = static_cast<unsigned char*>(QKMemAlloc(0, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    // Growing from 4 to 65536 bytes may move the block, so the pointer is replaced. Just the first
    // 4 bytes are compared; nothing is expected of the added part.
    block = static_cast<unsigned char*>(QKMemRealloc(1, block, 1 << 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    block = static_cast<unsigned char*>(QKMemRealloc(block, 2));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);

    qk_test_fail_allocation(1);
    // The result is not assigned to block: it is null on failure, and the pointer to the still
    // valid memory would be lost.
    EXPECT_EQ(QKMemRealloc(block, 64), nullptr);
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0) << "a failed resize leaves the block as it was";

    // Works without switching the failure off, so the armed failure was used up by the call
    // before. From here on kept replaces block, which must not be used or freed again.
    void* kept = QKMemRealloc(block, 0);
    EXPECT_NE(kept, nullptr) << "a resize to 0 is not reported as a failure";
    QKMemFree(kept);

    // Resizing a null block acts as a plain allocation.
    void* fresh = QKMemRealloc(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    QKMemFree(0, fresh);
}

TEST(Memory, FreeOfNullDoesNothing) {
    const long live = qk_test_live_blocks();
    QKMemFree(nullptr);
    QKMemFree(1, nullptr);
    EXPECT_EQ(qk_test_live_blocks(), live);
}

TEST(About, PrintsTheBannerAndReturnsTheVersion) {
    const char* first = nullptr;
    // The returned pointer leaves through the captured variable, because CaptureStdout hands back
    // the printed text alone.
    std::string banner = CaptureStdout([&] { first = QKToolBoxAbout(); });
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "4.0.20091120");
    EXPECT_EQ(std::strlen(first), 12u);
    const char* second = nullptr;
    CaptureStdout([&] { second = QKToolBoxAbout(); });
    // Compares the pointers and not the characters: both calls must return the same string object.
    EXPECT_EQ(first, second) << "the same constant every call";

    const std::string rule(76, '=');
    const std::string version_line =
        "=                 Version: 4.0.20091120                                    =";
    // Checks the expected text itself, so a miscounted space in the literal is not mistaken for a
    // wrong banner.
    ASSERT_EQ(version_line.size(), 76u);
    std::istringstream lines(banner);
    std::string line;
    std::vector<std::string> all;
    // getline drops the line feeds. The extra one after the last rule yields a single empty entry,
    // the eighth, and nothing follows it.
    while (std::getline(lines, line))
        all.push_back(line);
    // Two line feeds, rule, title, version, contact, rule, one more line feed.
    ASSERT_EQ(all.size(), 8u) << banner;
    EXPECT_EQ(all[0], "");
    EXPECT_EQ(all[1], "");
    EXPECT_EQ(all[2], rule);
    EXPECT_EQ(all[4], version_line);
    EXPECT_EQ(all[6], rule);
    EXPECT_EQ(all[7], "");
    // The title and contact lines are checked for width and frame only, so their wording can
    // change without failing the test.
    for (int framed : {3, 5}) {
        EXPECT_EQ(all[framed].size(), 76u);
        EXPECT_EQ(all[framed].front(), '=');
        EXPECT_EQ(all[framed].back(), '=');
    }
    EXPECT_EQ(banner.back(), '\n');
}

TEST(DebugOutput, PrintsAndAppendsOneLinePerCall) {
    // Comes before the probe, which may itself create the log.
    DebugLogGuard guard;
    if (!CanOpenLog()) GTEST_SKIP() << "this process cannot write " << kLogPath;
    char abc[] = "abc";
    char second[] = "second line";
    std::string console = CaptureStdout([&] {
        QKDebugInfoOutput(abc);
        QKDebugInfoOutput(second);
    });
    // The texts carry no line feed of their own; the library adds one after each.
    EXPECT_EQ(console, "abc\nsecond line\n");
    EXPECT_EQ(ReadFile(kLogPath).value_or(""), guard.before() + "abc\nsecond line\n");
}

TEST(DebugOutput, NullTextWritesNothing) {
    DebugLogGuard guard;
    if (!CanOpenLog()) GTEST_SKIP() << "this process cannot write " << kLogPath;
    std::string console = CaptureStdout([] { QKDebugInfoOutput(nullptr); });
    EXPECT_EQ(console, "");
    // Not even an empty line may be added, so the log must equal what the guard found.
    EXPECT_EQ(ReadFile(kLogPath).value_or(""), guard.before());
}

TEST(DebugOutput, UnopenableLogReportsOnTheConsole) {
    DebugLogGuard guard;
    // The reverse of the condition above: this runs where the log cannot be opened, for instance
    // without write access to the root directory.
    if (CanOpenLog()) GTEST_SKIP() << "this process can open " << kLogPath;
    char text[] = "abc";
    std::string console = CaptureStdout([&] { QKDebugInfoOutput(text); });
    // The text is printed before the log is tried, so it still appears, followed by the error
    // message.
    EXPECT_EQ(console, "abc\nOpen QKDEBUG.LOG error!!\n");
}

}  // namespace

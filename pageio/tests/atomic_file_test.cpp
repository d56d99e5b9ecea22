// Result files reach their names only whole: alone, or synced and renamed in groups.

#include "atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A missing file also gives an empty string, so
// an empty result alone does not prove that the file exists.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Sorted because directory_iterator gives entries in no set order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, AWriteLeavesOnlyTheWholeFile) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(qkpage::WriteFileAtomically(dir / "a.json", "{}\n", &error)) << error;
    EXPECT_EQ(Contents(dir / "a.json"), "{}\n");
    // Listing the whole folder also catches a temporary file left beside the result.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.json"});
}

TEST(CommitGroup, QueuedFilesReachTheirNamesWholeAndFailuresAreReported) {
    TempDir dir;
    fs::create_directory(dir / "gone");
    std::vector<std::string> reported;
    {
        // The inner block ends the group's life before the checks, so they see the files after its
        // last renames.
        qkpage::CommitGroup group(dir.path(),
                                  [&](const std::string& line) { reported.push_back(line); });
        ASSERT_EQ(qkpage::CommitGroup::Active(), &group);
        std::string error;
        // Each file has a different length, from 0 to 49, so swapped or cut contents would show.
        for (int k = 0; k < 50; ++k)
            ASSERT_TRUE(qkpage::WriteFileAtomically(dir / ("r" + std::to_string(k) + ".json"),
                                                    std::string(k, 'x'), &error))
                << error;
        // A file whose folder goes away before the group renames it fails then, and
        // only then: its commit queued it.
        qkpage::AtomicFile doomed;
        ASSERT_TRUE(doomed.Open(dir / "gone/late.json", &error)) << error;
        std::fputs("late", doomed.stream());
        // Must come between Open, which needs the folder, and Commit, which is still expected to
        // succeed.
        fs::remove_all(dir / "gone");
        ASSERT_TRUE(doomed.Commit("", &error)) << error;
    }
    EXPECT_EQ(qkpage::CommitGroup::Active(), nullptr);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(Contents(dir / ("r" + std::to_string(k) + ".json")), std::string(k, 'x'));
    // Also makes sure that the empty r0.json exists, which its contents cannot show.
    EXPECT_EQ(Names(dir.path()).size(), 50u) << "temporary files are left";
    ASSERT_EQ(reported.size(), 1u);
    // rfind from position 0 tests for a prefix only, as the system's reason after it can vary.
    EXPECT_EQ(reported[0].rfind("cannot write " + (dir / "gone/late.json") + ": ", 0), 0u)
        << reported[0];
}

}  // namespace

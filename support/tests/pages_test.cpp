// The support layer's pages: the PBM writer and reader give back the page, padding bits
// cleared, and the synthetic pages are the same for the same seed.

#include <gtest/gtest.h>

#include "pbm.h"
#include "synthetic_page.h"
#include "temp_dir.h"

namespace {

TEST(Pbm, WrittenPagesReadBackWithTheirPaddingCleared) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    PbmPage page = TestPage();
    ASSERT_NE(page.width % 8, 0) << "the test page should end its rows in padding bits";
    PbmPage written = page;
    for (int y = 0; y < written.height; ++y)
        written.bits[(y + 1) * written.stride - 1] |= 0x01;  // a padding bit set
    ASSERT_TRUE(WritePbm(dir / "page.pbm", written));
    PbmPage read;
    std::string error;
    ASSERT_TRUE(ReadPbm(dir / "page.pbm", read, &error)) << error;
    EXPECT_EQ(read.width, page.width);
    EXPECT_EQ(read.height, page.height);
    EXPECT_EQ(read.stride, page.stride);
    EXPECT_EQ(read.bits, page.bits);
}

TEST(Pbm, AMissingFileSaysWhy) {
    PbmPage page;
    std::string error;
    EXPECT_FALSE(ReadPbm("/nonexistent/page.pbm", page, &error));
    EXPECT_NE(error.find("/nonexistent/page.pbm"), std::string::npos) << error;
}

TEST(SyntheticPage, TheSameSeedGivesTheSamePage) {
    const PbmPage page = SyntheticPage();
    EXPECT_EQ(page.width, 2480);
    EXPECT_EQ(page.height, 3508);
    EXPECT_EQ(SyntheticPage().bits, page.bits);
    EXPECT_NE(SyntheticPage(kSyntheticPageSeed + 1).bits, page.bits);
}

}  // namespace

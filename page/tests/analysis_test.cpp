// The page analysis against the library's own results on the same page, and against
// what the test page and the corpus pages are known to hold.

#include "analysis.h"

#include <gtest/gtest.h>

#include "corpus.h"
#include "handles.h"
#include "page_testing.h"
#include "synthetic_page.h"

namespace {

using qkpage::Box;
using qkpage::PageAnalysis;

PageAnalysis Analyse(const PbmPage& page) {
    PageAnalysis analysis;
    std::string error;
    EXPECT_TRUE(qkpage::AnalysePage(RasterFromPbm(page), analysis, &error)) << error;
    return analysis;
}

long SetPixels(const PbmPage& page) {
    long count = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            count += page.pixel(x, y);
    return count;
}

// The components as the library lists them, and the list's summary.
void ExpectComponentsOfTheLibrary(const PbmPage& page, const PageAnalysis& analysis) {
    const std::vector<qkpage::Component> library = LibraryComponents(page);
    ASSERT_EQ(analysis.components.size(), library.size());
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(analysis.components[i].box, library[i].box) << "component " << i;
        EXPECT_EQ(analysis.components[i].pixels, library[i].pixels) << "component " << i;
    }
    ImagePtr image(ImageFromPbm(page));
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_TRUE(list);
    EXPECT_EQ(analysis.components_box,
              (Box{list->rect.left, list->rect.top, list->rect.right, list->rect.bottom}));
    EXPECT_EQ(analysis.max_height, list->max_height);
    EXPECT_EQ(analysis.mean_height, list->mean_height);
    EXPECT_EQ(analysis.max_width, list->max_width);
    EXPECT_EQ(analysis.mean_width, list->mean_width);
}

TEST(Analysis, TheComponentsAreTheLibrarysInReadingOrder) {
    const PbmPage page = TestPage();
    const PageAnalysis analysis = Analyse(page);
    EXPECT_EQ(analysis.width, page.width);
    EXPECT_EQ(analysis.height, page.height);
    EXPECT_EQ(analysis.x_resolution, 300);
    // Three lines of 18 letters, two rules, the ring and the speck.
    EXPECT_EQ(analysis.components.size(), 3u * 18 + 2 + 1 + 1);
    EXPECT_EQ(analysis.pixels, SetPixels(page));
    ExpectComponentsOfTheLibrary(page, analysis);
}

TEST(Analysis, ABlankPageHasNothingOnIt) {
    PbmPage page = TestPage();
    std::fill(page.bits.begin(), page.bits.end(), 0);
    const PageAnalysis analysis = Analyse(page);
    EXPECT_TRUE(analysis.components.empty());
    EXPECT_EQ(analysis.pixels, 0);
    EXPECT_TRUE(analysis.lines.empty());
    EXPECT_TRUE(analysis.horizontal_rules.empty());
    EXPECT_TRUE(analysis.vertical_rules.empty());
    EXPECT_TRUE(analysis.holes.empty());
    EXPECT_TRUE(analysis.row_peaks.empty());
    EXPECT_EQ(analysis.stroke_width, 0);
}

TEST(Analysis, EveryStepIsTimed) {
    const PageAnalysis analysis = Analyse(TestPage());
    ASSERT_GE(analysis.timings.size(), 4u);
    EXPECT_EQ(analysis.timings[1].first, "extraction");
    EXPECT_EQ(analysis.timings.back().first, "total");
    double sum = 0;
    for (std::size_t i = 0; i + 1 < analysis.timings.size(); ++i)
        sum += analysis.timings[i].second;
    EXPECT_NEAR(sum, analysis.timings.back().second, 1e-6 + sum * 1e-9);
}

TEST(Analysis, StrokeWidthIsTheLibrarysOverBothDirections) {
    const PbmPage page = TestPage();
    const PageAnalysis analysis = Analyse(page);
    ImagePtr image(ImageFromPbm(page));
    CCLinePtr list(QKCCLineGet(image.get()));
    EXPECT_EQ(analysis.stroke_width, QKCCLineStrokeWidth(list.get(), 3));
    EXPECT_EQ(analysis.stroke_width, 3);  // the bars and the rules
}

TEST(Analysis, RuleLinesAreTheLongRuleLikeComponents) {
    const PageAnalysis analysis = Analyse(TestPage());
    EXPECT_EQ(analysis.horizontal_rules, (std::vector<Box>{{20, 140, 280, 143}}));
    // The letters' bars are rule-like too, but too short to be rules.
    EXPECT_EQ(analysis.vertical_rules, (std::vector<Box>{{300, 10, 303, 190}}));
}

TEST(Analysis, HolesOfTheLargestComponents) {
    const PageAnalysis analysis = Analyse(TestPage());
    ASSERT_EQ(analysis.holes.size(), static_cast<std::size_t>(qkpage::kHoleComponents));
    // The big ring first, then the rules and the tallest letters, which have none.
    const qkpage::ComponentHoles& ring = analysis.holes.front();
    EXPECT_EQ(ring.component.box, (Box{40, 150, 120, 195}));
    ASSERT_EQ(ring.holes.size(), 1u);
    EXPECT_EQ(ring.holes[0].box, (Box{44, 154, 116, 191}));
    EXPECT_EQ(ring.holes[0].pixels, 72 * 37);
}

TEST(Analysis, ComponentsOfEqualAreaAreSearchedForHolesInReadingOrder) {
    // After the big ring and the two rules come the letter rings, 18 of one size: the
    // first seven in reading order (the six of the first line, then the first of the
    // second), whatever the sort of the standard library does with ties.
    const PageAnalysis analysis = Analyse(TestPage());
    ASSERT_EQ(analysis.holes.size(), static_cast<std::size_t>(qkpage::kHoleComponents));
    std::vector<Box> expected;
    for (int line = 0; line < 2; ++line)
        for (int k = 1; k < 18 && expected.size() < 7; k += 3) {
            const int x = 20 + k * 13 + (k / 6) * 8;
            const int top = 20 + line * 40;
            expected.push_back(Box{x, top + 6, x + 10, top + 20});
        }
    std::vector<Box> found;
    for (std::size_t i = 3; i < analysis.holes.size(); ++i)
        found.push_back(analysis.holes[i].component.box);
    EXPECT_EQ(found, expected);
}

TEST(Analysis, TextLinesAndTheirCharacters) {
    const PageAnalysis analysis = Analyse(TestPage());
    // The three lines of letters and, below the rule, the ring: not too tall for text.
    ASSERT_EQ(analysis.lines.size(), 4u);
    for (int line = 0; line < 3; ++line) {
        const qkpage::TextLine& found = analysis.lines[line];
        const int top = 20 + line * 40;
        EXPECT_EQ(found.box, (Box{23, top, 263, top + 20})) << "line " << line;
        ASSERT_EQ(found.characters.size(), 18u) << "line " << line;
        for (int k = 0; k < 18; ++k) {
            const int x = 20 + k * 13 + (k / 6) * 8;
            const Box expected =
                k % 3 == 1 ? Box{x, top + 6, x + 10, top + 20} : Box{x + 3, top, x + 6, top + 20};
            EXPECT_EQ(found.characters[k], expected) << "line " << line << " character " << k;
        }
    }
    const qkpage::TextLine& ring = analysis.lines[3];
    EXPECT_EQ(ring.box, (Box{40, 150, 120, 195}));
    EXPECT_EQ(ring.characters, (std::vector<Box>{{40, 150, 120, 195}}));
}

TEST(Analysis, RowPeaksAreTheStrictPeaksOfTheSmoothedRowProfile) {
    const PbmPage page = TestPage();
    const PageAnalysis analysis = Analyse(page);
    std::vector<int> profile(page.height, 0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            profile[y] += page.pixel(x, y);
    // Peaks in order, apart, no higher than the page's highest row; the rule's rows, that
    // highest, stay a peak of their own.
    const int highest = *std::max_element(profile.begin(), profile.end());
    int previous_end = 0;
    for (const qkpage::RowPeak& peak : analysis.row_peaks) {
        ASSERT_LT(peak.first, peak.last);
        EXPECT_GE(peak.first, previous_end);
        EXPECT_LE(peak.value, highest);
        previous_end = peak.last;
    }
    const qkpage::RowPeak rule{140, 143, 260 + 3};
    EXPECT_NE(std::find_if(analysis.row_peaks.begin(), analysis.row_peaks.end(),
                           [&](const qkpage::RowPeak& peak) {
                               return peak.first == rule.first && peak.last == rule.last &&
                                      peak.value == rule.value;
                           }),
              analysis.row_peaks.end());
}

TEST(AnalysisCorpus, CountsMatchTheIndependentLabeller) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& corpus : CorpusPages()) {
        PbmPage page;
        ASSERT_TRUE(LoadCorpusPage(corpus.file, page)) << corpus.file;
        const PageAnalysis analysis = Analyse(page);
        EXPECT_EQ(static_cast<long>(analysis.components.size()), corpus.cc8) << corpus.file;
        EXPECT_EQ(analysis.pixels, corpus.black_pixels) << corpus.file;
    }
}

}  // namespace

// The outline measures of run regions (the QKFrame functions): bounds, densities, hollow
// rows, stretches on one side of a level, contours and peaks of a contour.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runs_reference.h"

namespace {

constexpr unsigned short kLeft = 3;  // absolute position of a shape's first column
constexpr unsigned short kHeight = 40;

// A vertical region over columns kLeft .. kLeft + n: column i is filled from row
// top[i] to before bottom[i], or empty when top[i] is -1.
RegionPtr ColumnShape(const std::vector<int>& top, const std::vector<int>& bottom) {
    const unsigned short n = static_cast<unsigned short>(top.size());
    ImagePtr image(QKImageGenerateEmpty(kLeft + n + 2, kHeight, QK_PIXEL_BINARY, 300, 300));
    for (unsigned short i = 0; i < n; ++i) {
        if (top[i] < 0) continue;
        for (int y = top[i]; y < bottom[i]; ++y)
            QKImagePixelSet(image.get(), kLeft + i, y, 1);
    }
    _qk_rect rect{kLeft, 0, static_cast<unsigned short>(kLeft + n), kHeight};
    return RegionPtr(QKRunRegionGet(image.get(), &rect, 1, QK_RUNS_VERTICAL));
}

// A shape given by its top contour alone, each column 2 rows high.
RegionPtr TopContour(const std::vector<int>& top) {
    std::vector<int> bottom;
    for (int t : top)
        bottom.push_back(t + 2);
    return ColumnShape(top, bottom);
}

// A shape given by its bottom contour, each column starting at row 0.
RegionPtr BottomContour(const std::vector<int>& bottom) {
    std::vector<int> top;
    for (int b : bottom)
        top.push_back(b < 0 ? -1 : 0);
    return ColumnShape(top, bottom);
}

// Absolute position of column i of a shape.
int P(int i) {
    return kLeft + i;
}

// The filled rectangle of columns 10-19 and rows 5-14, encoded both ways.
class FilledRectangle : public testing::Test {
  protected:
    void SetUp() override {
        image_.reset(QKImageGenerateEmpty(30, 30, QK_PIXEL_BINARY, 300, 300));
        QKImageRectSet(image_.get(), _qk_rect{10, 5, 20, 15}, 1);
        _qk_rect columns_rect{8, 2, 24, 28};
        columns_.reset(QKRunRegionGet(image_.get(), &columns_rect, 1, QK_RUNS_VERTICAL));
        _qk_rect rows_rect{1, 4, 29, 21};  // left differs from top
        rows_.reset(QKRunRegionGet(image_.get(), &rows_rect, 1, QK_RUNS_HORIZONTAL));
    }
    ImagePtr image_;
    RegionPtr columns_;
    RegionPtr rows_;
};

TEST_F(FilledRectangle, BoundDensityAndHollowOnColumns) {
    unsigned short low = 0, high = 0;
    EXPECT_EQ(QKFrameBound(columns_.get(), 10, 20, &low, &high), 10);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 15);
    EXPECT_EQ(QKFrameDensity(columns_.get(), 10, 20), 100u);
    EXPECT_EQ(QKFrameHollow(columns_.get(), 10, 20, 7), 0);
    EXPECT_EQ(QKFrameHollow(columns_.get(), 10, 20, 20), 1);
    EXPECT_EQ(QKFrameHollow(columns_.get(), 10, 20, 15), 1);  // bottom edge is exclusive
    // Empty columns on both sides widen the area, not the bounds.
    EXPECT_EQ(QKFrameBound(columns_.get(), 8, 24, &low, &high), 10);
    EXPECT_EQ(QKFrameDensity(columns_.get(), 8, 24), 63u);  // 100 x 100 / 160 = 62.5
}

TEST_F(FilledRectangle, RowRegionsAreMeasuredOnRows) {
    unsigned short low = 0, high = 0;
    EXPECT_EQ(QKFrameBound(rows_.get(), 5, 15, &low, &high), 10);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    EXPECT_EQ(QKFrameBound(rows_.get(), 4, 21, &low, &high), 10);
    EXPECT_EQ(QKFrameDensity(rows_.get(), 5, 15), 100u);
    EXPECT_EQ(QKFrameHollow(rows_.get(), 5, 15, 12), 0);
    EXPECT_EQ(QKFrameHollow(rows_.get(), 5, 15, 9), 1);
    // Rows 1-3 are outside the rectangle [4, 21) even though columns 1-3 are in it.
    EXPECT_EQ(QKFrameBound(rows_.get(), 3, 10, &low, &high), 0);
    EXPECT_EQ(QKFrameBound(rows_.get(), 4, 22, &low, &high), 0);
    EXPECT_EQ(QKFrameUnderOrAboveLine(rows_.get(), 0, 5, 15, 20), 15);
    EXPECT_EQ(QKFrameUnderOrAboveLine(rows_.get(), 0, 5, 15, 19), 5);
    EXPECT_EQ(QKFrameAboveLine(rows_.get(), QK_FRAME_BOTTOM | QK_FRAME_FORWARD, 4, 21, 19), 4);
    int contour[17];
    QKFrameTopContourGet(rows_.get(), contour);
    EXPECT_EQ(contour[0], -1);
    EXPECT_EQ(contour[1], 10);
    EXPECT_EQ(contour[10], 10);
    EXPECT_EQ(contour[11], -1);
}

TEST(FrameBound, OverRangesWithEmptyLinesAndInvalidRanges) {
    // Columns: empty, rows 4-9, rows 2-6, empty, rows 7-12.
    RegionPtr region = ColumnShape({-1, 4, 2, -1, 7}, {-1, 9, 6, -1, 12});
    struct Case {
        int from, to;
        int extent, low, high;
        int low_pos, high_pos, distance;
    };
    const Case cases[] = {
        {P(0), P(5), 10, 2, 12, P(2), P(4), 2},
        {P(1), P(3), 7, 2, 9, P(2), P(1), 1},
        {P(1), P(2), 5, 4, 9, P(1), P(1), 0},
        {P(3), P(5), 5, 7, 12, P(4), P(4), 0},
        {P(0), P(1), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},  // only an empty line
        {P(3), P(4), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},
        {P(2), P(2), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},  // empty range
        {P(3), P(1), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},  // from > to
        {P(0) - 1, P(3), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},
        {P(0), P(6), 0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.from << ", " << c.to << ")");
        unsigned short low = 1234, high = 1234;
        EXPECT_EQ(QKFrameBound(region.get(), c.from, c.to, &low, &high), c.extent);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(QKFrameBound(region.get(), c.from, c.to, nullptr, nullptr), c.extent);
        low = high = 1234;
        EXPECT_EQ(QKFrameBoundPosition(region.get(), c.from, c.to, &low, &high), c.distance);
        EXPECT_EQ(low, c.low_pos);
        EXPECT_EQ(high, c.high_pos);
        EXPECT_EQ(QKFrameBoundPosition(region.get(), c.from, c.to, nullptr, nullptr), c.distance);
    }
    unsigned short low = 1, high = 1;
    EXPECT_EQ(QKFrameBound(nullptr, 0, 5, &low, &high), 0);
    EXPECT_EQ(low, 0xFFFF);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(QKFrameBoundPosition(nullptr, 0, 5, &low, &high), 0);
    EXPECT_EQ(low, 0xFFFF);
    EXPECT_EQ(high, 0xFFFF);
}

TEST(FrameBoundPosition, TiesGoToTheFirstPosition) {
    // Top contour 8 5 5 9, every column ending at row 12 except the last, at 14 twice.
    RegionPtr region = ColumnShape({8, 5, 5, 9, 9}, {12, 12, 12, 14, 14});
    unsigned short low = 0, high = 0;
    EXPECT_EQ(QKFrameBoundPosition(region.get(), P(0), P(5), &low, &high), 2);
    EXPECT_EQ(low, P(1));
    EXPECT_EQ(high, P(3));
    // Over the first three columns the largest last (12) is tied everywhere.
    EXPECT_EQ(QKFrameBoundPosition(region.get(), P(0), P(3), &low, &high), 1);
    EXPECT_EQ(low, P(1));
    EXPECT_EQ(high, P(0));
}

TEST(FrameDensity, ShareOfTheBoundingAreaRoundedHalfUp) {
    struct Case {
        std::vector<int> top, bottom;
        unsigned int expected;
    };
    const Case cases[] = {
        {{0, 0}, {4, 2}, 75},          // 6 of 8
        {{0, 2}, {2, 4}, 50},          // a staircase fills half
        {{0, -1, 0}, {4, -1, 4}, 67},  // 8 of 12: the empty column counts in the area
        {{0, 0, 0, 0, 0, 0, 0, 7}, {1, 1, 1, 1, 1, 1, 1, 8}, 13},  // 8 of 64 = 12.5
        {{-1, -1}, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        RegionPtr region = ColumnShape(c.top, c.bottom);
        EXPECT_EQ(QKFrameDensity(region.get(), P(0), P(static_cast<int>(c.top.size()))), c.expected)
            << c.top.size() << " columns";
    }
    // Two runs in one column: the gap between them is not covered.
    ImagePtr image(QKImageGenerateEmpty(2, 10, QK_PIXEL_BINARY, 300, 300));
    QKImageRectSet(image.get(), _qk_rect{0, 0, 2, 2}, 1);
    QKImageRectSet(image.get(), _qk_rect{0, 8, 1, 10}, 1);
    RegionPtr gapped(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_VERTICAL));
    EXPECT_EQ(QKFrameDensity(gapped.get(), 0, 2), 30u);  // 6 of 20
    EXPECT_EQ(QKFrameDensity(gapped.get(), 0, 3), 0u);
    EXPECT_EQ(QKFrameDensity(gapped.get(), 1, 1), 0u);
    EXPECT_EQ(QKFrameDensity(nullptr, 0, 2), 0u);
}

TEST(FrameHollow, RowEmptyInEveryColumnOfTheRange) {
    ImagePtr image(QKImageGenerateEmpty(3, 10, QK_PIXEL_BINARY, 300, 300));
    QKImageRectSet(image.get(), _qk_rect{0, 0, 1, 3}, 1);  // column 0: rows 0-2 and 6
    QKImagePixelSet(image.get(), 0, 6, 1);
    QKImageRectSet(image.get(), _qk_rect{2, 4, 3, 8}, 1);  // column 2: rows 4-7
    RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_VERTICAL));
    struct Case {
        unsigned short from, to, pos;
        unsigned char expected;
    };
    const Case cases[] = {
        {0, 3, 3, 1},
        {0, 3, 2, 0},
        {0, 3, 5, 0},
        {0, 2, 5, 1},
        {0, 1, 6, 0},
        {1, 2, 0, 1},
        {0, 3, 8, 1},
        {0, 3, 9, 1},
        {2, 3, 7, 0},
        {2, 3, 3, 1},
        {0, 4, 3, 0},  // invalid ranges
                       // give 0 even for an
                       // empty row
        {1, 1, 3, 0},
        {2, 1, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKFrameHollow(region.get(), c.from, c.to, c.pos), c.expected)
            << c.from << ".." << c.to << " row " << c.pos;
    EXPECT_EQ(QKFrameHollow(nullptr, 0, 3, 3), 0);
}

TEST(FrameUnderOrAboveLine, FirstLineLeavingTheSide) {
    // Top contour 6 -1 3 6 (column 1 empty), bottoms 9 -1 12 8.
    RegionPtr region = ColumnShape({6, -1, 3, 6}, {9, -1, 12, 8});
    struct Case {
        unsigned char above;
        int from, to, level, expected;
    };
    const Case cases[] = {
        {1, P(0), P(4), 4, P(2)},  // column 2 reaches row 3 < 4; the empty column is skipped
        {1, P(0), P(4), 3, P(4)},  // first < 3 nowhere
        {1, P(0), P(4), 7, P(0)},  {1, P(1), P(2), 0, P(2)},  // only an empty line: the whole range
        {0, P(0), P(4), 12, P(1)},                            // the empty column ends the stretch
        {0, P(0), P(1), 9, P(1)},  {0, P(0), P(1), 8, P(0)},  // last 9 > 8
        {0, P(2), P(4), 12, P(4)}, {0, P(2), P(4), 11, P(2)},
        {0, P(1), P(2), 40, P(1)},  // only an empty line
        {1, P(3), P(2), 4, P(3)},   // invalid ranges return from
        {0, P(0), P(5), 12, P(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKFrameUnderOrAboveLine(region.get(), c.above, c.from, c.to, c.level), c.expected)
            << "above " << int(c.above) << " [" << c.from << ", " << c.to << ") level " << c.level;
    EXPECT_EQ(QKFrameUnderOrAboveLine(nullptr, 1, 7, 9, 0), 7);
}

TEST(FrameAboveAndUnderLine, EndsOfTheStretchesThatDoNotCross) {
    // Top contour 2 4 -1 6 3, bottoms 5 9 -1 10 7.
    RegionPtr region = ColumnShape({2, 4, -1, 6, 3}, {5, 9, -1, 10, 7});
    const unsigned short top = QK_FRAME_TOP, bottom = QK_FRAME_BOTTOM, fwd = QK_FRAME_FORWARD;
    struct Case {
        bool above;  // QKFrameAboveLine, else QKFrameUnderLine
        unsigned short flags;
        int from, to, level, expected;
    };
    const Case cases[] = {
        // Above: a line crosses when its value > level.
        {true, top | fwd, P(0), P(5), 4, P(2)},      // first crossing: column 3 (6 > 4)
        {true, top | fwd, P(0), P(5), 1, P(0) - 1},  // the first line already crosses
        {true, top | fwd, P(0), P(5), 6, P(4)},      // none: to - 1
        {true, top, P(0), P(5), 4, P(4)},            // backward: column 3 is the last crossing met
        {true, top, P(0), P(5), 6, P(0)},            // none: from
        {true, top, P(0), P(5), 2, P(5)},            // the last line already crosses (3 > 2)
        {true, bottom | fwd, P(0), P(5), 8, P(0)},   // column 1: last 9 > 8
        {true, bottom, P(0), P(5), 9, P(4)},         // backward: column 3 (10 > 9)
        {true, top | bottom | fwd, P(0), P(5), 4, P(2)},  // TOP wins over BOTTOM
        {true, fwd, P(0), P(5), -5, P(4)},                // neither contour bit: nothing crosses
        {true, 0, P(0), P(5), -5, P(0)},
        // Under: a line crosses when its value < level.
        {false, top | fwd, P(0), P(5), 3, P(0) - 1},
        {false, top | fwd, P(1), P(5), 4,
         P(3)},                             // column 4 (3 < 4); the empty column does not cross
        {false, top, P(0), P(5), 3, P(1)},  // backward: column 0 (2 < 3)
        {false, bottom | fwd, P(1), P(4), 9, P(3)},
        {false, bottom, P(0), P(4), 6, P(1)},
        // Empty or reversed ranges.
        {true, top | fwd, P(3), P(3), 0, P(2)},
        {true, top, P(3), P(3), 0, P(3)},
        {true, top | fwd, P(4), P(2), 0, P(1)},
        {true, top, P(4), P(2), 0, P(4)},
    };
    for (const Case& c : cases) {
        const short got = c.above ? QKFrameAboveLine(region.get(), c.flags, c.from, c.to, c.level)
                                  : QKFrameUnderLine(region.get(), c.flags, c.from, c.to, c.level);
        EXPECT_EQ(got, c.expected) << (c.above ? "above" : "under") << " flags " << c.flags << " ["
                                   << c.from << ", " << c.to << ") level " << c.level;
    }
}

// Levels and values compare as signed 16-bit numbers.
TEST(FrameAboveAndUnderLine, CompareAsSignedSixteenBit) {
    RegionPtr region = TopContour({5, 5});
    EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_TOP | QK_FRAME_FORWARD, P(0), P(2), -1),
              P(0) - 1);
    EXPECT_EQ(QKFrameUnderLine(region.get(), QK_FRAME_TOP | QK_FRAME_FORWARD, P(0), P(2), -1),
              P(1));
}

// The caller keeps ranges inside the region; lines beyond it, and a null region, are
// taken as not crossing rather than read.
TEST(FrameAboveAndUnderLine, LinesOutsideTheRegionDoNotCross) {
    RegionPtr region = TopContour({9, 9});
    EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_TOP | QK_FRAME_FORWARD, 0, 100, 1), P(0) - 1);
    EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_TOP, 0, 100, 1), P(2));
    EXPECT_EQ(QKFrameUnderLine(nullptr, QK_FRAME_TOP | QK_FRAME_FORWARD, 2, 9, 1), 8);
    EXPECT_EQ(QKFrameUnderLine(nullptr, QK_FRAME_TOP, 2, 9, 1), 2);
}

TEST(FrameContour, TopAndBottomWithEmptyLines) {
    RegionPtr region = ColumnShape({4, -1, 0, 7}, {6, -1, 40, 8});
    int values[6] = {11, 11, 11, 11, 11, 11};
    QKFrameTopContourGet(region.get(), values);
    EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{4, -1, 0, 7, 11, 11}));
    QKFrameBtmContourGet(region.get(), values);
    EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{6, -1, 40, 8, 11, 11}));
    QKFrameTopContourGet(nullptr, values);
    QKFrameBtmContourGet(region.get(), nullptr);
    EXPECT_EQ(values[0], 6);
}

constexpr unsigned short kFirst = QK_FRAME_PLATEAU_FIRST;
constexpr unsigned short kLast = QK_FRAME_PLATEAU_LAST;
constexpr unsigned short kInner = QK_FRAME_PLATEAU_INNER;
constexpr unsigned short kStrict = QK_FRAME_STRICT;
constexpr unsigned short kMinTop = QK_FRAME_MINIMUM | QK_FRAME_TOP;
constexpr unsigned short kMaxTop = QK_FRAME_MAXIMUM | QK_FRAME_TOP;

struct PeakCase {
    std::vector<int> contour;  // top contour, -1 = empty column
    int index;
    unsigned short flags;
    unsigned char expected;
};

void ExpectPeaks(const std::vector<PeakCase>& cases) {
    for (const PeakCase& c : cases) {
        RegionPtr region = TopContour(c.contour);
        testing::Message contour;
        for (int v : c.contour)
            contour << v << " ";
        EXPECT_EQ(QKFramePointIsPeak(region.get(), P(c.index), c.flags), c.expected)
            << "contour " << contour << "index " << c.index << " flags 0x" << std::hex << c.flags;
    }
}

TEST(FramePointIsPeak, MinimumPlateauPoints) {
    ExpectPeaks({
        {{9, 4, 9}, 1, kMinTop | kFirst, 1},
        {{9, 4, 9}, 1, kMinTop | kLast, 1},
        {{9, 4, 9}, 1, kMinTop | kInner, 0},
        {{9, 4, 9}, 1, kMinTop | kFirst | kStrict, 1},
        {{9, 4, 9}, 0, kMinTop | kFirst | kLast, 0},
        {{9, 4, 4, 4, 9}, 2, kMinTop | kInner, 1},
        {{9, 4, 4, 4, 9}, 2, kMinTop | kFirst | kLast, 0},
        {{9, 4, 4, 4, 9}, 1, kMinTop | kFirst, 1},
        {{9, 4, 4, 4, 9}, 1, kMinTop | kLast | kInner, 0},
        {{9, 4, 4, 4, 9}, 3, kMinTop | kLast, 1},
        {{9, 4, 4, 7}, 1, kMinTop | kFirst, 1},
        {{9, 4, 4, 7}, 1, kMinTop | kFirst | kStrict, 1},
        {{9, 4, 4, 7}, 2, kMinTop | kLast | kStrict, 1},
        {{3, 4, 4, 9}, 1, kMinTop | kFirst, 1},  // longer plateau, one side
        {{3, 4, 4, 9}, 1, kMinTop | kFirst | kStrict, 0},
        {{3, 4, 9}, 1, kMinTop | kFirst, 0},            // one entry needs both sides
        {{3, 4, 4, 2}, 1, kMinTop | kFirst, 0},         // neither side
        {{4, 4, 9}, 0, kMinTop | kFirst | kStrict, 1},  // the region's edge holds
        {{9, 4, 4}, 2, kMinTop | kLast | kStrict, 1},
        {{5, 5, 5}, 1, kMinTop | kInner | kStrict, 1},   // one plateau over everything
        {{-1, 4, 9}, 1, kMinTop | kFirst | kStrict, 1},  // an empty neighbour is an edge
        {{9, 4, -1, 2}, 1, kMinTop | kLast | kStrict, 1},
        {{9, -1, 9}, 1, kMinTop | kFirst | kLast | kInner, 0},  // an empty line is no peak
        {{9, 4, 9}, 1, QK_FRAME_TOP | kFirst, 0},               // no test bit
    });
}

TEST(FramePointIsPeak, MaximumPlateauPoints) {
    ExpectPeaks({
        {{2, 7, 2}, 1, kMaxTop | kFirst | kStrict, 1},
        {{2, 7, 7, 9}, 1, kMaxTop | kFirst, 1},
        {{2, 7, 7, 9}, 1, kMaxTop | kFirst | kStrict, 0},
        {{2, 7, 8}, 1, kMaxTop | kFirst, 0},
        {{-1, 3, -1}, 1, kMaxTop | kFirst | kStrict, 1},  // empty neighbours are below
        {{3, 9}, 1, kMaxTop | kLast | kStrict, 1},        // a missing neighbour too
        {{3, 9}, 0, kMaxTop | kFirst, 0},
        // With both test bits the minimum test is applied.
        {{2, 7, 2}, 1, kMinTop | QK_FRAME_MAXIMUM | kFirst, 0},
    });
}

TEST(FramePointIsPeak, ContoursPositionsAndArguments) {
    // Bottom contour 9 12 9: a maximum at the middle column; its top contour is flat.
    RegionPtr region = BottomContour({9, 12, 9});
    const unsigned short bottom_max = QK_FRAME_BOTTOM | QK_FRAME_MAXIMUM | kFirst | kStrict;
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(1), bottom_max), 1);
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(1), bottom_max | QK_FRAME_TOP), 0);
    // Neither contour bit: every entry is 0, one plateau over all lines.
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(0), QK_FRAME_MINIMUM | kFirst | kStrict), 1);
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(1), QK_FRAME_MINIMUM | kInner), 1);
    // Positions outside the region's lines.
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(3), bottom_max), 0);
    EXPECT_EQ(QKFramePointIsPeak(region.get(), P(0) - 1, bottom_max | kLast | kInner), 0);
    EXPECT_EQ(QKFramePointIsPeak(nullptr, 0, bottom_max), 0);
    // Rows of a horizontal region: the left contour of a shape pointing left at row 2.
    ImagePtr image(QKImageGenerateEmpty(10, 5, QK_PIXEL_BINARY, 300, 300));
    QKImageRectSet(image.get(), _qk_rect{5, 0, 9, 5}, 1);
    QKImagePixelSet(image.get(), 3, 2, 1);
    QKImagePixelSet(image.get(), 4, 2, 1);
    _qk_rect rows_rect{0, 0, 10, 5};
    RegionPtr rows(QKRunRegionGet(image.get(), &rows_rect, 1, QK_RUNS_HORIZONTAL));
    EXPECT_EQ(QKFramePointIsPeak(rows.get(), 2, kMinTop | kFirst | kStrict), 1);
    EXPECT_EQ(QKFramePointIsPeak(rows.get(), 1, kMinTop | kFirst), 0);
}

}  // namespace

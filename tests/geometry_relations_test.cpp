// Relations of two rectangles: overlap with percentages, size and centre differences,
// position codes and distances.

#include <gtest/gtest.h>

#include "helpers/picture.h"
#include "qktoolbox.h"

namespace {

// As a number this is 170, which no expected percentage in the overlap and difference tables uses.
constexpr unsigned char kUntouched = 0xAA;

// An interval runs from its start up to but not including its end. The overlap is the smaller end
// minus the larger start, or 0 if that is negative. The percentages relate it to the joint length
// and to each interval's own length. For 0 to 10 and 5 to 20 the overlap is 5: 5 of 20 is 25, 5 of
// 10 is 50 and 5 of 15 is 33.
struct OverlapCase {
    const char* what;
    unsigned short a_start, a_end, b_start, b_end;
    unsigned short overlap;
    unsigned char union_percent, a_percent, b_percent;
};

// Percentages drop their fraction, so a short interval in a long one would show a union share of
// 0. That 0 is raised to 1 when either own share is above 50: 51 of 10000 gives 0, but a's share
// of 51 raises it, while a share of exactly 50 does not. Zero-length and reversed intervals give 0
// throughout.
const OverlapCase kOverlapCases[] = {
    {"partial", 0, 10, 5, 20, 5, 25, 50, 33},
    {"partial, swapped", 5, 20, 0, 10, 5, 25, 33, 50},
    {"identical", 0, 10, 0, 10, 10, 100, 100, 100},
    {"remainders dropped", 0, 3, 0, 2, 2, 66, 66, 100},
    {"short inside long: union raised to 1", 0, 1, 0, 1000, 1, 1, 100, 0},
    {"raised from the other side", 0, 1000, 500, 503, 3, 1, 0, 100},
    {"a at 51%: union raised", 0, 100, 49, 10000, 51, 1, 51, 0},
    {"a at exactly 50%: no raise", 0, 2, 1, 1000, 1, 0, 50, 0},
    {"touching", 0, 10, 10, 20, 0, 0, 0, 0},
    {"disjoint", 0, 10, 30, 40, 0, 0, 0, 0},
    {"zero-length a inside b", 5, 5, 0, 10, 0, 0, 0, 0},
    {"both zero-length", 5, 5, 5, 5, 0, 0, 0, 0},
    {"reversed a", 10, 0, 0, 20, 0, 0, 0, 0},
    {"largest exact overlap", 0, 32767, 0, 32767, 32767, 100, 100, 100},
    // The overlap is a signed 16-bit quantity: beyond 32767 it reads as negative.
    {"overlap past 32767", 0, 40000, 0, 50000, 0, 0, 0, 0},
};

TEST(GeometryOverlap, LineOverlapAndPercentages) {
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.what);
        unsigned char u = kUntouched, pa = kUntouched, pb = kUntouched;
        EXPECT_EQ(QKLineOverlap(c.a_start, c.a_end, c.b_start, c.b_end, &u, &pa, &pb), c.overlap);
        EXPECT_EQ(u, c.union_percent);
        EXPECT_EQ(pa, c.a_percent);
        EXPECT_EQ(pb, c.b_percent);
        // The returned length must not depend on whether percentages are asked for.
        EXPECT_EQ(QKLineOverlap(c.a_start, c.a_end, c.b_start, c.b_end, nullptr, nullptr, nullptr),
                  c.overlap);
    }
}

TEST(GeometryOverlap, EachOutputIsOptional) {
    // The union raise still looks at the shares that are not asked for.
    unsigned char u = kUntouched;
    // The union share is 1 of 1000, thus 0 before the raise. It becomes 1 only because a's share
    // of 100 is worked out even though its output is null.
    EXPECT_EQ(QKLineOverlap(0, 1, 0, 1000, &u, nullptr, nullptr), 1);
    EXPECT_EQ(u, 1);
    unsigned char pb = kUntouched;
    EXPECT_EQ(QKLineOverlap(0, 10, 5, 20, nullptr, nullptr, &pb), 5);
    EXPECT_EQ(pb, 33);
    unsigned char pa = kUntouched;
    EXPECT_EQ(QKLineOverlap(0, 10, 5, 20, nullptr, &pa, nullptr), 5);
    EXPECT_EQ(pa, 50);
}

TEST(GeometryOverlap, RectOverlapUsesTheColumnsOrRowsOfTheAxis) {
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.what);
        // The same intervals on one axis, something unrelated on the other.
        _qk_rect ah = Rect(c.a_start, 3, c.a_end, 900);
        _qk_rect bh = Rect(c.b_start, 7, c.b_end, 8);
        _qk_rect av = Rect(1, c.a_start, 2, c.a_end);
        _qk_rect bv = Rect(600, c.b_start, 700, c.b_end);
        for (int pass = 0; pass < 2; ++pass) {
            const unsigned char axis = pass == 0 ? QK_AXIS_HORIZONTAL : QK_AXIS_VERTICAL;
            _qk_rect* a = pass == 0 ? &ah : &av;
            _qk_rect* b = pass == 0 ? &bh : &bv;
            unsigned char u = kUntouched, pa = kUntouched, pb = kUntouched;
            EXPECT_EQ(QKRectOverlap(a, b, axis, &u, &pa, &pb), c.overlap);
            EXPECT_EQ(u, c.union_percent);
            EXPECT_EQ(pa, c.a_percent);
            EXPECT_EQ(pb, c.b_percent);
        }
    }
}

TEST(GeometryOverlap, OtherAxesGiveZeroAndWriteNothing) {
    _qk_rect a = Rect(0, 0, 10, 10);
    _qk_rect b = Rect(0, 0, 10, 10);
    for (unsigned char axis : {0, 3, 4, 255}) {
        unsigned char u = kUntouched, pa = kUntouched, pb = kUntouched;
        EXPECT_EQ(QKRectOverlap(&a, &b, axis, &u, &pa, &pb), 0) << int(axis);
        EXPECT_EQ(u, kUntouched);
        EXPECT_EQ(pa, kUntouched);
        EXPECT_EQ(pb, kUntouched);
    }
}

TEST(GeometryDifference, SizesAndCentresAgainstEachLength) {
    struct Case {
        const char* what;
        unsigned char kind;
        _qk_rect a, b;
        unsigned char a_percent, b_percent, result;
    };
    const Case cases[] = {
        {"heights 10 and 15", QK_DIFF_HEIGHT, Rect(0, 0, 5, 10), Rect(9, 3, 1, 18), 50, 33, 50},
        {"equal heights", QK_DIFF_HEIGHT, Rect(0, 0, 5, 10), Rect(50, 20, 90, 30), 0, 0, 0},
        {"height 0 on one side", QK_DIFF_HEIGHT, Rect(0, 5, 5, 5), Rect(0, 0, 5, 15), 255, 100,
         255},
        {"both heights 0", QK_DIFF_HEIGHT, Rect(0, 5, 5, 5), Rect(0, 7, 5, 7), 255, 255, 255},
        {"widths 4 and 10", QK_DIFF_WIDTH, Rect(0, 0, 4, 1), Rect(0, 0, 10, 1), 150, 60, 150},
        {"width share capped", QK_DIFF_WIDTH, Rect(0, 0, 1, 1), Rect(0, 0, 10, 1), 255, 90, 255},
        {"horizontal centres", QK_DIFF_H_CENTRE, Rect(0, 0, 10, 1), Rect(3, 0, 8, 1), 10, 20, 20},
        // Halves round up: centres 2 and 1, not 1 and 1.
        {"centre halves round up", QK_DIFF_H_CENTRE, Rect(0, 0, 3, 1), Rect(0, 0, 2, 1), 33, 50,
         50},
        {"horizontal centre, zero width", QK_DIFF_H_CENTRE, Rect(5, 0, 5, 1), Rect(0, 0, 10, 1),
         255, 0, 255},
        {"vertical centres", QK_DIFF_V_CENTRE, Rect(0, 0, 10, 20), Rect(0, 30, 10, 40), 125, 250,
         250},
        {"same vertical centre", QK_DIFF_V_CENTRE, Rect(0, 0, 10, 20), Rect(0, 5, 10, 15), 0, 0, 0},
        {"large centres", QK_DIFF_V_CENTRE, Rect(0, 65000, 1, 65535), Rect(0, 0, 1, 100), 255, 255,
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _qk_rect a = c.a;
        _qk_rect b = c.b;
        unsigned char pa = kUntouched, pb = kUntouched;
        EXPECT_EQ(QKRectDifference(&a, &b, c.kind, &pa, &pb), c.result);
        EXPECT_EQ(pa, c.a_percent);
        EXPECT_EQ(pb, c.b_percent);
        EXPECT_EQ(QKRectDifference(&a, &b, c.kind, nullptr, nullptr), c.result);
    }
}

TEST(GeometryDifference, OtherKindsGiveZeroAndWriteNothing) {
    _qk_rect a = Rect(0, 0, 4, 10);
    _qk_rect b = Rect(0, 0, 10, 15);
    for (int kind : {0, 'h' + 0, 'w' + 0, 164, 167, 255}) {
        unsigned char pa = kUntouched, pb = kUntouched;
        EXPECT_EQ(QKRectDifference(&a, &b, static_cast<unsigned char>(kind), &pa, &pb), 0) << kind;
        EXPECT_EQ(pa, kUntouched);
        EXPECT_EQ(pb, kUntouched);
    }
}

// The expected value is compared after masking, so it may hold only bits that lie inside the mask
// used with its table.
struct PositionCase {
    const char* what;
    _qk_rect a, b;
    int expected;
};

// Bits outside the mask are ignored in the comparison, but a failure prints the whole code in hex
// to show what else was set.
void ExpectPositions(const PositionCase* cases, std::size_t count, int mask) {
    for (std::size_t i = 0; i < count; ++i) {
        const PositionCase& c = cases[i];
        SCOPED_TRACE(c.what);
        _qk_rect a = c.a;
        _qk_rect b = c.b;
        EXPECT_EQ(QKRectPosition(&a, &b) & mask, c.expected)
            << std::hex << "got 0x" << QKRectPosition(&a, &b);
    }
}

TEST(GeometryPosition, CodesOfTypicalLayouts) {
    const PositionCase cases[] = {
        {"left, same rows", Rect(0, 0, 10, 10), Rect(20, 0, 30, 10),
         QK_POS_LEFT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_V_OVERLAP},
        {"right, same rows", Rect(20, 0, 30, 10), Rect(0, 0, 10, 10),
         QK_POS_RIGHT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_V_OVERLAP},
        {"above, same columns", Rect(0, 0, 10, 5), Rect(0, 10, 10, 20),
         QK_POS_RIGHT | QK_POS_ABOVE | QK_POS_NOT_BELOW | QK_POS_H_OVERLAP},
        {"below, same columns", Rect(0, 30, 10, 40), Rect(0, 10, 10, 20),
         QK_POS_RIGHT | QK_POS_BELOW | QK_POS_NOT_ABOVE | QK_POS_H_OVERLAP},
        {"above and to the left", Rect(0, 0, 5, 5), Rect(10, 10, 20, 20),
         QK_POS_LEFT | QK_POS_ABOVE | QK_POS_NOT_BELOW},
        {"a mostly inside b", Rect(12, 2, 18, 8), Rect(10, 0, 20, 10),
         QK_POS_RIGHT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_A_INSIDE | QK_POS_H_OVERLAP |
             QK_POS_V_OVERLAP},
        {"b mostly inside a", Rect(10, 0, 20, 10), Rect(12, 2, 18, 8),
         QK_POS_RIGHT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_B_INSIDE | QK_POS_H_OVERLAP |
             QK_POS_V_OVERLAP},
        {"identical: neither inside the other", Rect(0, 0, 10, 10), Rect(0, 0, 10, 10),
         QK_POS_RIGHT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_H_OVERLAP | QK_POS_V_OVERLAP},
        {"overlapping corner", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15),
         QK_POS_LEFT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_H_OVERLAP | QK_POS_V_OVERLAP},
        // Zero-width twins: separated and centred alike, so both side bits.
        {"zero-width twins", Rect(5, 0, 5, 10), Rect(5, 0, 5, 10),
         QK_POS_LEFT | QK_POS_RIGHT | QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE | QK_POS_V_OVERLAP},
    };
    ExpectPositions(cases, sizeof cases / sizeof cases[0], ~0);
}

TEST(GeometryPosition, SideFollowsTheRoundedUpHorizontalCentres) {
    const PositionCase cases[] = {
        {"centre 5 against 6", Rect(0, 0, 10, 10), Rect(1, 0, 10, 10), QK_POS_LEFT},
        {"centre 6 against 5", Rect(0, 0, 11, 10), Rect(0, 0, 10, 10), QK_POS_RIGHT},
        {"centres 2 and 2 after rounding up", Rect(0, 0, 3, 1), Rect(0, 0, 4, 1), QK_POS_RIGHT},
        {"wide b, centre left", Rect(0, 0, 2, 1), Rect(0, 0, 100, 1), QK_POS_LEFT},
        {"wide b, centre right", Rect(98, 0, 100, 1), Rect(0, 0, 100, 1), QK_POS_RIGHT},
    };
    ExpectPositions(cases, sizeof cases / sizeof cases[0], QK_POS_LEFT | QK_POS_RIGHT);
}

TEST(GeometryPosition, CentreRowBitsBracketTheRowsOfB) {
    // b covers rows 10 to 19; a's centre (top + bottom + 1) / 2 moves across them.
    const _qk_rect b = Rect(0, 10, 10, 20);
    const PositionCase cases[] = {
        {"centre 9, above b's top row", Rect(0, 8, 10, 10), b, QK_POS_NOT_BELOW},
        {"centre 10, b's top row", Rect(0, 9, 10, 11), b, QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE},
        {"centre 15", Rect(0, 0, 10, 30), b, QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE},
        {"centre 19, b's last row", Rect(0, 18, 10, 20), b, QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE},
        {"centre 20, below b's last row", Rect(0, 19, 10, 21), b, QK_POS_NOT_ABOVE},
        {"far below", Rect(0, 500, 10, 600), b, QK_POS_NOT_ABOVE},
        // b with bottom 0 has no last row: nothing is at or above it.
        {"b of no rows at 0", Rect(0, 0, 4, 0), Rect(0, 0, 4, 0), QK_POS_NOT_ABOVE},
        {"b of no rows at 10, centre 10", Rect(0, 9, 4, 10), Rect(0, 10, 4, 10), QK_POS_NOT_ABOVE},
        {"b of no rows at 10, centre 9", Rect(0, 8, 4, 10), Rect(0, 10, 4, 10), QK_POS_NOT_BELOW},
    };
    ExpectPositions(cases, sizeof cases / sizeof cases[0], QK_POS_NOT_BELOW | QK_POS_NOT_ABOVE);
}

TEST(GeometryPosition, MostlyInsideNeedsEightyPercentBothWaysAndTheLargerSum) {
    const int inside = QK_POS_A_INSIDE | QK_POS_B_INSIDE;
    const PositionCase cases[] = {
        {"b at 100/100 against a's 80/80", Rect(0, 0, 10, 10), Rect(1, 1, 9, 9), QK_POS_B_INSIDE},
        {"b at 80/100", Rect(0, 0, 100, 200), Rect(20, 0, 120, 100), QK_POS_B_INSIDE},
        {"b at 79/100", Rect(0, 0, 100, 200), Rect(21, 0, 121, 100), 0},
        {"a at 80/100", Rect(20, 0, 120, 100), Rect(0, 0, 100, 200), QK_POS_A_INSIDE},
        {"a at 79/100", Rect(21, 0, 121, 100), Rect(0, 0, 100, 200), 0},
        {"both mostly inside, equal sums", Rect(0, 0, 10, 9), Rect(1, 0, 10, 10), 0},
        {"no vertical overlap", Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), 0},
    };
    ExpectPositions(cases, sizeof cases / sizeof cases[0], inside);
}

struct DistanceCase {
    const char* what;
    _qk_rect a, b;
    int horizontal, vertical, centre;
};

const DistanceCase kDistanceCases[] = {
    // The centres lie 12.5 apart; adding 0.5 and truncating gives 13.
    {"side by side", Rect(0, 0, 10, 10), Rect(15, 0, 20, 10), 5, 0, 13},
    {"side by side, swapped", Rect(15, 0, 20, 10), Rect(0, 0, 10, 10), 5, 0, 13},
    {"diagonal", Rect(0, 0, 10, 10), Rect(13, 14, 20, 20), 3, 4, 17},
    {"overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), 0, 0, 7},
    {"touching", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), 0, 0, 10},
    {"stacked", Rect(0, 0, 10, 10), Rect(2, 30, 8, 40), 0, 20, 30},
    {"same centre", Rect(0, 0, 10, 10), Rect(4, 4, 6, 6), 0, 0, 0},
    // sqrt(1372^2 + 1564^2) = 2080.49994: single precision rounds it to 2080.5 first.
    {"single precision", Rect(0, 0, 0, 0), Rect(1372, 1564, 1372, 1564), 1372, 1564, 2081},
};

TEST(GeometryDistance, EachType) {
    for (const DistanceCase& c : kDistanceCases) {
        SCOPED_TRACE(c.what);
        _qk_rect a = c.a;
        _qk_rect b = c.b;
        EXPECT_EQ(QKRectDistance(&a, &b, QK_DIST_H_GAP), c.horizontal);
        EXPECT_EQ(QKRectDistance(&a, &b, QK_DIST_V_GAP), c.vertical);
        EXPECT_EQ(QKRectDistance(&a, &b, QK_DIST_GAP_SUM), c.horizontal + c.vertical);
        EXPECT_EQ(QKRectDistance(&a, &b, QK_DIST_CENTRE), c.centre);
        // Types without a meaning give 0 instead of falling back to one of the distances.
        for (int type : {0, 4, 9, 11, -1})
            EXPECT_EQ(QKRectDistance(&a, &b, type), 0) << "type " << type;
    }
}

TEST(GeometryDistance, PointerFormReturnsTheGapSumWhenAGapIsAsked) {
    for (const DistanceCase& c : kDistanceCases) {
        SCOPED_TRACE(c.what);
        _qk_rect a = c.a;
        _qk_rect b = c.b;
        const int sum = c.horizontal + c.vertical;
        // Distances are not negative, so -1 marks an output that was not written; 0 would not, as
        // it is a valid result.
        int h = -1, v = -1, centre = -1;
        EXPECT_EQ(QKRectDistance(&a, &b, &h, &v, &centre), sum);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
        EXPECT_EQ(centre, c.centre);

        // Reset before the next call, as the right value left by the previous one would hide a
        // missing write.
        centre = -1;
        EXPECT_EQ(QKRectDistance(&a, &b, nullptr, nullptr, &centre), c.centre);
        EXPECT_EQ(centre, c.centre);

        h = -1;
        // Asking for one gap still returns the sum of both: the diagonal case writes 3 here but
        // returns 7. The centre distance is returned only when it is the sole output, and with no
        // output the result is 0.
        EXPECT_EQ(QKRectDistance(&a, &b, &h, nullptr, nullptr), sum);
        EXPECT_EQ(h, c.horizontal);

        v = -1;
        centre = -1;
        EXPECT_EQ(QKRectDistance(&a, &b, nullptr, &v, &centre), sum);
        EXPECT_EQ(v, c.vertical);
        EXPECT_EQ(centre, c.centre);

        EXPECT_EQ(QKRectDistance(&a, &b, nullptr, nullptr, nullptr), 0);
    }
}

}  // namespace

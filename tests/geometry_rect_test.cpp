// Rectangles and points: creation, empty value, assignment, conversion, shift, merge,
// equality and containment.

#include <gtest/gtest.h>

#include <climits>

#include "helpers/alloc_failure.h"
#include "helpers/picture.h"
#include "qktoolbox.h"

namespace {

// Pins down the arithmetic of the rectangle and point functions, mostly through tables of inputs
// and expected results. Rectangle fields are unsigned 16-bit values, so the cases crowd around 0,
// 32767 and 65535, where clamping, wrapping and sign mistakes show. ExpectRect compares field by
// field without stopping, so one failure reports all the wrong edges. It reports its own line and
// not the caller's, which is why longer tables add a trace for each case. Inputs are copied into
// locals before a call, because the functions take pointers to writable rectangles.
void ExpectRect(const _qk_rect& actual, const _qk_rect& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(GeometryRect, NewKeepsTheLow16BitsOfEachArgument) {
    struct Case {
        int left, top, right, bottom;
        _qk_rect expected;
    };
    // Values outside 16 bits wrap instead of being clamped: -1 becomes 65535, 65536 becomes 0 and
    // 70000 becomes 70000 - 65536 = 4464.
    const Case cases[] = {
        {1, 2, 3, 4, Rect(1, 2, 3, 4)},
        {30, 20, 10, 0, Rect(30, 20, 10, 0)},  // no ordering check
        {-1, 65536, 70000, 65535, Rect(65535, 0, 4464, 65535)},
    };
    for (const Case& c : cases) {
        _qk_rect* rect = QKRectNew(c.left, c.top, c.right, c.bottom);
        ASSERT_NE(rect, nullptr);
        ExpectRect(*rect, c.expected);
        EXPECT_EQ(QKRectFree(rect), 1);
    }
}

// Unlike rectangle fields, point coordinates keep their sign and are not cut to 16 bits: 123456
// comes back whole.
TEST(GeometryRect, NewPointHoldsSignedCoordinates) {
    _qk_point* point = QKPointNew(-7, 123456);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, -7);
    EXPECT_EQ(point->y, 123456);
    EXPECT_EQ(QKPointFree(point), 1);
}

// The result is 1 for null as well as for a real object, so it does not tell whether anything was
// freed.
TEST(GeometryRect, FreeOfNullReturnsOne) {
    EXPECT_EQ(QKRectFree(nullptr), 1);
    EXPECT_EQ(QKPointFree(nullptr), 1);
}

TEST(GeometryRect, ConstructorsFailCleanlyAtEveryAllocation) {
    ExpectNullAtEveryAllocationFailure([] { return QKRectNew(1, 2, 3, 4); }, QKRectFree);
    ExpectNullAtEveryAllocationFailure([] { return QKPointNew(5, 6); }, QKPointFree);
}

// In the empty value left and top are large and right and bottom are 0. It is inverted on purpose
// for merging: a smaller left or top and a larger right or bottom replace it without a special
// case.
TEST(GeometryRect, InitGivesTheEmptyValue) {
    _qk_rect rect = Rect(1, 2, 3, 4);
    QKRectInit(&rect);
    ExpectRect(rect, Rect(32767, 32767, 0, 0));
}

// Merging takes the smaller left and top and the larger right and bottom. From the empty value,
// min(32767, 10) and max(0, 30) give the first rectangle itself; the second then moves left from
// 10 to 5 and bottom from 40 to 60, while top 20 and right 30 stay.
TEST(GeometryRect, MergeAccumulatesABoundingBox) {
    _qk_rect box;
    QKRectInit(&box);
    _qk_rect first = Rect(10, 20, 30, 40);
    EXPECT_EQ(QKRectMerge(&box, &first), &box);
    ExpectRect(box, first);
    _qk_rect second = Rect(5, 50, 8, 60);
    QKRectMerge(&box, &second);
    ExpectRect(box, Rect(5, 20, 30, 60));
    ExpectRect(second, Rect(5, 50, 8, 60));  // the source is left alone
}

TEST(GeometryRect, MergeTreatsOnlyAZeroExtentTargetAsEmpty) {
    struct Case {
        const char* what;
        _qk_rect target, source, expected;
    };
    // A target is replaced by the source when its width and height are both zero. If just one is
    // zero, its edges still count, so 7, 7 survives as the corner. A source of zero extent gets no
    // such treatment and can pull the edges. The case with 40000 would fail if edges were compared
    // as signed 16-bit values, since 40000 would then be negative.
    const Case cases[] = {
        {"zero-extent target", Rect(7, 7, 7, 7), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {"all-zero target", Rect(0, 0, 0, 0), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {"zero height only", Rect(7, 7, 9, 7), Rect(10, 20, 30, 40), Rect(7, 7, 30, 40)},
        {"zero width only", Rect(7, 7, 7, 9), Rect(10, 20, 30, 40), Rect(7, 7, 30, 40)},
        {"zero-extent source pulls edges", Rect(10, 20, 30, 40), Rect(7, 7, 7, 7),
         Rect(7, 7, 30, 40)},
        {"zero-extent source beyond", Rect(10, 20, 30, 40), Rect(50, 60, 50, 60),
         Rect(10, 20, 50, 60)},
        {"empty source changes nothing", Rect(10, 20, 30, 40), Rect(32767, 32767, 0, 0),
         Rect(10, 20, 30, 40)},
        {"edges beyond 32767", Rect(40000, 40000, 50000, 50000), Rect(10, 20, 30, 40),
         Rect(10, 20, 50000, 50000)},
        {"inside source", Rect(0, 0, 100, 100), Rect(10, 20, 30, 40), Rect(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _qk_rect target = c.target;
        _qk_rect source = c.source;
        QKRectMerge(&target, &source);
        ExpectRect(target, c.expected);
    }
}

// Source and target are the same memory here, so the result must not depend on the source staying
// unchanged during the merge.
TEST(GeometryRect, MergeIntoItself) {
    _qk_rect rect = Rect(3, 4, 5, 6);
    QKRectMerge(&rect, &rect);
    ExpectRect(rect, Rect(3, 4, 5, 6));
}

TEST(GeometryRect, AssignStoresTheLow16Bits) {
    _qk_rect rect = Rect(9, 9, 9, 9);
    QKRectAssign(&rect, 1, 2, 3, 4);
    ExpectRect(rect, Rect(1, 2, 3, 4));
    // Wraps as creation does: -2 becomes 65534, 65537 becomes 1 and 131071 becomes 65535.
    QKRectAssign(&rect, -2, 65537, 131071, 0);
    ExpectRect(rect, Rect(65534, 1, 65535, 0));
}

TEST(GeometryRect, AssignAlignsToWholeBytesInEveryForm) {
    struct Case {
        _qk_rect source;
        unsigned char byte_align;
        _qk_rect expected;
    };
    // Alignment moves left down and right up to a multiple of 8 and leaves top and bottom alone:
    // 13 becomes 8 and 17 becomes 24. Rounding up can leave the 16-bit range: 65529 goes to 65536,
    // which is stored as 0, so right may end below left.
    const Case cases[] = {
        {Rect(13, 2, 17, 9), 1, Rect(8, 2, 24, 9)},
        {Rect(16, 2, 24, 9), 1, Rect(16, 2, 24, 9)},  // already aligned
        {Rect(13, 2, 17, 9), 0, Rect(13, 2, 17, 9)},  // plain copy
        {Rect(13, 2, 17, 9), 2, Rect(8, 2, 24, 9)},   // any nonzero flag aligns
        {Rect(7, 0, 1, 5), 0x80, Rect(0, 0, 8, 5)},
        {Rect(0, 0, 0, 0), 1, Rect(0, 0, 0, 0)},
        {Rect(65530, 1, 65528, 3), 1, Rect(65528, 1, 65528, 3)},
        {Rect(100, 1, 65529, 3), 1, Rect(96, 1, 0, 3)},  // right rounds up past 65535
        {Rect(100, 1, 65535, 3), 1, Rect(96, 1, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.source.left << "," << c.source.right << " flag " << int(c.byte_align));
        _qk_rect source = c.source;
        // The targets start as 1, 1, 1, 1, so a field that an overload forgets to write shows up
        // as a mismatch.
        _qk_rect by_pointer = Rect(1, 1, 1, 1);
        QKRectAssign(&by_pointer, &source, c.byte_align);
        ExpectRect(by_pointer, c.expected);
        _qk_rect by_value = Rect(1, 1, 1, 1);
        QKRectAssign(&by_value, source, c.byte_align);
        ExpectRect(by_value, c.expected);
        _qk_rect by_reference = Rect(1, 1, 1, 1);
        QKRectAssign(by_reference, source, c.byte_align);
        ExpectRect(by_reference, c.expected);
        // Here the source is also the target, so a field must not be overwritten before its old
        // value has been used.
        _qk_rect in_place = source;
        QKRectAssign(&in_place, &in_place, c.byte_align);
        ExpectRect(in_place, c.expected);
        ExpectRect(source, c.source);
    }
}

TEST(GeometryRect, ConversionFrom32BitsClampsNegativesAndKeepsLow16Bits) {
    struct Case {
        tagRECT source;
        _qk_rect expected;
    };
    // Negative values become 0 first, and the low 16 bits are taken after that. So -1 gives 0
    // here, where creating a rectangle gives 65535. Large positive values still wrap: 65537
    // becomes 1 and INT_MAX becomes 65535.
    const Case cases[] = {
        {{-5, -1, 70000, 20}, Rect(0, 0, 4464, 20)},
        {{1, 2, 3, 4}, Rect(1, 2, 3, 4)},
        {{65535, 65536, 65537, INT_MIN}, Rect(65535, 0, 1, 0)},
        {{INT_MAX, 0, 0, 0}, Rect(65535, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        tagRECT source = c.source;
        _qk_rect target = Rect(9, 9, 9, 9);
        EXPECT_EQ(Rect2QKRect(&source, &target), &target);
        ExpectRect(target, c.expected);
    }
}

// Values from 32768 up have the top bit of their 16 bits set and would turn negative if widened as
// signed. Starting the target at -1 makes such a result, or an unwritten field, visible.
TEST(GeometryRect, ConversionTo32BitsWidensWithoutSign) {
    _qk_rect source = Rect(65535, 0, 65535, 1);
    tagRECT target = {-1, -1, -1, -1};
    EXPECT_EQ(QKRect2Rect(&source, &target), &target);
    EXPECT_EQ(target.left, 65535);
    EXPECT_EQ(target.top, 0);
    EXPECT_EQ(target.right, 65535);
    EXPECT_EQ(target.bottom, 1);
    source = Rect(32768, 40000, 3, 4);
    QKRect2Rect(&source, &target);
    EXPECT_EQ(target.left, 32768);
    EXPECT_EQ(target.top, 40000);
    EXPECT_EQ(target.right, 3);
    EXPECT_EQ(target.bottom, 4);
}

TEST(GeometryRect, ShiftStopsEachCoordinateAtZeroAndWrapsPast65535) {
    struct Case {
        _qk_rect rect;
        int dx, dy;
        _qk_rect expected;
    };
    // Each coordinate is moved and stopped by itself, so a shift into zero shrinks the rectangle:
    // 3 to 10 moved by -5 becomes 0 to 5. At the upper end the low 16 bits remain: 65530 + 10 =
    // 65540 becomes 4. With INT_MAX, 3 gives 0x80000002 and is stored as 2, not 0, so the stop at
    // zero must not be decided by a sum that has wrapped negative in 32 bits.
    const Case cases[] = {
        {Rect(3, 4, 10, 12), -5, -2, Rect(0, 2, 5, 10)},
        {Rect(3, 4, 10, 12), -20, 0, Rect(0, 4, 0, 12)},
        {Rect(3, 4, 10, 12), 0, -12, Rect(3, 0, 10, 0)},
        {Rect(3, 4, 10, 12), -3, -4, Rect(0, 0, 7, 8)},  // exactly to 0
        {Rect(3, 4, 10, 12), 5, 3, Rect(8, 7, 15, 15)},
        {Rect(3, 4, 10, 12), 0, 0, Rect(3, 4, 10, 12)},
        {Rect(65530, 0, 65535, 1), 10, 0, Rect(4, 0, 9, 1)},
        {Rect(3, 4, 10, 12), 65536, -65536, Rect(3, 0, 10, 0)},
        {Rect(3, 4, 10, 12), INT_MAX, 0, Rect(2, 4, 9, 12)},  // + 0x7FFFFFFF keeps low bits
        {Rect(3, 4, 10, 12), INT_MIN, INT_MIN, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by " << c.dx << ", " << c.dy);
        _qk_rect rect = c.rect;
        QKRectShift(&rect, c.dx, c.dy);
        ExpectRect(rect, c.expected);
    }
}

TEST(GeometryRect, EqualityComparesAllFourFields) {
    _qk_rect base = Rect(1, 2, 3, 4);
    // Each of these differs from the base in a single field, so leaving out any one comparison
    // makes a case fail.
    const _qk_rect others[] = {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4),
                               Rect(1, 2, 3, 0)};
    for (_qk_rect other : others)
        EXPECT_EQ(QKRectEqu(&base, &other), 0);
    _qk_rect same = base;
    EXPECT_EQ(QKRectEqu(&base, &same), 1);
    EXPECT_EQ(QKRectEqu(&base, &base), 1);
}

TEST(GeometryRect, ContainmentOnTheChosenAxes) {
    struct Case {
        _qk_rect inner, outer;
        unsigned char axes;
        unsigned char expected;
    };
    // Bit 0 selects the horizontal check and bit 1 the vertical one, and an axis that is not
    // selected cannot fail. For the last two cases, 2 to 5 lies within 0 to 10 vertically but 50
    // to 60 is outside 0 to 5 horizontally, so 0xFE gives 1 and 0xFF gives 0.
    const Case cases[] = {
        {Rect(2, 2, 5, 5), Rect(0, 0, 5, 10), QK_AXIS_HORIZONTAL | QK_AXIS_VERTICAL, 1},
        {Rect(2, 2, 6, 5), Rect(0, 0, 5, 10), QK_AXIS_HORIZONTAL | QK_AXIS_VERTICAL, 0},
        {Rect(2, 2, 6, 5), Rect(0, 0, 5, 10), QK_AXIS_HORIZONTAL, 0},
        {Rect(2, 2, 6, 5), Rect(0, 0, 5, 10), QK_AXIS_VERTICAL, 1},
        {Rect(2, 0, 4, 11), Rect(0, 0, 5, 10), QK_AXIS_VERTICAL, 0},
        {Rect(2, 0, 4, 11), Rect(0, 0, 5, 10), QK_AXIS_HORIZONTAL, 1},
        {Rect(0, 0, 5, 10), Rect(0, 0, 5, 10), 3, 1},        // equal edges are inside
        {Rect(1, 0, 5, 10), Rect(2, 0, 5, 10), 3, 0},        // left outside
        {Rect(2, 1, 5, 10), Rect(2, 2, 5, 10), 3, 0},        // top outside
        {Rect(50, 50, 60, 60), Rect(0, 0, 5, 10), 0, 1},     // no axis: always inside
        {Rect(50, 50, 60, 60), Rect(0, 0, 5, 10), 0xFC, 1},  // other bits are ignored
        {Rect(50, 2, 60, 5), Rect(0, 0, 5, 10), 0xFE, 1},    // 0xFE holds only the vertical bit
        {Rect(50, 2, 60, 5), Rect(0, 0, 5, 10), 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axes " << int(c.axes));
        _qk_rect inner = c.inner;
        _qk_rect outer = c.outer;
        EXPECT_EQ(QKRectIn(&inner, &outer, c.axes), c.expected);
    }
}

}  // namespace

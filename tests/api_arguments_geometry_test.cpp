// Wrong arguments to the library frame and the rectangle operations: null pointers
// and unknown axes, kinds and types, each with its documented answer.

#include <gtest/gtest.h>

#include <string>

#include "helpers/api_table.h"
#include "qktoolbox.h"

namespace {

// The two samples overlap by 20 horizontally (10 to 30) and 15 vertically (5 to 20), and differ in
// width and height. A call that ignored a bad argument would therefore tend to give a non-zero
// answer, and the expected 0 means something.
const _qk_rect kSample{1, 2, 30, 40};
const _qk_rect kOther{10, 5, 50, 20};

// Compares the fields directly, so the checks on rectangles do not lean on QKRectEqu, which is
// itself tested below.
bool Same(const _qk_rect& a, const _qk_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The three percentage outputs of the overlap operations, preset so that a write shows.
struct Percents {
    // The preset must differ from each percentage the tests expect, which are 25, 33 and 50. If a
    // new case expects 77, an output that was never written would pass unnoticed.
    unsigned char u = 77, a = 77, b = 77;
    bool untouched() const { return u == 77 && a == 77 && b == 77; }
};

// The memory functions come in two forms, with and without a leading pool id, so the null block is
// tried on both.
std::vector<ApiCase> FrameRows() {
    return {
        {"QKMemFree", "null block with a pool does nothing", [] { QKMemFree(1, nullptr); }},
        {"QKMemFree", "null block without a pool does nothing", [] { QKMemFree(nullptr); }},
        {"QKMemRealloc", "null block with a pool allocates",
         [] {
             // Reallocating null has to act as a fresh allocation, so the row owns the block and
             // must free it.
             void* block = QKMemRealloc(1, nullptr, 16);
             EXPECT_NE(block, nullptr);
             QKMemFree(block);
         }},
        {"QKMemRealloc", "null block without a pool allocates",
         [] {
             void* block = QKMemRealloc(nullptr, 16);
             EXPECT_NE(block, nullptr);
             QKMemFree(block);
         }},
        {"QKMemAlloc", "unknown pool id is ignored",
         [] {
             void* block = QKMemAlloc(200, 8);
             ASSERT_NE(block, nullptr);
             // Byte 7 is the last of the eight requested, so this checks that the block is zeroed
             // up to its end even when the pool id is unknown.
             EXPECT_EQ(static_cast<unsigned char*>(block)[7], 0);
             QKMemFree(200, block);
         }},
        {"QKMemDestroy", "unknown pool id gives 1", [] { EXPECT_EQ(QKMemDestroy(200), 1); }},
    };
}

// Unknown axes, difference kinds and distance types: 0, and nothing written.
std::vector<ApiCase> UnknownCodeRows() {
    std::vector<ApiCase> rows;
    // The values lie on both sides of the accepted axes, with 255 as the largest an unsigned char
    // holds. The lambda copies axis because it runs after the loop has ended.
    for (int axis : {0, 3, 255})
        rows.push_back(
            {"QKRectOverlap", "axis " + std::to_string(axis) + " gives 0 and writes nothing",
             [axis] {
                 _qk_rect a = kSample, b = kOther;
                 Percents p;
                 EXPECT_EQ(
                     QKRectOverlap(&a, &b, static_cast<unsigned char>(axis), &p.u, &p.a, &p.b), 0);
                 // The return value alone is not enough: a function could fill in the percentages
                 // first and reject the axis afterwards.
                 EXPECT_TRUE(p.untouched());
             }});
    for (int kind : {0, 73, 167})
        rows.push_back(
            {"QKRectDifference", "kind " + std::to_string(kind) + " gives 0 and writes nothing",
             [kind] {
                 // The sizes differ, 29 by 38 against 40 by 15, so a difference computed for a
                 // width or height would not be 0 by chance.
                 _qk_rect a = kSample, b = kOther;
                 Percents p;
                 EXPECT_EQ(QKRectDifference(&a, &b, static_cast<unsigned char>(kind), &p.a, &p.b),
                           0);
                 EXPECT_TRUE(p.untouched());
             }});
    for (int type : {0, 4, 11, -1})
        rows.push_back({"QKRectDistance", "type " + std::to_string(type) + " gives 0", [type] {
                            // b lies clear of kSample, 70 to the right (30 to 100) and 60 below
                            // (40 to 100). Overlapping rectangles could give 0 for a valid type
                            // too and would hide a missing check.
                            _qk_rect a = kSample, b{100, 100, 120, 120};
                            EXPECT_EQ(QKRectDistance(&a, &b, type), 0);
                        }});
    return rows;
}

// Rows merges the unknown-code rows, the single rows and the null-pointer rows into one table.
std::vector<ApiCase> GeometryRows() {
    return Rows({
        UnknownCodeRows(),
        {
            {"QKPointFree", "null point gives 1", [] { EXPECT_EQ(QKPointFree(nullptr), 1); }},
            {"QKRectNew", "coordinates past 16 bits keep their low bits",
             [] {
                 _qk_rect* rect = QKRectNew(-1, 65536, 70000, -70000);
                 ASSERT_NE(rect, nullptr);
                 // Each coordinate is reduced modulo 65536: -1 becomes 65535, 65536 becomes 0,
                 // 70000 - 65536 leaves 4464, and -70000 + 2 * 65536 leaves 61072. Out-of-range
                 // values wrap; they are not clamped or refused.
                 EXPECT_TRUE(Same(*rect, _qk_rect{65535, 0, 4464, 61072}));
                 QKRectFree(rect);
             }},
            {"QKRectFree", "null rectangle gives 1", [] { EXPECT_EQ(QKRectFree(nullptr), 1); }},
            {"QKRectInit", "null rectangle does nothing", [] { QKRectInit(nullptr); }},
            {"QKRectAssign", "null rectangle with four coordinates does nothing",
             [] { QKRectAssign(nullptr, 1, 2, 3, 4); }},
            {"QKRectAssign", "null target with a source by value does nothing",
             [] { QKRectAssign(static_cast<_qk_rect*>(nullptr), kSample, 1); }},
            {"QKRectShift", "null rectangle does nothing", [] { QKRectShift(nullptr, 5, -5); }},
        },
        EachPointerNull("QKRectAssign from a pointer", {"target", "source"},
                        [](unsigned mask) {
                            _qk_rect target{9, 9, 9, 9}, source = kSample;
                            QKRectAssign(Or(mask, 0, &target), Or(mask, 1, &source), 1);
                            // With a null source the target must keep its 9s. With a null target
                            // the local rectangle is not passed at all, so what counts is that the
                            // call returns.
                            EXPECT_TRUE(Same(target, _qk_rect{9, 9, 9, 9}));
                        }),
        EachPointerNull("Rect2QKRect", {"source", "target"},
                        [](unsigned mask) {
                            tagRECT source{1, 2, 3, 4};
                            _qk_rect target{9, 9, 9, 9};
                            // This is the very pointer passed as the target, and the function must
                            // hand it back: &target when just the source is null, null when the
                            // target is null. A non-null result therefore does not show that
                            // anything was converted.
                            _qk_rect* expected = Or(mask, 1, &target);
                            EXPECT_EQ(Rect2QKRect(Or(mask, 0, &source), expected), expected);
                            EXPECT_TRUE(Same(target, _qk_rect{9, 9, 9, 9}));
                        }),
        EachPointerNull("QKRect2Rect", {"source", "target"},
                        [](unsigned mask) {
                            _qk_rect source = kSample;
                            tagRECT target{9, 9, 9, 9};
                            tagRECT* expected = Or(mask, 1, &target);
                            EXPECT_EQ(QKRect2Rect(Or(mask, 0, &source), expected), expected);
                            // Same takes the library's own rectangle type, so the first and last
                            // fields of the tagRECT are checked by hand.
                            EXPECT_EQ(target.left, 9);
                            EXPECT_EQ(target.bottom, 9);
                        }),
        EachPointerNull("QKRectMerge", {"target", "source"},
                        [](unsigned mask) {
                            _qk_rect target = kSample, source = kOther;
                            _qk_rect* expected = Or(mask, 0, &target);
                            EXPECT_EQ(QKRectMerge(expected, Or(mask, 1, &source)), expected);
                            // kOther reaches to 50 on the right while kSample ends at 30, so a
                            // merge that had taken place would show in the target.
                            EXPECT_TRUE(Same(target, kSample));
                        }),
        EachPointerNull("QKRectEqu", {"a", "b"},
                        [](unsigned mask) {
                            // Both rectangles hold the same values, so with valid pointers they
                            // would compare equal and the 0 has to come from the null.
                            _qk_rect a = kSample, b = kSample;
                            EXPECT_EQ(QKRectEqu(Or(mask, 0, &a), Or(mask, 1, &b)), 0);
                        }),
        EachPointerNull("QKRectIn", {"inner", "outer"},
                        [](unsigned mask) {
                            _qk_rect inner = kSample, outer = kSample;
                            EXPECT_EQ(QKRectIn(Or(mask, 0, &inner), Or(mask, 1, &outer), 3), 0);
                        }),
        EachPointerNull("QKRectOverlap", {"a", "b", "union percent", "a percent", "b percent"},
                        [](unsigned mask) {
                            // Horizontally a covers 0 to 10 and b covers 5 to 20: they share 5 of
                            // a union of 20. That is 25 percent of the union, 50 percent of a's
                            // width of 10 and 33 percent of b's 15, with the fraction dropped.
                            _qk_rect a{0, 0, 10, 10}, b{5, 0, 20, 10};
                            Percents p;
                            // Bits 0 and 1 are the rectangles, and without both nothing is
                            // computed or written. Bits 2 to 4 are outputs, each optional by
                            // itself: mask 4 still returns 5 and writes 50 and 33, leaving just
                            // the union percentage at 77.
                            const bool rects = !(mask & 3);
                            EXPECT_EQ(QKRectOverlap(Or(mask, 0, &a), Or(mask, 1, &b), 1,
                                                    Or(mask, 2, &p.u), Or(mask, 3, &p.a),
                                                    Or(mask, 4, &p.b)),
                                      rects ? 5 : 0);
                            EXPECT_EQ(p.u, rects && !(mask & 4) ? 25 : 77);
                            EXPECT_EQ(p.a, rects && !(mask & 8) ? 50 : 77);
                            EXPECT_EQ(p.b, rects && !(mask & 16) ? 33 : 77);
                        }),
        EachPointerNull("QKLineOverlap", {"union percent", "a percent", "b percent"},
                        [](unsigned mask) {
                            // The same numbers as in the overlap test above, given as plain ends
                            // of two lines. There are no rectangle pointers, so the output bits
                            // start at 0 and the result is 5 for each mask.
                            Percents p;
                            EXPECT_EQ(QKLineOverlap(0, 10, 5, 20, Or(mask, 0, &p.u),
                                                    Or(mask, 1, &p.a), Or(mask, 2, &p.b)),
                                      5);
                            EXPECT_EQ(p.u, mask & 1 ? 77 : 25);
                            EXPECT_EQ(p.a, mask & 2 ? 77 : 50);
                            EXPECT_EQ(p.b, mask & 4 ? 77 : 33);
                        }),
        EachPointerNull("QKRectDifference", {"a", "b", "a percent", "b percent"},
                        [](unsigned mask) {
                            // The heights are 10 and 15, a difference of 5: 50 percent of a's
                            // height and 33 percent of b's. The return value is 50 as well, and it
                            // stays so when an output is null.
                            _qk_rect a{0, 0, 5, 10}, b{0, 0, 5, 15};
                            Percents p;
                            const bool rects = !(mask & 3);
                            EXPECT_EQ(
                                QKRectDifference(Or(mask, 0, &a), Or(mask, 1, &b), QK_DIFF_HEIGHT,
                                                 Or(mask, 2, &p.a), Or(mask, 3, &p.b)),
                                rects ? 50 : 0);
                            EXPECT_EQ(p.a, rects && !(mask & 4) ? 50 : 77);
                            EXPECT_EQ(p.b, rects && !(mask & 8) ? 33 : 77);
                        }),
        EachPointerNull("QKRectPosition", {"a", "b"},
                        [](unsigned mask) {
                            _qk_rect a = kSample, b = kOther;
                            EXPECT_EQ(QKRectPosition(Or(mask, 0, &a), Or(mask, 1, &b)), 0);
                        }),
        EachPointerNull("QKRectDistance", {"a", "b"},
                        [](unsigned mask) {
                            // The rectangles lie 5 apart (10 to 15), so the expected 0 cannot be
                            // mistaken for touching or overlapping ones.
                            _qk_rect a{0, 0, 10, 10}, b{15, 0, 20, 10};
                            EXPECT_EQ(QKRectDistance(Or(mask, 0, &a), Or(mask, 1, &b), 1), 0);
                        }),
        EachPointerNull(
            "QKRectDistance through pointers", {"a", "b", "horizontal", "vertical", "centre"},
            [](unsigned mask) {
                _qk_rect a{0, 0, 10, 10}, b{15, 0, 20, 10};
                int h = 77, v = 77, c = 77;
                const bool rects = !(mask & 3);
                // One gap output is enough for the function to return the gap, and the centre
                // distance is returned when both gap outputs are null.
                const bool gaps = !(mask & 4) || !(mask & 8);
                // With both rectangles given, mask 4 returns 5 although just the vertical gap, 0,
                // is written. Mask 12 leaves the centre output and returns 13; mask 28 leaves no
                // output and returns 0.
                const int expected = !rects ? 0 : gaps ? 5 : !(mask & 16) ? 13 : 0;
                EXPECT_EQ(QKRectDistance(Or(mask, 0, &a), Or(mask, 1, &b), Or(mask, 2, &h),
                                         Or(mask, 3, &v), Or(mask, 4, &c)),
                          expected);
                EXPECT_EQ(h, rects && !(mask & 4) ? 5 : 77);
                EXPECT_EQ(v, rects && !(mask & 8) ? 0 : 77);
                // The centres lie at x = 5 and x = 17.5 on the same height, so they are 12.5 apart
                // and the expected value is 13.
                EXPECT_EQ(c, rects && !(mask & 16) ? 13 : 77);
            }),
    });
}

QK_API_TABLE(Frame, FrameRows());
QK_API_TABLE(Geometry, GeometryRows());

}  // namespace

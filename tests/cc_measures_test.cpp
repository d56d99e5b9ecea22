// Component measures and neighbours: the left-of and above tests, distances to one
// component and to a list, aspect and density, stroke width, the edge searches and the
// rectangle distance to a list; worked cases, random components against the rules
// read step by step, and memory exhaustion while the regions are built.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "cc_measures_reference.h"
#include "frame/frame_internal.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"

namespace {

using namespace cc_measures_reference;

// The components of an image holding the filled rectangles (8-connected).
CCLinePtr ComponentsOf(const std::vector<_qk_rect>& boxes, int width = 64, int height = 64) {
    // The image is a local holder and is gone on return, so the list has to carry its own runs for
    // the later measures.
    ImagePtr image = Boxes(width, height, boxes);
    return CCLinePtr(QKCCLineGet(image.get()));
}

// The component of the list whose box starts at (left, top).
_qk_cc* At(const _qk_cc_line* list, int left, int top) {
    // Components are looked up by their box because the order of the list is not something these
    // tests want to depend on.
    for (_qk_cc* cc = list->head; cc; cc = cc->next)
        if (cc->rect.left == left && cc->rect.top == top) return cc;
    // This records a failure but does not stop the test, so the caller goes on with a null
    // component.
    ADD_FAILURE() << "no component at " << left << "," << top;
    return nullptr;
}

// A case names its two components by the top left corner of their boxes, not by the index of a
// rectangle, because touching rectangles become one component. The suffix gives the argument
// order: left_ab is the test of a against b, left_ba the reverse.
struct PairCase {
    const char* name;
    std::vector<_qk_rect> boxes;
    int a_left, a_top, b_left, b_top;
    short left_ab, left_ba, above_ab, above_ba;
    unsigned short horizontal_ab, horizontal_ba, vertical_ab, vertical_ba;
};

// In the L case the stroke ends at column 2 and the square starts at 3, so the left-of test and
// the horizontal distance give 1. The square ends at row 5 and the foot below it starts at 8,
// which gives 3 for above and for the vertical distance. The reverse tests give -1 although the
// boxes overlap.
TEST(CCRelations, WorkedCases) {
    const PairCase cases[] = {
        {"two squares side by side",
         {{0, 0, 5, 5}, {10, 0, 15, 5}},
         0,
         0,
         10,
         0,
         0,
         -1,
         -1,
         -1,
         5,
         5,
         0,
         0},
        {"the right square moved down",
         {{0, 0, 5, 5}, {10, 20, 15, 25}},
         0,
         0,
         10,
         20,
         0,
         -1,
         0,
         -1,
         15,
         15,
         25,
         25},
        // A stroke in columns 0-1 over rows 0-9 with a foot in columns 0-9 over rows 8-9,
        // and a square in columns 3-4, rows 2-4, tucked into its corner.
        {"an L with a tucked square",
         {{0, 0, 2, 10}, {0, 8, 10, 10}, {3, 2, 5, 5}},
         0,
         0,
         3,
         2,
         1,
         -1,
         -1,
         3,
         1,
         1,
         3,
         3},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCLinePtr list = ComponentsOf(c.boxes);
        ASSERT_NE(list, nullptr);
        _qk_cc* a = At(list.get(), c.a_left, c.a_top);
        _qk_cc* b = At(list.get(), c.b_left, c.b_top);
        EXPECT_EQ(QKCCLeftCC(a, b), c.left_ab);
        EXPECT_EQ(QKCCLeftCC(b, a), c.left_ba);
        EXPECT_EQ(QKCCAboveCC(a, b), c.above_ab);
        EXPECT_EQ(QKCCAboveCC(b, a), c.above_ba);
        EXPECT_EQ(QKCCDistance(a, b, QK_CC_DISTANCE_HORIZONTAL), c.horizontal_ab);
        EXPECT_EQ(QKCCDistance(b, a, QK_CC_DISTANCE_HORIZONTAL), c.horizontal_ba);
        EXPECT_EQ(QKCCDistance(a, b, QK_CC_DISTANCE_VERTICAL), c.vertical_ab);
        EXPECT_EQ(QKCCDistance(b, a, QK_CC_DISTANCE_VERTICAL), c.vertical_ba);
        // 3 is neither of the two axes and gives 0, not the distance along one of them.
        EXPECT_EQ(QKCCDistance(a, b, 3), 0);
    }
}

TEST(CCRelations, BoxTestsComeBeforeAnyRegionIsBuilt) {
    CCLinePtr list = ComponentsOf({{0, 0, 5, 5}, {10, 20, 15, 25}});
    _qk_cc* a = At(list.get(), 0, 0);
    _qk_cc* b = At(list.get(), 10, 20);
    // The first box ends at column 5 and the second starts at 10, so the boxes settle the question
    // and the answer is 0, not a gap.
    EXPECT_EQ(QKCCLeftCC(a, b), 0);
    EXPECT_EQ(QKCCAboveCC(b, a), -1);
    EXPECT_EQ(QKCCDistance(a, b, QK_CC_DISTANCE_HORIZONTAL), 15);  // no shared row
    // Regions are built when a measure first needs the shape. Their absence, with the run chain
    // still in place, shows that the calls above got by with the boxes.
    EXPECT_EQ(a->row_region, nullptr);
    EXPECT_EQ(b->row_region, nullptr);
    EXPECT_NE(a->first_run, nullptr);
}

TEST(CCRelations, NullComponents) {
    CCPtr cc(MakeCC(0, 0, 1, 1));
    // The two side tests answer null with -1, their value for a relation that does not hold, while
    // the distance answers 0.
    EXPECT_EQ(QKCCLeftCC(nullptr, cc.get()), -1);
    EXPECT_EQ(QKCCAboveCC(cc.get(), nullptr), -1);
    EXPECT_EQ(QKCCDistance(nullptr, cc.get(), 1), 0);
}

// Far right on a wide page the union of two boxes is longer than 32767 and its 16-bit
// length negative: the gaps never make the minimum positive again.
TEST(CCRelations, UnionsWiderThanTheSignedRange) {
    // The union is 40001 long, which reads as -25535 in a signed 16-bit number. The second run,
    // far to the right of the other component, is what stretches it.
    CCPtr wide(MakeCC(0, 0, 40001, 1));
    AppendRun(wide.get(), 0, 1, 0);
    AppendRun(wide.get(), 39990, 40001, 0);
    CCPtr inside(MakeCC(100, 0, 200, 1));
    AppendRun(inside.get(), 100, 200, 0);
    EXPECT_EQ(QKCCLeftCC(wide.get(), inside.get()), -1);

    // A gap below -32768: the right one has no pixels, so its lines start at 0.
    CCPtr left(MakeCC(39000, 0, 40000, 1));
    AppendRun(left.get(), 39000, 40000, 0);
    // The boxes overlap from 39500 to 40000, so the lines have to be compared. The gap is 0 -
    // 40000 = -40000, which would wrap to 25536 in 16 bits and pass for a positive gap.
    CCPtr empty(MakeCC(39500, 0, 40001, 1));
    EXPECT_EQ(QKCCLeftCC(left.get(), empty.get()), -1);
}

// Pairs of components of two random images of one size: boxes apart, interleaved and
// overlapping, shapes apart, touching and overlapping.
TEST(CCRelations, RandomPairsFollowTheRules) {
    // A fixed seed, so that a failing pair comes up again on the next run.
    std::mt19937 rng(17);
    std::map<int, int> outcomes;  // of the left-of test: -1, 0, positive
    for (double density : {0.04, 0.12, 0.3}) {
        for (int trial = 0; trial < 3; ++trial) {
            CCLinePtr first = RandomComponents(rng, 48, 40, density);
            // A second picture, since components of one picture cannot overlap each other and
            // pairs that do are wanted here. The lower density gives it fewer pixels.
            CCLinePtr second = RandomComponents(rng, 48, 40, density / 2);
            ASSERT_TRUE(first && second);
            // The shapes own their regions and are built before the loops, so the expected values
            // do not rest on regions the library builds along the way.
            const std::vector<Shape> a = ProcedureShapes(first.get());
            const std::vector<Shape> b = ProcedureShapes(second.get());
            for (const Shape& x : a)
                for (const Shape& y : b) {
                    // The shapes point to constant components, but the measures take mutable ones
                    // because they may build regions inside them.
                    _qk_cc* p = const_cast<_qk_cc*>(x.cc);
                    _qk_cc* q = const_cast<_qk_cc*>(y.cc);
                    SCOPED_TRACE(testing::Message()
                                 << "a at " << p->rect.left << "," << p->rect.top << " b at "
                                 << q->rect.left << "," << q->rect.top);
                    const short left = QKCCLeftCC(p, q);
                    ASSERT_EQ(left, RefSide(x, y, true));
                    // The positive gaps are counted together under 1, while 0 and -1 keep their
                    // own keys.
                    ++outcomes[left > 0 ? 1 : left];
                    // The relations are not symmetric, so both argument orders are checked against
                    // the rule.
                    ASSERT_EQ(QKCCLeftCC(q, p), RefSide(y, x, true));
                    ASSERT_EQ(QKCCAboveCC(p, q), RefSide(x, y, false));
                    ASSERT_EQ(QKCCAboveCC(q, p), RefSide(y, x, false));
                    for (int axis : {1, 2}) {
                        ASSERT_EQ(QKCCDistance(p, q, axis), RefDistance(x, y, axis));
                        ASSERT_EQ(QKCCDistance(q, p, axis), RefDistance(y, x, axis));
                    }
                }
        }
    }
    // Without these counts the test could pass on pictures that gave one kind of answer
    // throughout.
    EXPECT_GT(outcomes[-1], 0);
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[1], 0) << "no interleaved pair with a gap on every row";
}

TEST(CCLineDistance, RandomListsFollowTheRule) {
    std::mt19937 rng(23);
    for (double density : {0.02, 0.08, 0.2}) {
        CCLinePtr list = RandomComponents(rng, 60, 50, density);
        // The probes come from a separate picture, so none of them is a member of the list, which
        // would give a plain 0.
        CCLinePtr others = RandomComponents(rng, 60, 50, density);
        ASSERT_TRUE(list && others);
        const std::vector<Shape> shapes = ProcedureShapes(list.get());
        const std::vector<Shape> other_shapes = ProcedureShapes(others.get());
        for (const Shape& x : other_shapes) {
            _qk_cc* cc = const_cast<_qk_cc*>(x.cc);
            // 7 stands for a non-zero flag other than 1: it has to be taken as vertical too, as
            // the comparison with 0 in the expected value says.
            for (unsigned char vertical : {0, 1, 7})
                ASSERT_EQ(QKCCLineDistance(cc, list.get(), vertical),
                          RefLineDistance(x, shapes, vertical != 0));
        }
    }
}

TEST(CCLineDistance, AMemberGivesZeroAndAnEmptyListTheLargestValue) {
    CCLinePtr list = ComponentsOf({{0, 0, 5, 5}, {20, 0, 25, 5}, {40, 30, 45, 35}});
    _qk_cc* far = At(list.get(), 40, 30);
    // A member of the list is at distance 0 from it, however far away the other components are.
    EXPECT_EQ(QKCCLineDistance(far, list.get(), 0), 0);
    EXPECT_EQ(QKCCLineDistance(far, list.get(), 1), 0);
    CCLinePtr empty(QKCCLineNew(nullptr));
    // 32767 is where the search for the minimum ends up when no component lowers it. Null
    // arguments give the same value, so a caller sees "nothing near" in these cases as well.
    EXPECT_EQ(QKCCLineDistance(far, empty.get(), 0), 32767);
    EXPECT_EQ(QKCCLineDistance(far, empty.get(), 1), 32767);
    EXPECT_EQ(QKCCLineDistance(far, nullptr, 0), 32767);
    EXPECT_EQ(QKCCLineDistance(nullptr, list.get(), 0), 32767);
    // Horizontally the boxes alone: the gap sum to the nearest box.
    CCLinePtr near = ComponentsOf({{0, 0, 5, 5}, {20, 0, 25, 5}});
    // The nearest box is 20,0,25,5: 30 - 25 = 5 columns and 12 - 5 = 7 rows away. The probe has no
    // pixels, which does not matter as the boxes are enough.
    CCPtr probe(MakeCC(30, 12, 32, 14));
    EXPECT_EQ(QKCCLineDistance(probe.get(), near.get(), 0), 5 + 7);
}

// Aspect is 100 times the widest row span over the height, held at 255: the wide bar would give
// 300. The diagonal has a span of 1 in each of 5 rows and gives 20, where its square box would
// give 100. Density is pixels over box area: 36 of 100 for the frame, 5 of 25 for the diagonal.
TEST(CCShape, AspectAndDensityOfWorkedShapes) {
    struct Case {
        const char* name;
        std::vector<_qk_rect> boxes;
        int aspect, density;
    } cases[] = {
        {"a bar 30 wide and 10 high", {{0, 0, 30, 10}}, 255, 100},
        {"a bar 10 wide and 30 high", {{0, 0, 10, 30}}, 33, 100},
        {"a frame of 10 x 10",
         {{0, 0, 10, 1}, {0, 9, 10, 10}, {0, 0, 1, 10}, {9, 0, 10, 10}},
         100,
         36},
        {"a diagonal of 5 pixels",
         {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}, {4, 4, 5, 5}},
         20,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCLinePtr list = ComponentsOf(c.boxes);
        // The diagonal's pixels meet only at corners, so this also relies on components being
        // 8-connected.
        ASSERT_EQ(list->cc_count, 1);
        EXPECT_EQ(QKCCAspectRatio(list->head), c.aspect);
        EXPECT_EQ(QKCCDensityRatio(list->head), c.density);
    }
    // Top and bottom are both 5, so height and area are 0. The ratios must answer 0 without
    // dividing.
    CCPtr flat(MakeCC(0, 5, 10, 5, 0));
    EXPECT_EQ(QKCCAspectRatio(flat.get()), 0);
    EXPECT_EQ(QKCCDensityRatio(flat.get()), 0);
    EXPECT_EQ(QKCCAspectRatio(nullptr), 0);
    EXPECT_EQ(QKCCDensityRatio(nullptr), 0);
}

TEST(CCShape, AspectIsTheWidestRowSpanOverTheHeight) {
    std::mt19937 rng(31);
    for (double density : {0.1, 0.3, 0.5}) {
        CCLinePtr list = RandomComponents(rng, 70, 40, density);
        for (_qk_cc* cc = list->head; cc; cc = cc->next) {
            // The reference shape is built before the library measures the component, and the span
            // of each row is read from it.
            const Shape shape = ProcedureShape(cc);
            int widest = 0;
            for (int i = 0; i < shape.rows->line_count; ++i)
                widest = std::max<int>(widest, shape.rows->lines[i].extent);
            // The division truncates before the limit is applied, in the same order as the
            // expected library result: 100 x 10 / 30 is 33.
            ASSERT_EQ(QKCCAspectRatio(cc), std::min(100 * widest / cc->height, 255));
        }
    }
}

// The most frequent run length over the regions, counted directly.
unsigned short RefStrokeWidth(const std::vector<Shape>& shapes, int longest, int flags) {
    // The map is ordered by length, which the choice among equally frequent lengths below depends
    // on.
    std::map<int, long> counts;
    for (const Shape& s : shapes)
        for (const _qk_run_region* region :
             {flags & 1 ? s.rows.get() : nullptr, flags & 2 ? s.columns.get() : nullptr})
            for (int i = 0; region && i < region->line_count; ++i)
                for (int k = 0; k < region->lines[i].run_count; ++k) {
                    // The end is exclusive, so the difference is the number of pixels in the run.
                    const int length =
                        region->lines[i].runs[k].end - region->lines[i].runs[k].start;
                    // Longer runs are left out altogether, not counted under the longest length.
                    if (length <= longest) ++counts[length];
                }
    int best = 0;
    long best_count = 0;
    // Lengths come in ascending order and only a strictly larger count replaces the best, so the
    // shortest of equally frequent lengths wins. With no run counted the result stays 0.
    for (const auto& [length, count] : counts)
        if (count > best_count) {
            best = length;
            best_count = count;
        }
    return static_cast<unsigned short>(best);
}

TEST(CCLineStrokeWidth, IsTheMostFrequentRunLength) {
    // Three bars, 3 columns wide and 36 rows high. Their rows give 108 runs of length 3, their
    // columns 9 runs of length 36, so the flag alone decides the answer.
    CCLinePtr bars = ComponentsOf({{2, 4, 5, 40}, {10, 4, 13, 40}, {20, 8, 23, 44}}, 64, 64);
    EXPECT_EQ(QKCCLineStrokeWidth(bars.get(), QK_CC_STROKE_ROWS), 3);
    EXPECT_EQ(QKCCLineStrokeWidth(bars.get(), QK_CC_STROKE_COLUMNS), 36);
    EXPECT_EQ(QKCCLineStrokeWidth(bars.get(), 0), 0);
    EXPECT_EQ(QKCCLineStrokeWidth(nullptr, 3), 0);

    std::mt19937 rng(41);
    for (double density : {0.05, 0.2, 0.4}) {
        CCLinePtr list = RandomComponents(rng, 90, 60, density);
        const std::vector<Shape> shapes = ProcedureShapes(list.get());
        // The larger of the two maxima limits runs of both directions, so the reference needs the
        // same bound.
        const int longest = std::max(list->max_height, list->max_width);
        // One list serves the three flag values, so the later passes measure components that an
        // earlier pass has already worked on.
        for (unsigned char flags : {1, 2, 3})
            ASSERT_EQ(QKCCLineStrokeWidth(list.get(), flags),
                      RefStrokeWidth(shapes, longest, flags))
                << "density " << density << " flags " << int(flags);
    }
}

// Runs longer than the list's recorded maxima do not fit the histogram.
TEST(CCLineStrokeWidth, RunsLongerThanTheListsMaximaAreNotCounted) {
    // Two runs of length 20 and one of length 3, so 20 wins as long as it is counted.
    CCLinePtr list = ComponentsOf({{0, 0, 20, 1}, {0, 4, 20, 5}, {0, 8, 3, 9}});
    EXPECT_EQ(QKCCLineStrokeWidth(list.get(), QK_CC_STROKE_ROWS), 20);
    // The maxima are lowered by hand without touching the runs. Both runs of 20 now exceed the
    // bound of 10, and the single run of 3 is left to decide.
    list->max_width = list->max_height = 10;
    EXPECT_EQ(QKCCLineStrokeWidth(list.get(), QK_CC_STROKE_ROWS), 3);
}

// 70000 runs of length 2 against 5000 of length 5: counters of 16 bits would wrap.
TEST(CCLineStrokeWidth, CountsMoreThan65535RunsOfOneLength) {
    std::vector<_qk_cc*> ccs;
    // 1000 components with 70 runs of length 2 and 5 of length 5. A 16-bit counter would hold
    // 70000 - 65536 = 4464 for length 2, fewer than 5000, and the answer would turn to 5. The
    // boxes may coincide, as the lengths alone matter.
    for (int c = 0; c < 1000; ++c) {
        _qk_cc* cc = MakeCC(0, 0, 5, 75);
        for (int row = 0; row < 75; ++row)
            AppendRun(cc, 0, row < 70 ? 2 : 5, static_cast<unsigned short>(row));
        ccs.push_back(cc);
    }
    CCLinePtr list(LinkList(ccs));
    // Linking does not compute the maxima, and runs longer than them are not counted, so they have
    // to be set by hand.
    list->max_height = 75;
    list->max_width = 5;
    EXPECT_EQ(QKCCLineStrokeWidth(list.get(), QK_CC_STROKE_ROWS), 2);
}

TEST(CCEdgeSearch, RandomPointsAndEdgesFollowTheTable) {
    std::mt19937 rng(61);
    // A point is tried against the four edges, not just the one it was prepared for, so that near
    // misses of the other searches are covered too.
    const Edge edges[] = {Edge::kTop, Edge::kBottom, Edge::kLeft, Edge::kRight};
    std::map<Edge, int> found;
    for (double density : {0.05, 0.15, 0.3}) {
        CCLinePtr list = RandomComponents(rng, 50, 40, density);
        const std::vector<Shape> shapes = ProcedureShapes(list.get());
        std::vector<_qk_cc*> ccs = Chain(list.get());
        // The upper bound is inclusive, hence the size minus one. It needs a picture with at least
        // one component.
        std::uniform_int_distribution<size_t> pick(0, ccs.size() - 1);
        std::uniform_int_distribution<int> coordinate(0, 50);
        for (int trial = 0; trial < 400; ++trial) {
            // A rectangle with one edge on a component's edge (sometimes another's far
            // edge too), and a point at the end or start of one of its runs or next to
            // it, so that matches happen; every fifth point anywhere.
            const size_t index = pick(rng);
            const _qk_rect& a = ccs[index]->rect;
            // The trial number modulo 4 picks the edge: 0 top, 1 bottom, 2 left, 3 right. The
            // first two follow columns, the others rows.
            const bool columns = trial % 4 < 2;
            const bool low = trial % 2 == 0;
            // Starting from the rectangle of the whole list, one edge is moved onto the chosen
            // component, so that it meets the edge exactly.
            _qk_rect rect = list->rect;
            if (columns)
                (low ? rect.top : rect.bottom) = low ? a.top : a.bottom;
            else
                (low ? rect.left : rect.right) = low ? a.left : a.right;
            if (trial % 7 == 0) rect.bottom = ccs[pick(rng)]->rect.bottom;
            const _qk_run_region* region =
                columns ? shapes[index].columns.get() : shapes[index].rows.get();
            // A random line of the region that runs towards the chosen edge, then a random run in
            // it. The distributions are inclusive, so the last index is the count minus one.
            const _qk_run_line& line =
                region->lines[std::uniform_int_distribution<int>(0, region->line_count - 1)(rng)];
            const _qk_run& run =
                line.runs[std::uniform_int_distribution<int>(0, line.run_count - 1)(rng)];
            // A component attached to the top or left edge is met at the end of its run, one
            // attached to the bottom or right edge at the start. The offset of -1, 0 or 1 mixes
            // exact hits with points just beside them.
            const int along =
                (low ? run.end : run.start) + std::uniform_int_distribution<int>(-1, 1)(rng);
            // A column line's position is an x and its runs go along y. For a row line it is the
            // other way round.
            int x = columns ? line.position : along;
            int y = columns ? along : line.position;
            if (trial % 5 == 0) {
                x = coordinate(rng);
                y = coordinate(rng);
            }
            for (Edge edge : edges) {
                // The reference answers with an index into the shapes, which follow the order of
                // the chain, or with a negative number for no match.
                const int want = RefFind(edge, x, y, rect, shapes);
                _qk_cc* got = nullptr;
                // A run starting at 0 and moved by -1 gives -1, which becomes 65535 here while the
                // reference sees -1. Neither is a position in a picture of 50 x 40, so both sides
                // report no match.
                const unsigned short ux = static_cast<unsigned short>(x);
                const unsigned short uy = static_cast<unsigned short>(y);
                switch (edge) {
                    case Edge::kTop:
                        got = QKFindTopCC(ux, uy, &rect, list.get());
                        break;
                    case Edge::kBottom:
                        got = QKFindBottomCC(ux, uy, &rect, list.get());
                        break;
                    case Edge::kLeft:
                        got = QKFindLeftCC(ux, uy, &rect, list.get());
                        break;
                    case Edge::kRight:
                        got = QKFindRightCC(ux, uy, &rect, list.get());
                        break;
                }
                ASSERT_EQ(got, want < 0 ? nullptr : ccs[want])
                    << "edge " << static_cast<int>(edge) << " point " << x << "," << y;
                // Matches are counted per edge, because agreement on null alone would say little
                // about a search.
                if (got) ++found[edge];
            }
        }
    }
    // Random points could miss throughout, so each edge has to have matched more than 10 times for
    // the comparison to mean something.
    for (Edge edge : edges)
        EXPECT_GT(found[edge], 10) << "edge " << static_cast<int>(edge) << " rarely matched";
}

TEST(CCEdgeSearch, GuardsAndSpanningComponents) {
    // A bar hanging from the top edge, and one spanning from top to bottom.
    CCLinePtr list = ComponentsOf({{2, 0, 4, 5}, {10, 0, 12, 20}}, 32, 20);
    _qk_rect rect{0, 0, 32, 20};
    _qk_cc* hanging = At(list.get(), 2, 0);
    _qk_cc* spanning = At(list.get(), 10, 0);
    // The hanging bar covers rows 0 to 4, so its run ends at 5, and a point in column 3 at exactly
    // 5 finds it. Row 4, tried below, lies inside the bar and does not.
    EXPECT_EQ(QKFindTopCC(3, 5, &rect, list.get()), hanging);
    EXPECT_NE(spanning->first_run, nullptr);  // no candidate: no regions built
    EXPECT_EQ(QKFindTopCC(3, 4, &rect, list.get()), nullptr);
    EXPECT_EQ(QKFindTopCC(3, 0, &rect, list.get()), nullptr);    // the point on the edge
    EXPECT_EQ(QKFindTopCC(11, 20, &rect, list.get()), nullptr);  // spans to the bottom
    EXPECT_EQ(QKFindBottomCC(11, 0, &rect, list.get()), nullptr);
    EXPECT_EQ(QKFindLeftCC(4, 2, &rect, list.get()), nullptr);  // not at the left edge
    // The bar starts at column 2, so moving the left edge there makes it a candidate. Its run in
    // row 2 ends at 4, which is the x that matches.
    rect.left = 2;
    EXPECT_EQ(QKFindLeftCC(4, 2, &rect, list.get()), hanging);
    // The point lies on the left edge itself, which leaves no room for a component between the
    // two.
    EXPECT_EQ(QKFindLeftCC(2, 2, &rect, list.get()), nullptr);
    // The right edge now coincides with the end of the spanning bar at 12, but the point is on
    // that edge and finds nothing.
    rect = _qk_rect{0, 0, 12, 20};
    EXPECT_EQ(QKFindRightCC(12, 3, &rect, list.get()), nullptr);
    rect.left = 5;
    // For the right edge the start of the run counts: the bar begins at 10 and reaches the edge at
    // 12. It spans from top to bottom, but not from left to right, so this search may return it.
    EXPECT_EQ(QKFindRightCC(10, 3, &rect, list.get()), spanning);
    CCLinePtr empty(QKCCLineNew(nullptr));
    EXPECT_EQ(QKFindTopCC(3, 5, &rect, empty.get()), nullptr);
    EXPECT_EQ(QKFindTopCC(3, 5, nullptr, list.get()), nullptr);
    EXPECT_EQ(QKFindBottomCC(3, 5, &rect, nullptr), nullptr);
}

TEST(CCLineDistanceFromRect, NearestAdmittedComponent) {
    std::mt19937 rng(71);
    CCLinePtr list = RandomComponents(rng, 80, 60, 0.03);
    std::uniform_int_distribution<int> coordinate(0, 80);
    // Mask 0 admits every component. The combined masks need all their bits at once, and some
    // rectangles will admit no component at all.
    const int masks[] = {0,
                         QK_POS_LEFT,
                         QK_POS_ABOVE,
                         QK_POS_RIGHT | QK_POS_V_OVERLAP,
                         QK_POS_BELOW | QK_POS_H_OVERLAP,
                         QK_POS_A_INSIDE};
    for (int trial = 0; trial < 200; ++trial) {
        int l = coordinate(rng), r = coordinate(rng), t = coordinate(rng), b = coordinate(rng);
        // Swapping puts the edges in order. Equal coordinates are left as they are, so rectangles
        // without width or height occur too.
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        _qk_rect rect{static_cast<unsigned short>(l), static_cast<unsigned short>(t),
                      static_cast<unsigned short>(r), static_cast<unsigned short>(b)};
        for (int mask : masks)
            for (int mode : {QK_DIST_H_GAP, QK_DIST_GAP_SUM, QK_DIST_CENTRE, 99}) {
                // The value that remains when the mask admits no component, the same as for an
                // empty or null list below.
                int want = 32767;
                // A direct search over the list, with the component first and the rectangle second
                // in both calls. The order matters, since a position such as left describes the
                // first relative to the second.
                for (_qk_cc* cc = list->head; cc; cc = cc->next)
                    if ((QKRectPosition(&cc->rect, &rect) & mask) == mask)
                        want = std::min(want, QKRectDistance(&cc->rect, &rect, mode));
                ASSERT_EQ(QKCCLineDistanceFromRect(list.get(), &rect, mask, mode), want);
            }
    }
    _qk_rect rect{0, 0, 1, 1};
    EXPECT_EQ(QKCCLineDistanceFromRect(nullptr, &rect, 0, QK_DIST_GAP_SUM), 32767);
    CCLinePtr empty(QKCCLineNew(nullptr));
    EXPECT_EQ(QKCCLineDistanceFromRect(empty.get(), &rect, 0, QK_DIST_GAP_SUM), 32767);
}

// A component whose regions cannot be built is measured as one without pixels.
TEST(CCMeasuresMemory, AComponentWithoutRegionsReadsAsOneWithoutPixels) {
    CCLinePtr list = ComponentsOf({{0, 0, 2, 10}, {0, 8, 10, 10}, {3, 2, 5, 5}});
    _qk_cc* l_shape = At(list.get(), 0, 0);
    _qk_cc* square = At(list.get(), 3, 2);
    // The second argument says whether the pixels are copied. The bare L has the same box as the
    // real one but no runs, which makes its measures the expected answers when building regions
    // fails.
    CCPtr bare_l(QKCCCopy(l_shape, 0)), whole_square(QKCCCopy(square, 1));
    const short bare = QKCCLeftCC(bare_l.get(), whole_square.get());
    const unsigned char bare_aspect = QKCCAspectRatio(bare_l.get());
    // Kept to check that a failed build leaves the very same chain in place, not a rebuilt one.
    _qk_cc_run* chain = l_shape->first_run;
    qk_test_fail_allocation(1);  // the first block of the L's regions
    EXPECT_EQ(QKCCLeftCC(l_shape, square), bare);
    // The failure is armed again because the previous call has used it up.
    qk_test_fail_allocation(1);
    EXPECT_EQ(QKCCAspectRatio(l_shape), bare_aspect);
    qk_test_fail_allocation(0);
    EXPECT_EQ(l_shape->first_run, chain);
    EXPECT_EQ(l_shape->row_region, nullptr);
    // The failed attempts leave no trace: the next call builds the regions and finds the gap of 1
    // between the stroke and the square.
    EXPECT_EQ(QKCCLeftCC(l_shape, square), 1);  // with memory the shapes are read
}

// Every allocation of the shape measures failing in turn: each measure answers as the
// rules do with the components left without regions read as components without
// pixels, and nothing leaks.
TEST(CCMeasuresMemory, ShapeMeasuresSurviveEveryAllocationFailure) {
    CCLinePtr source = ComponentsOf({{0, 0, 2, 10}, {0, 8, 10, 10}, {3, 2, 5, 5}, {12, 0, 14, 6}});
    // The first two rectangles touch and form the L, so four rectangles give three components.
    ASSERT_EQ(source->cc_count, 3);
    // Its right edge at 5 is that of the square, as the search for the right edge in the table
    // needs.
    _qk_rect rect{0, 0, 5, 10};
    // The L, the tucked square, the bar, by their place on the page.
    const int l = 0, square = 1;
    using Measure = std::function<int(std::vector<_qk_cc*>&, _qk_cc_line*)>;
    using Rule = std::function<int(std::vector<Shape>&)>;
    // Each entry pairs a library call with the rule for the same question. Both use the same
    // indices, one into the components and one into their reference shapes.
    const std::vector<std::pair<Measure, Rule>> measures = {
        {[&](auto& c, auto*) { return QKCCLeftCC(c[l], c[square]); },
         [&](auto& s) { return RefSide(s[l], s[square], true); }},
        {[&](auto& c, auto*) { return QKCCAboveCC(c[square], c[l]); },
         [&](auto& s) { return RefSide(s[square], s[l], false); }},
        {[&](auto& c, auto*) { return QKCCDistance(c[l], c[square], 1); },
         [&](auto& s) { return RefDistance(s[l], s[square], 1); }},
        {[&](auto& c, auto*) { return QKCCDistance(c[square], c[l], 2); },
         [&](auto& s) { return RefDistance(s[square], s[l], 2); }},
        {[&](auto& c, auto* list) { return QKCCLineDistance(c[square], list, 1); },
         [&](auto& s) { return RefLineDistance(s[square], s, true); }},
        {[&](auto& c, auto*) { return QKCCAspectRatio(c[l]); },
         [&](auto& s) {
             // The limit of 255 is left out because the L is 10 wide and 10 high, so the ratio
             // cannot pass 100.
             int widest = 0;
             for (int i = 0; i < s[l].rows->line_count; ++i)
                 widest = std::max<int>(widest, s[l].rows->lines[i].extent);
             return 100 * widest / s[l].cc->height;
         }},
        {[&](auto& c, auto* list) {
             // The square's row 3 starts at column 3, on the right edge at 5.
             const _qk_cc* found = QKFindRightCC(3, 3, &rect, list);
             // The component is turned into its index, or -1 for none, to be comparable with the
             // reference. Both index the sorted order, not the order of the list.
             return found ? static_cast<int>(std::find(c.begin(), c.end(), found) - c.begin()) : -1;
         },
         [&](auto& s) { return RefFind(Edge::kRight, 3, 3, rect, s); }},
    };
    for (const auto& [measure, rule] : measures) {
        long calls = 0;
        // The pass with n = 0 lets no allocation fail and counts them. The following passes then
        // fail the first, the second and so on up to that count.
        for (long n = 0; n == 0 || n <= calls; ++n) {
            const long live = qk_test_live_blocks();
            // A fresh copy with pixels for each pass, since regions built in one pass would leave
            // the next with nothing to allocate.
            CCLinePtr list(QKCCLineCopy(source.get(), 1));
            std::vector<_qk_cc*> ccs = Chain(list.get());
            // Left plus top gives 0 for the L, 5 for the square and 12 for the bar, which puts
            // them at the indices used in the table. Only the vector is sorted, so the list keeps
            // its order.
            std::sort(ccs.begin(), ccs.end(), [](const _qk_cc* a, const _qk_cc* b) {
                return a->rect.left + a->rect.top < b->rect.left + b->rect.top;
            });
            // The counter is reset after the copy, so that the copy's own allocations are not
            // counted.
            qk_test_reset_allocation_calls();
            qk_test_fail_allocation(n);
            const int got = measure(ccs, list.get());
            // Switched off before the reference shapes are built, as they need memory too.
            qk_test_fail_allocation(0);
            if (n == 0) calls = qk_test_allocation_calls();
            std::vector<CCPtr> bare;
            std::vector<Shape> shapes;
            for (_qk_cc* cc : ccs) {
                // Regions can be absent because the build failed or because the measure did not
                // need them. In both cases the chain must still be there, and the rule has to
                // reach the same answer from the box alone.
                if (!cc->row_region) {
                    EXPECT_NE(cc->first_run, nullptr);
                    bare.emplace_back(QKCCCopy(cc, 0));
                    shapes.push_back(ProcedureShape(bare.back().get()));
                    // The shape comes from the bare copy but has to stand for the real component,
                    // so that a rule looking for a member of the list recognises it.
                    shapes.back().cc = cc;
                } else {
                    shapes.push_back(ProcedureShape(cc));
                }
            }
            EXPECT_EQ(got, rule(shapes)) << "allocation " << n;
            // Shapes go before the copies they were built from, and both before the count, so that
            // what is left over can only come from the measure or the list.
            shapes.clear();
            bare.clear();
            list.reset();
            EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " leaks";
        }
        // With no allocation counted, no failing pass would have run and the test would have shown
        // nothing.
        EXPECT_GT(calls, 0);
    }
}

// Every allocation of a stroke width over a page-like list failing in turn: nothing
// leaks, each component either has both regions or its whole chain, and the answer
// with memory is the right one.
TEST(CCMeasuresMemory, StrokeWidthSurvivesEveryAllocationFailure) {
    std::mt19937 rng(5);
    CCLinePtr source = RandomComponents(rng, 30, 20, 0.2);
    // Taken from the source, which is not measured itself. Each pass works on a new copy, so the
    // expected value stays valid for all of them.
    const std::vector<Shape> shapes = ProcedureShapes(source.get());
    const unsigned short want =
        RefStrokeWidth(shapes, std::max(source->max_height, source->max_width), 3);
    long calls = 0;
    for (long n = 0; n == 0 || n <= calls; ++n) {
        const long live = qk_test_live_blocks();
        CCLinePtr list(QKCCLineCopy(source.get(), 1));
        qk_test_reset_allocation_calls();
        qk_test_fail_allocation(n);
        // With a failing allocation the value is not compared, since runs that could not be
        // counted may change which length is the most frequent.
        const unsigned short got = QKCCLineStrokeWidth(list.get(), 3);
        qk_test_fail_allocation(0);
        if (n == 0) {
            calls = qk_test_allocation_calls();
            EXPECT_EQ(got, want);
        }
        // A mixed state fails here: one region without the other, regions beside a chain that
        // should have been replaced, or a chain given up before both regions exist.
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            EXPECT_TRUE((cc->row_region && cc->column_region && !cc->first_run) ||
                        (!cc->row_region && !cc->column_region && cc->first_run))
                << "allocation " << n;
        // The list is destroyed before counting, so regions built during the pass must be
        // reachable from its components to be released.
        list.reset();
        EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " leaks";
    }
    ASSERT_GT(calls, 0);
}

}  // namespace

// Holes: the components of a rectangle that do not touch its edges, and the enclosed
// clear regions of components, against a flood fill from the rectangle's border, on
// small pictures, random images and the corpus pages; memory exhaustion.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "cc_measures_reference.h"
#include "corpus.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"

namespace {

// One hole as a flood fill finds it, in page coordinates: its pixel count (modulo
// 65536, as a component keeps it), box and horizontal runs.
struct Hole {
    int pixels;
    std::array<int, 4> box;
    std::vector<std::array<int, 3>> runs;  // row, start, end; by row, then start
    bool operator==(const Hole& o) const {
        return pixels == o.pixels && box == o.box && runs == o.runs;
    }
    bool operator<(const Hole& o) const {
        return std::tie(box, pixels, runs) < std::tie(o.box, o.pixels, o.runs);
    }
};

std::ostream& operator<<(std::ostream& out, const Hole& hole) {
    return out << "hole of " << hole.pixels << " at " << hole.box[0] << "," << hole.box[1] << ","
               << hole.box[2] << "," << hole.box[3];
}

// The 4-connected components of the pixels for which `inside(x, y)` holds in a
// width x height grid that no such pixel on the grid's border reaches, moved by
// (dx, dy); sorted.
template <typename Inside>
std::vector<Hole> FloodHoles(int width, int height, int dx, int dy, Inside inside) {
    constexpr int kOpen = -2, kOutside = -1;
    std::vector<int> label(static_cast<size_t>(width) * height, kOpen);
    std::vector<int> stack;
    auto flood = [&](int start, int id) {
        label[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % width, y = p / width;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
                const int q = n[1] * width + n[0];
                if (label[q] != kOpen || !inside(n[0], n[1])) continue;
                label[q] = id;
                stack.push_back(q);
            }
        }
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) &&
                label[y * width + x] == kOpen && inside(x, y))
                flood(y * width + x, kOutside);
    int holes = 0;
    for (int p = 0; p < width * height; ++p)
        if (label[p] == kOpen && inside(p % width, p / width)) flood(p, holes++);
    std::vector<Hole> found(holes, Hole{0, {1 << 30, 1 << 30, -1, -1}, {}});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int id = label[y * width + x];
            if (id < 0) continue;
            Hole& hole = found[id];
            hole.pixels = (hole.pixels + 1) % 65536;
            hole.box = {std::min(hole.box[0], x + dx), std::min(hole.box[1], y + dy),
                        std::max(hole.box[2], x + dx + 1), std::max(hole.box[3], y + dy + 1)};
            if (x > 0 && label[y * width + x - 1] == id)
                hole.runs.back()[2] = x + dx + 1;
            else
                hole.runs.push_back({y + dy, x + dx, x + dx + 1});
        }
    std::sort(found.begin(), found.end());
    return found;
}

// The holes of a list as the library gives them, sorted; checks on the way that they
// come largest first and that each component's fields agree with its chain.
std::vector<Hole> HolesOf(const _qk_cc_line* list) {
    std::vector<Hole> holes;
    int previous = 1 << 30;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
        Hole hole{
            cc->pixel_count, {cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom}, {}};
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            hole.runs.push_back({run->row, run->start, run->end});
        EXPECT_LE(cc->pixel_count, previous) << "not largest first";
        EXPECT_EQ(cc->width, cc->rect.right - cc->rect.left);
        EXPECT_EQ(cc->height, cc->rect.bottom - cc->rect.top);
        previous = cc->pixel_count;
        holes.push_back(hole);
    }
    if (list) {
        EXPECT_EQ(list->option, nullptr);
        EXPECT_EQ(list->cc_count, holes.size());
    }
    std::sort(holes.begin(), holes.end());
    return holes;
}

std::vector<Hole> FloodImageHoles(_qk_image* image, const _qk_rect& r, bool value) {
    return FloodHoles(r.right - r.left, r.bottom - r.top, r.left, r.top, [&](int x, int y) {
        return RefPixel(image, r.left + x, r.top + y) == value;
    });
}

// The clear regions of the component's box that its pixels (drawn from the procedure's
// row region) enclose.
std::vector<Hole> FloodComponentHoles(const _qk_cc* cc) {
    const cc_measures_reference::Shape shape = cc_measures_reference::ProcedureShape(cc);
    const int width = cc->width, height = cc->height;
    std::vector<char> set(static_cast<size_t>(width) * height, 0);
    for (int i = 0; i < shape.rows->line_count; ++i)
        for (int k = 0; k < shape.rows->lines[i].run_count; ++k)
            for (int x = shape.rows->lines[i].runs[k].start; x < shape.rows->lines[i].runs[k].end;
                 ++x)
                set[i * width + x - cc->rect.left] = 1;
    return FloodHoles(width, height, cc->rect.left, cc->rect.top,
                      [&](int x, int y) { return !set[y * width + x]; });
}

// The one component of a picture, drawn at (dx, dy) into a larger image.
CCLinePtr PictureComponents(const std::vector<std::string>& rows, int dx = 0, int dy = 0) {
    std::vector<std::string> moved(dy, std::string(rows[0].size() + dx, '.'));
    for (const std::string& row : rows)
        moved.push_back(std::string(dx, '.') + row);
    ImagePtr image = Picture(moved);
    return CCLinePtr(QKCCLineGet(image.get()));
}

TEST(CCFindHole, TheRingHasOneHoleInPageCoordinates) {
    ImagePtr image(QKImageGenerateEmpty(40, 30, QK_PIXEL_BINARY, 0, 0));
    QKImageRectBoundSet(image.get(), 17, 9, 26, 18, 1);  // a 10 x 10 frame at (17, 9)
    CCLinePtr ring(QKCCLineGet(image.get()));
    ASSERT_EQ(ring->cc_count, 1);
    CCLinePtr holes(QKCCFindHole(ring->head));
    ASSERT_NE(holes, nullptr);
    ASSERT_EQ(holes->cc_count, 1);
    const _qk_cc* hole = holes->head;
    EXPECT_EQ(RectText(hole->rect), "18,10,26,18");
    EXPECT_EQ(RectText(holes->rect), "18,10,26,18");
    EXPECT_EQ(hole->pixel_count, 64);
    int nodes = 0;
    for (const _qk_cc_run* run = hole->first_run; run; run = run->next, ++nodes) {
        EXPECT_EQ(run->row, 10 + nodes);
        EXPECT_EQ(run->start, 18);
        EXPECT_EQ(run->end, 26);
    }
    EXPECT_EQ(nodes, 8);
    // The component is only read; with its regions built the holes are the same.
    EXPECT_NE(ring->head->first_run, nullptr);
    ASSERT_NE(QKCCRunRegionGet(ring->head, QK_CC_ROW_REGION), nullptr);
    CCLinePtr again(QKCCFindHole(ring->head));
    EXPECT_EQ(ListText(again.get()), ListText(holes.get()));
}

TEST(CCFindHole, SmallShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<int> hole_pixels;  // largest first
    } cases[] = {
        {"a solid square", {"####", "####", "####"}, {}},
        {"a horseshoe open to the right", {"####", "#...", "#...", "####"}, {}},
        {"a horseshoe open at the bottom", {"####", "#..#", "#..#", "#..#"}, {}},
        // Diagonal set pixels close the corner: the clear pixels cannot pass between them.
        {"a frame closed by a diagonal step", {".####", "#...#", "#...#", "#####"}, {6}},
        {"a frame with a gap", {"##.##", "#...#", "#...#", "#####"}, {}},
        {"two holes of 20 and 50 pixels",
         {"#################", "#....#..........#", "#....#..........#", "#....#..........#",
          "#....#..........#", "#....#..........#", "#################"},
         {50, 20}},
        // Other components' pixels are not the component's: an island is part of the hole.
        {"a hole with an island",
         {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
         {25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCLinePtr list = PictureComponents(c.rows, 3, 2);
        ASSERT_NE(list, nullptr);
        _qk_cc* outer = list->head;
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            if (cc->pixel_count > outer->pixel_count) outer = cc;
        CCLinePtr holes(QKCCFindHole(outer));
        std::vector<int> pixels;
        for (const _qk_cc* hole = holes ? holes->head : nullptr; hole; hole = hole->next)
            pixels.push_back(hole->pixel_count);
        EXPECT_EQ(pixels, c.hole_pixels);
        EXPECT_EQ(HolesOf(holes.get()), FloodComponentHoles(outer));
    }
    CCPtr bare(MakeCC(0, 0, 10, 10));
    EXPECT_EQ(QKCCFindHole(bare.get()), nullptr);  // no pixel data
    EXPECT_EQ(QKCCFindHole(nullptr), nullptr);
}

// A chain no extraction makes (rows from the bottom up) is drawn as it is.
TEST(CCFindHole, AChainOutOfRowOrder) {
    CCPtr ring(MakeCC(20, 30, 30, 40, 36));
    for (int row = 39; row >= 30; --row) {
        if (row == 30 || row == 39) {
            AppendRun(ring.get(), 20, 30, static_cast<unsigned short>(row));
        } else {
            AppendRun(ring.get(), 29, 30, static_cast<unsigned short>(row));
            AppendRun(ring.get(), 20, 21, static_cast<unsigned short>(row));
        }
    }
    CCLinePtr holes(QKCCFindHole(ring.get()));
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->cc_count, 1);
    EXPECT_EQ(holes->head->pixel_count, 64);
    EXPECT_EQ(RectText(holes->head->rect), "21,31,29,39");
}

TEST(CCFindHole, ComponentsOfRandomImagesMatchTheFloodFill) {
    std::mt19937 rng(77);
    int with_holes = 0;
    for (double density : {0.3, 0.45, 0.6, 0.75}) {
        for (bool four : {false, true}) {
            CCLinePtr list = cc_measures_reference::RandomComponents(rng, 50, 40, density, four);
            for (_qk_cc* cc = list->head; cc; cc = cc->next) {
                CCLinePtr holes(QKCCFindHole(cc));
                if (holes) ++with_holes;
                const std::vector<Hole> want = FloodComponentHoles(cc);
                ASSERT_EQ(HolesOf(holes.get()), want);
                // Drawn from the regions once they are built: the same holes.
                ASSERT_NE(QKCCRunRegionGet(cc, QK_CC_ROW_REGION), nullptr);
                CCLinePtr again(QKCCFindHole(cc));
                ASSERT_EQ(ListText(again.get()), ListText(holes.get()));
            }
        }
    }
    EXPECT_GT(with_holes, 10);
}

TEST(ImageFindHole, RandomImagesAndRectanglesMatchTheFloodFill) {
    std::mt19937 rng(78);
    for (double density : {0.2, 0.5, 0.7}) {
        ImagePtr image = RandomBinaryImage(rng, 61, 47, density, Padding::kRandom);
        for (int trial = 0; trial < 8; ++trial) {
            const _qk_rect r = trial == 0 ? Rect(0, 0, 61, 47) : RandomRect(61, 47, rng);
            for (unsigned char black : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "rect " << RectText(r) << " black " << int(black));
                _qk_rect rect = r;
                CCLinePtr holes(QKImageFindHole(image.get(), &rect, black));
                ASSERT_EQ(HolesOf(holes.get()), FloodImageHoles(image.get(), r, black != 0));
                EXPECT_EQ(RectText(rect), RectText(r));
            }
        }
    }
}

// The order is exactly that of the extraction's components re-ordered by pixel count,
// largest first (equal counts in the reverse of extraction order).
TEST(ImageFindHole, IsTheExtractionOrderedByPixelCount) {
    ImagePtr image = Boxes(40, 20,
                           {Rect(2, 2, 5, 5), Rect(10, 3, 13, 6), Rect(20, 2, 24, 6),
                            Rect(30, 10, 33, 13), Rect(0, 15, 3, 18)});
    _qk_rect rect = Rect(0, 0, 40, 20);
    CCLinePtr holes(QKImageFindHole(image.get(), &rect, 1));
    OptionPtr option(QKGetCCOptionCreate(
        image.get(), &rect, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER, 1,
        1));
    CCLinePtr extracted(QKCCLineGet(option.get()));
    QKCCLineSort(extracted.get(), 112);
    extracted->option = nullptr;
    EXPECT_EQ(ListText(holes.get()), ListText(extracted.get()));
    ASSERT_EQ(holes->cc_count, 4);  // the box at the left edge is not a hole
    EXPECT_EQ(holes->head->pixel_count, 16);
    EXPECT_EQ(QKImageFindHole(nullptr, &rect, 1), nullptr);
    EXPECT_EQ(QKImageFindHole(image.get(), nullptr, 1), nullptr);
    _qk_rect nothing = Rect(5, 5, 9, 9);
    EXPECT_EQ(QKImageFindHole(image.get(), &nothing, 1), nullptr);
}

TEST(ImageFindHole, CorpusPagesMatchTheFloodFill) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const char* file : {"text-1col-300dpi.pbm", "table-ruled-300dpi.pbm"}) {
        ImagePtr image(CorpusImage(file));
        ASSERT_NE(image, nullptr);
        const _qk_rect whole = Rect(0, 0, image->width, image->height);
        for (unsigned char black : {0, 1}) {
            SCOPED_TRACE(testing::Message() << file << " black " << int(black));
            _qk_rect rect = whole;
            CCLinePtr holes(QKImageFindHole(image.get(), &rect, black));
            ASSERT_NE(holes, nullptr);
            EXPECT_EQ(HolesOf(holes.get()), FloodImageHoles(image.get(), whole, black != 0));
        }
    }
}

TEST(CCFindHole, EveryComponentOfACorpusPageMatchesTheFloodFill) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const char* file : {"text-1col-300dpi.pbm", "table-ruled-300dpi.pbm"}) {
        ImagePtr image(CorpusImage(file));
        ASSERT_NE(image, nullptr);
        CCLinePtr list(QKCCLineGet(image.get()));
        ASSERT_NE(list, nullptr);
        int with_holes = 0;
        for (_qk_cc* cc = list->head; cc; cc = cc->next) {
            CCLinePtr holes(QKCCFindHole(cc));
            if (holes) ++with_holes;
            ASSERT_EQ(HolesOf(holes.get()), FloodComponentHoles(cc))
                << file << " component at " << RectText(cc->rect);
        }
        EXPECT_GT(with_holes, 100) << file;
    }
}

TEST(HolesMemory, FailuresGiveNullOrTheSameHoles) {
    ImagePtr image = Picture({
        "...........",
        ".#######...",
        ".#..#..#.#.",
        ".#######...",
        "...........",
    });
    _qk_rect rect = Rect(0, 0, 11, 5);
    for (unsigned char black : {0, 1})
        ExpectNullOrSameAtEveryAllocationFailure(
            [&] { return QKImageFindHole(image.get(), &rect, black); }, ListText, QKCCLineFree);
    CCLinePtr list(QKCCLineGet(image.get()));
    _qk_cc* frame = list->head->pixel_count > 1 ? list->head : list->head->next;
    ExpectNullOrSameAtEveryAllocationFailure([&] { return QKCCFindHole(frame); }, ListText,
                                             QKCCLineFree);
}

}  // namespace

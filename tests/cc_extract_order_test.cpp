// The order, run chains, rectangles and pixel counts of extraction against a direct
// transcription of the row-by-row procedure that defines them: an open list walked
// for every run from its head, anchors into each component's chain, fusion by moving
// nodes into the keeper's chain one by one, sweeps every 10 rows and at empty rows.
// The library finds keepers through the runs of the row above instead; both must
// give the same list on every image.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qktoolbox.h"
#include "support/corpus.h"
#include "support/image_handle.h"

namespace {

struct ListDeleter {
    void operator()(_qk_cc_line* list) const { QKCCLineFree(list); }
};
using ListPtr = std::unique_ptr<_qk_cc_line, ListDeleter>;

struct OptionDeleter {
    void operator()(_qk_getcc_option* option) const { QKGetCCOptionFree(option); }
};
using OptionPtr = std::unique_ptr<_qk_getcc_option, OptionDeleter>;

// ---------------------------------------------------------------------------
// The transcription

struct Node {
    int start, end, row;
};

struct Comp {
    int left = 32767, top = 32767, right = 0, bottom = 0;
    unsigned pixels = 0;
    std::list<Node> chain;
    bool has_prev = false, has_cur = false;
    std::list<Node>::iterator prev, cur;
};

struct Result {
    int left, top, right, bottom, pixels;
    std::vector<Node> chain;
};

bool Less(const Node& a, const Node& b) {
    return a.row < b.row || (a.row == b.row && a.start < b.start);
}

void Extend(Comp& c, const Node& n) {
    c.top = std::min(c.top, n.row);
    c.bottom = std::max(c.bottom, n.row + 1);
    c.left = std::min(c.left, n.start);
    c.right = std::max(c.right, n.end);
    c.pixels += n.end - n.start;
}

// Does `c` own a run of row w - 1 touching [u, v)? The walk starts at the
// previous-row anchor and looks at the nodes of row w - 1 only.
bool Touches(Comp& c, int u, int v, int w, int s) {
    if (!c.has_prev) return false;
    for (auto n = c.prev; n != c.chain.end() && n->row == w - 1; ++n)
        if (n->start < v + s && u < n->end + s) return true;
    return false;
}

void Fuse(Comp& keeper, Comp& gone, int w) {
    while (!gone.chain.empty()) {
        auto node = gone.chain.begin();
        auto place = keeper.chain.begin();
        while (place != keeper.chain.end() && Less(*place, *node))
            ++place;
        keeper.chain.splice(place, gone.chain, node);
        Extend(keeper, *node);
        if (node->row == w && (!keeper.has_cur || node->start < keeper.cur->start)) {
            keeper.cur = node;
            keeper.has_cur = true;
        }
    }
}

// One pass over the runs of `rows` (each a list of [start, end) pairs), the first row
// being row `top`.
std::vector<Result> TranscribedPass(const std::vector<std::vector<std::pair<int, int>>>& rows,
                                    int top, bool diagonal) {
    std::list<std::unique_ptr<Comp>> open, closed;
    const int s = diagonal ? 1 : 0;
    int mark = 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int w = top + i;
        if (rows[i].empty()) {
            closed.splice(closed.begin(), open);
            mark = i;
            continue;
        }
        if (i - mark == 10) {
            for (auto it = open.begin(); it != open.end();) {
                if ((*it)->bottom < w) {
                    auto next = std::next(it);
                    closed.splice(closed.begin(), open, it);
                    it = next;
                } else {
                    ++it;
                }
            }
            mark = i;
        }
        for (const auto& run : rows[i]) {
            const int u = run.first, v = run.second;
            Comp* keeper = nullptr;
            auto it = open.begin();
            for (; it != open.end(); ++it)
                if (Touches(**it, u, v, w, s)) {
                    keeper = it->get();
                    ++it;
                    break;
                }
            if (keeper) {
                while (it != open.end()) {
                    if (Touches(**it, u, v, w, s)) {
                        Fuse(*keeper, **it, w);
                        it = open.erase(it);
                    } else {
                        ++it;
                    }
                }
            } else {
                open.push_back(std::make_unique<Comp>());
                keeper = open.back().get();
            }
            keeper->chain.push_back({u, v, w});
            auto node = std::prev(keeper->chain.end());
            if (!keeper->has_prev) {
                keeper->prev = keeper->cur = node;
                keeper->has_prev = keeper->has_cur = true;
            } else if (node->row == keeper->prev->row + 1 &&
                       (!keeper->has_cur || u < keeper->cur->start)) {
                keeper->cur = node;
                keeper->has_cur = true;
            }
            Extend(*keeper, *node);
        }
        for (auto& c : open) {
            c->has_prev = c->has_cur;
            c->prev = c->cur;
            c->has_cur = false;
        }
    }
    open.splice(open.end(), closed);
    std::vector<Result> out;
    for (auto& c : open)
        out.push_back({c->left, c->top, c->right, c->bottom, static_cast<int>(c->pixels & 0xFFFF),
                       std::vector<Node>(c->chain.begin(), c->chain.end())});
    return out;
}

// The runs of `value` pixels of each row of the box, read pixel by pixel.
std::vector<std::vector<std::pair<int, int>>> RowRuns(const _qk_image* image, int left, int top,
                                                      int right, int bottom, bool value) {
    std::vector<std::vector<std::pair<int, int>>> rows;
    for (int y = top; y < bottom; ++y) {
        rows.emplace_back();
        for (int x = left; x < right;) {
            auto pixel = [&](int px) {
                return ((image->line_table[y][px >> 3] >> (7 - (px & 7))) & 1) == value;
            };
            if (!pixel(x)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < right && pixel(x))
                ++x;
            rows.back().push_back({start, x});
        }
    }
    return rows;
}

// The transcribed extraction of the option's region, full resolution or sub-sampled
// (through the library's resize, as the extraction does).
std::vector<Result> Transcribed(_qk_image* image, _qk_rect region, int x, int y, bool black,
                                bool diagonal) {
    const int width = image->width, height = image->height;
    int left = std::min<int>(region.left, width), top = std::min<int>(region.top, height);
    int right = std::min<int>(region.right, width), bottom = std::min<int>(region.bottom, height);
    std::vector<Result> results;
    if (x == 1 && y == 1) {
        results = TranscribedPass(RowRuns(image, left, top, right, bottom, black), top, diagonal);
    } else {
        ImagePtr reduced(QKImageResize(image, static_cast<unsigned short>(width / x),
                                       static_cast<unsigned short>(height / y), 0.0f, 0, 1));
        results =
            TranscribedPass(RowRuns(reduced.get(), left / x, top / y, right / x, bottom / y, black),
                            top / y, diagonal);
        for (Result& r : results) {
            r.left *= x;
            r.right *= x;
            r.top *= y;
            r.bottom *= y;
        }
    }
    return results;
}

// ---------------------------------------------------------------------------

void ExpectSameList(const _qk_cc_line* list, const std::vector<Result>& expected) {
    std::size_t index = 0;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next, ++index) {
        ASSERT_LT(index, expected.size()) << "more components than the procedure makes";
        const Result& e = expected[index];
        ASSERT_EQ(cc->rect.left, e.left) << "component " << index;
        ASSERT_EQ(cc->rect.top, e.top) << "component " << index;
        ASSERT_EQ(cc->rect.right, e.right) << "component " << index;
        ASSERT_EQ(cc->rect.bottom, e.bottom) << "component " << index;
        ASSERT_EQ(cc->pixel_count, e.pixels) << "component " << index;
        std::size_t k = 0;
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next, ++k) {
            ASSERT_LT(k, e.chain.size()) << "component " << index;
            ASSERT_EQ(run->row, e.chain[k].row) << "component " << index << " node " << k;
            ASSERT_EQ(run->start, e.chain[k].start) << "component " << index << " node " << k;
            ASSERT_EQ(run->end, e.chain[k].end) << "component " << index << " node " << k;
        }
        ASSERT_EQ(k, e.chain.size()) << "component " << index;
    }
    ASSERT_EQ(index, expected.size());
}

void CompareOnImage(_qk_image* image, _qk_rect region, int x, int y, bool black, bool diagonal) {
    const int property =
        (black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | (diagonal ? 0 : QK_GETCC_FOUR_CONNECTED);
    OptionPtr option(QKGetCCOptionCreate(image, &region, property, x, y));
    ListPtr list(QKCCLineGet(option.get()));
    ExpectSameList(list.get(), Transcribed(image, region, x, y, black, diagonal));
}

// Images with the shapes that exercise the rules: noise of a given density, or
// strokes (tall bars, short blobs, slanted lines, combs whose teeth fuse in a later
// row) separated by empty bands.
ImagePtr MakeImage(std::mt19937& random, int kind, int width, int height) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 0,
                                        0));
    auto set = [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < width && py < height)
            QKImagePixelSet(image.get(), px, py, 1);
    };
    if (kind < 5) {
        const double densities[] = {0.03, 0.15, 0.35, 0.5, 0.65};
        std::bernoulli_distribution on(densities[kind]);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (on(random)) set(px, py);
        return image;
    }
    std::uniform_int_distribution<int> any_x(0, width - 1), any_y(0, height - 1);
    std::uniform_int_distribution<int> shape(0, 4), size(1, 30);
    const int shapes = std::uniform_int_distribution<int>(3, 40)(random);
    for (int n = 0; n < shapes; ++n) {
        const int x0 = any_x(random), y0 = any_y(random), a = size(random), b = size(random);
        switch (shape(random)) {
            case 0:  // a box
                for (int py = y0; py < y0 + b; ++py)
                    for (int px = x0; px < x0 + a; ++px)
                        set(px, py);
                break;
            case 1:  // a tall bar
                for (int py = y0; py < y0 + 3 * b; ++py)
                    set(x0, py);
                break;
            case 2:  // a slanted line, up or down
                for (int k = 0; k < 2 * a; ++k)
                    set(x0 + k, b % 2 ? y0 + k : y0 - k);
                break;
            case 3: {  // a comb: teeth of different heights joined by a bar at the bottom
                const int teeth = 2 + a % 6;
                for (int t = 0; t < teeth; ++t) {
                    const int h = std::uniform_int_distribution<int>(1, 25)(random);
                    for (int py = y0 - h; py < y0; ++py)
                        set(x0 + 3 * t, py);
                }
                for (int px = x0; px < x0 + 3 * (teeth - 1) + 1; ++px)
                    set(px, y0);
                break;
            }
            default:  // a ring
                for (int k = 0; k < a; ++k) {
                    set(x0 + k, y0);
                    set(x0 + k, y0 + a - 1);
                    set(x0, y0 + k);
                    set(x0 + a - 1, y0 + k);
                }
                break;
        }
    }
    return image;
}

TEST(CCExtractOrder, RandomImagesMatchTheProcedure) {
    std::mt19937 random(4321);
    for (int kind = 0; kind < 9; ++kind) {
        for (int trial = 0; trial < 8; ++trial) {
            const int width = std::uniform_int_distribution<int>(1, 150)(random);
            const int height = std::uniform_int_distribution<int>(1, 160)(random);
            ImagePtr image = MakeImage(random, kind, width, height);
            _qk_rect region;
            QKRectAssign(&region, 0, 0, width, height);
            if (trial % 3 == 2)
                QKRectAssign(&region, std::uniform_int_distribution<int>(0, width)(random),
                             std::uniform_int_distribution<int>(0, height)(random), width + 5,
                             std::uniform_int_distribution<int>(0, height + 5)(random));
            for (bool black : {true, false})
                for (bool diagonal : {true, false}) {
                    SCOPED_TRACE("kind " + std::to_string(kind) + ", trial " +
                                 std::to_string(trial) + ", black " + std::to_string(black) +
                                 ", diagonal " + std::to_string(diagonal));
                    CompareOnImage(image.get(), region, 1, 1, black, diagonal);
                }
        }
    }
}

TEST(CCExtractOrder, SubsampledImagesMatchTheProcedure) {
    std::mt19937 random(99);
    struct Factors {
        int x, y;
    };
    for (Factors f : {Factors{8, 8}, Factors{16, 2}, Factors{1, 4}, Factors{24, 7}}) {
        for (int kind : {0, 5, 6, 7}) {
            const int width = std::uniform_int_distribution<int>(f.x, 600)(random);
            const int height = std::uniform_int_distribution<int>(f.y, 500)(random);
            ImagePtr image = MakeImage(random, kind, width, height);
            _qk_rect region;
            QKRectAssign(&region, 0, 0, width, height);
            for (bool diagonal : {true, false}) {
                SCOPED_TRACE(std::to_string(f.x) + " x " + std::to_string(f.y) + ", kind " +
                             std::to_string(kind));
                CompareOnImage(image.get(), region, f.x, f.y, true, diagonal);
            }
        }
    }
}

TEST(CCExtractOrder, CorpusPagesMatchTheProcedure) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        if (page.file.find("600dpi") != std::string::npos) continue;
        PbmPage pbm;
        ASSERT_TRUE(LoadCorpusPage(page.file, pbm));
        ImagePtr image(ImageFromPbm(pbm));
        _qk_rect region;
        QKRectAssign(&region, 0, 0, image->width, image->height);
        for (bool diagonal : {true, false}) {
            SCOPED_TRACE(page.file + (diagonal ? ", 8-connected" : ", 4-connected"));
            CompareOnImage(image.get(), region, 1, 1, true, diagonal);
        }
        SCOPED_TRACE(page.file + ", sub-sampled");
        CompareOnImage(image.get(), region, 8, 8, true, true);
    }
}

}  // namespace

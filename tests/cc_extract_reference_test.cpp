// Component extraction against an independent reference: a plain flood fill over the
// pixels of the region must find exactly the same components (rectangle, pixel count
// and the very same pixels) on random images of several densities, on sub-sampled
// images, and on the pages of the corpus when it is present.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

bool PixelSet(const _qk_image* image, int x, int y) {
    return (image->line_table[y][x >> 3] >> (7 - (x & 7))) & 1;
}

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The reference: labels every pixel of `value` in the box by flood fill.
struct Labelling {
    Box region;
    std::vector<std::int32_t> label;  // per pixel of the region; -1 for other pixels
    std::vector<long> size;           // per component
    std::vector<Box> rect;            // per component
};

Labelling FloodFill(const _qk_image* image, Box region, bool value, bool diagonal) {
    Labelling out;
    out.region = region;
    const int w = region.right - region.left, h = region.bottom - region.top;
    out.label.assign(static_cast<std::size_t>(w) * h, -1);
    std::vector<std::int32_t> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t start = static_cast<std::size_t>(y) * w + x;
            if (out.label[start] != -1) continue;
            if (PixelSet(image, region.left + x, region.top + y) != value) continue;
            const std::int32_t id = static_cast<std::int32_t>(out.size.size());
            out.size.push_back(0);
            out.rect.push_back({x, y, x + 1, y + 1});
            Box& box = out.rect.back();
            out.label[start] = id;
            stack.push_back(static_cast<std::int32_t>(start));
            while (!stack.empty()) {
                const std::int32_t p = stack.back();
                stack.pop_back();
                const int px = p % w, py = p / w;
                ++out.size[id];
                box.left = std::min(box.left, px);
                box.right = std::max(box.right, px + 1);
                box.top = std::min(box.top, py);
                box.bottom = std::max(box.bottom, py + 1);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        if (!diagonal && dx != 0 && dy != 0) continue;
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const std::size_t q = static_cast<std::size_t>(ny) * w + nx;
                        if (out.label[q] != -1) continue;
                        if (PixelSet(image, region.left + nx, region.top + ny) != value) continue;
                        out.label[q] = id;
                        stack.push_back(static_cast<std::int32_t>(q));
                    }
            }
        }
    for (Box& box : out.rect) {
        box.left += region.left;
        box.right += region.left;
        box.top += region.top;
        box.bottom += region.top;
    }
    return out;
}

// Checks that `list` holds exactly the reference's components. The run chains are
// in the reference's pixel units; rectangles are compared after multiplying the
// reference's by the factors.
void ExpectSameComponents(const _qk_cc_line* list, const Labelling& ref, int x_factor = 1,
                          int y_factor = 1) {
    const int w = ref.region.right - ref.region.left;
    std::vector<int> matched(ref.size.size(), 0);
    std::size_t count = 0;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next, ++count) {
        ASSERT_NE(cc->first_run, nullptr);
        const std::int32_t id = [&] {
            const _qk_cc_run* run = cc->first_run;
            return ref.label[static_cast<std::size_t>(run->row - ref.region.top) * w +
                             (run->start - ref.region.left)];
        }();
        ASSERT_GE(id, 0) << "a run starts on a pixel of the other value";
        long pixels = 0;
        int last_row = -1, last_end = -1;
        Box box{1 << 30, 1 << 30, -1, -1};
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next) {
            ASSERT_LT(run->start, run->end);
            ASSERT_GE(run->row, last_row) << "chain not in row order";
            if (run->row == last_row) {
                ASSERT_GT(run->start, last_end) << "runs of a row overlap or touch";
            } else {
                ASSERT_TRUE(last_row == -1 || run->row == last_row + 1) << "a row is missing";
            }
            ASSERT_GE(run->start, ref.region.left);
            ASSERT_LE(run->end, ref.region.right);
            ASSERT_GE(run->row, ref.region.top);
            ASSERT_LT(run->row, ref.region.bottom);
            for (int x = run->start; x < run->end; ++x)
                ASSERT_EQ(ref.label[static_cast<std::size_t>(run->row - ref.region.top) * w +
                                    (x - ref.region.left)],
                          id)
                    << "a run crosses into another component at " << x << "," << run->row;
            pixels += run->end - run->start;
            box.left = std::min(box.left, static_cast<int>(run->start));
            box.right = std::max(box.right, static_cast<int>(run->end));
            box.top = std::min(box.top, static_cast<int>(run->row));
            box.bottom = std::max(box.bottom, run->row + 1);
            last_row = run->row;
            last_end = run->end;
            if (!run->next) {
                ASSERT_EQ(run, cc->last_run);
            }
        }
        ASSERT_EQ(pixels, ref.size[id]) << "component " << id << " is not whole";
        ASSERT_EQ(++matched[id], 1) << "component " << id << " found twice";
        EXPECT_EQ(cc->pixel_count, static_cast<unsigned short>(ref.size[id]));
        EXPECT_TRUE(box == ref.rect[id]);
        const Box& r = ref.rect[id];
        EXPECT_EQ(cc->rect.left, r.left * x_factor);
        EXPECT_EQ(cc->rect.right, r.right * x_factor);
        EXPECT_EQ(cc->rect.top, r.top * y_factor);
        EXPECT_EQ(cc->rect.bottom, r.bottom * y_factor);
        EXPECT_EQ(cc->width, cc->rect.right - cc->rect.left);
        EXPECT_EQ(cc->height, cc->rect.bottom - cc->rect.top);
        EXPECT_EQ(cc->row_region, nullptr);
        EXPECT_EQ(cc->column_region, nullptr);
    }
    EXPECT_EQ(count, ref.size.size());
}

ImagePtr RandomImage(std::mt19937& random, int width, int height, double density) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 300,
                                        300));
    std::bernoulli_distribution set(density);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (set(random)) QKImagePixelSet(image.get(), x, y, 1);
    return image;
}

struct Setting {
    bool black;
    bool diagonal;
};

const Setting kSettings[] = {{true, true}, {true, false}, {false, true}, {false, false}};

int Property(const Setting& s) {
    return (s.black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | (s.diagonal ? 0 : QK_GETCC_FOUR_CONNECTED);
}

TEST(CCExtractReference, RandomImagesOfSeveralDensities) {
    std::mt19937 random(20240611);
    for (double density : {0.01, 0.05, 0.2, 0.4, 0.5, 0.6, 0.8, 0.97}) {
        for (int trial = 0; trial < 6; ++trial) {
            const int width = std::uniform_int_distribution<int>(1, 140)(random);
            const int height = std::uniform_int_distribution<int>(1, 90)(random);
            ImagePtr image = RandomImage(random, width, height, density);
            // The whole image, or a random region that may reach beyond it.
            Box region{0, 0, width, height};
            if (trial % 2) {
                region.left = std::uniform_int_distribution<int>(0, width - 1)(random);
                region.top = std::uniform_int_distribution<int>(0, height - 1)(random);
                region.right =
                    std::uniform_int_distribution<int>(region.left + 1, width + 20)(random);
                region.bottom =
                    std::uniform_int_distribution<int>(region.top + 1, height + 20)(random);
            }
            Box clamped{region.left, region.top, std::min(region.right, width),
                        std::min(region.bottom, height)};
            for (const Setting& setting : kSettings) {
                SCOPED_TRACE("density " + std::to_string(density) + ", " + std::to_string(width) +
                             " x " + std::to_string(height) + ", black " +
                             std::to_string(setting.black) + ", diagonal " +
                             std::to_string(setting.diagonal));
                _qk_rect rect;
                QKRectAssign(&rect, region.left, region.top, region.right, region.bottom);
                OptionPtr option(QKGetCCOptionCreate(image.get(), &rect, Property(setting), 1, 1));
                ListPtr list(QKCCLineGet(option.get()));
                Labelling ref = FloodFill(image.get(), clamped, setting.black, setting.diagonal);
                ExpectSameComponents(list.get(), ref);
                if (ref.size.empty()) {
                    EXPECT_EQ(list, nullptr);
                }
            }
        }
    }
}

TEST(CCExtractReference, SubsampledImagesMatchTheReferenceOnTheReducedImage) {
    std::mt19937 random(77);
    struct Factors {
        int x, y;
    };
    for (Factors f :
         {Factors{8, 8}, Factors{8, 1}, Factors{1, 3}, Factors{16, 5}, Factors{32, 32}}) {
        for (double density : {0.002, 0.01, 0.05}) {
            const int width = std::uniform_int_distribution<int>(f.x, 400)(random);
            const int height = std::uniform_int_distribution<int>(f.y, 300)(random);
            ImagePtr image = RandomImage(random, width, height, density);
            ImagePtr reduced(QKImageResize(image.get(), static_cast<unsigned short>(width / f.x),
                                           static_cast<unsigned short>(height / f.y), 0.0f, 0, 1));
            ASSERT_NE(reduced, nullptr);
            for (const Setting& setting : kSettings) {
                SCOPED_TRACE(std::to_string(f.x) + " x " + std::to_string(f.y) + ", density " +
                             std::to_string(density));
                OptionPtr option(
                    QKGetCCOptionCreate(image.get(), nullptr, Property(setting), f.x, f.y));
                ListPtr list(QKCCLineGet(option.get()));
                Box region{0, 0, width / f.x, height / f.y};
                Labelling ref = FloodFill(reduced.get(), region, setting.black, setting.diagonal);
                ExpectSameComponents(list.get(), ref, f.x, f.y);
            }
        }
    }
}

// A page of the corpus against the flood fill, and the component counts against the
// corpus table of an independent labeller.
void CheckCorpusPage(const CorpusPage& page, const std::vector<Setting>& settings) {
    PbmPage pbm;
    ASSERT_TRUE(LoadCorpusPage(page.file, pbm)) << page.file;
    ImagePtr image(ImageFromPbm(pbm));
    ASSERT_NE(image, nullptr);
    for (const Setting& setting : settings) {
        SCOPED_TRACE(page.file + ", black " + std::to_string(setting.black) + ", diagonal " +
                     std::to_string(setting.diagonal));
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, Property(setting), 1, 1));
        ListPtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        // The image is as wide as the page's whole bytes; the padding counts as clear.
        Labelling ref = FloodFill(image.get(), {0, 0, image->width, image->height}, setting.black,
                                  setting.diagonal);
        ExpectSameComponents(list.get(), ref);
        if (setting.black) {
            EXPECT_EQ(static_cast<long>(ref.size.size()), setting.diagonal ? page.cc8 : page.cc4);
            long black = 0;
            for (long s : ref.size)
                black += s;
            EXPECT_EQ(black, page.black_pixels);
        }
    }
}

TEST(CCExtractReference, CorpusPagesSetPixels) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        if (page.file.find("600dpi") != std::string::npos) continue;  // below, counts only
        CheckCorpusPage(page, {{true, true}, {true, false}});
    }
}

TEST(CCExtractReference, CorpusPageClearPixels) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        if (page.file == "scan-degraded-300dpi.pbm")
            CheckCorpusPage(page, {{false, true}, {false, false}});
    }
}

TEST(CCExtractReference, LargePageComponentCounts) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        if (page.file.find("600dpi") == std::string::npos) continue;
        PbmPage pbm;
        ASSERT_TRUE(LoadCorpusPage(page.file, pbm));
        ImagePtr image(ImageFromPbm(pbm));
        for (bool diagonal : {true, false}) {
            OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr,
                                                 QK_GETCC_BLACK | (diagonal ? 0 : 0x10), 1, 1));
            ListPtr list(QKCCLineGet(option.get()));
            long count = 0, pixels = 0;
            for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
                ++count;
                for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
                    pixels += run->end - run->start;
            }
            EXPECT_EQ(count, diagonal ? page.cc8 : page.cc4) << page.file;
            EXPECT_EQ(pixels, page.black_pixels) << page.file;
        }
    }
}

}  // namespace

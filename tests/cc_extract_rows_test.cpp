// The extractor reads each row's runs itself, a word at a time, and links them at
// once: its runs must be those of the run encoder for every segment of a row (every
// bit offset of both edges, both colours), reading no byte outside the segment; the
// components must be those of the row-by-row procedure for regions at every bit
// offset; and running out of memory while the runs are linked must give null and
// leave nothing behind.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cc/extract_internal.h"
#include "cc_extract_reference.h"
#include "handles.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

// Noise, and strokes: horizontal bars of random lengths and vertical bars, so that
// long runs cross the word boundaries of the rows and components span many rows.
ImagePtr MixedImage(std::mt19937& random, int width, int height) {
    ImagePtr image = RandomBinaryImage(random, width, height, 0.04);
    std::uniform_int_distribution<int> any_x(0, width - 1), any_y(0, height - 1);
    std::uniform_int_distribution<int> length(1, 150);
    for (int n = 0; n < 30; ++n) {
        const int x = any_x(random), y = any_y(random), l = length(random);
        for (int k = 0; k < l; ++k) {
            if (n % 2)
                QKImagePixelSet(image.get(), x + k, y, 1);
            else
                QKImagePixelSet(image.get(), x, y + k / 4, 1);
        }
    }
    return image;
}

std::string RunsText(const unsigned short* pairs, unsigned count) {
    std::string text;
    for (unsigned k = 0; k < count; ++k)
        text += " " + std::to_string(pairs[2 * k]) + "-" + std::to_string(pairs[2 * k + 1]);
    return text;
}

std::string LineText(const _qk_run_line& line) {
    std::string text;
    for (unsigned k = 0; k < line.run_count; ++k)
        text += " " + std::to_string(line.runs[k].start) + "-" + std::to_string(line.runs[k].end);
    return text;
}

// Right edges worth trying for a segment starting at `left`: next to it, on both
// sides of the word boundaries of the row, and the end of the row.
std::vector<int> RightEdges(int left, int width) {
    std::vector<int> rights;
    const int word_start = left & ~7;
    for (int r : {left, left + 1, left + 2, left + 7, left + 9})
        rights.push_back(r);
    for (int w = 1; w <= 4; ++w)
        for (int d : {-1, 0, 1})
            rights.push_back(word_start + 64 * w + d);
    rights.push_back(width - 1);
    rights.push_back(width);
    std::vector<int> kept;
    for (int r : rights)
        if (r >= left && r <= width) kept.push_back(r);
    return kept;
}

TEST(CCExtractRows, RunsAreThoseOfTheRunEncoderForEverySegment) {
    std::mt19937 random(8128);
    const int width = 300, height = 6;
    for (double density : {0.0, 0.03, 0.5, 0.97, 1.0}) {
        ImagePtr image = RandomBinaryImage(random, width, height, density);
        std::vector<unsigned short> out(kBoundarySlack + width + 1);
        for (int left = 0; left <= 72; ++left)
            for (int right : RightEdges(left, width))
                for (unsigned char color : {1, 0}) {
                    _qk_rect rect;
                    QKRectAssign(&rect, left, 0, right, height);
                    RegionPtr region(QKRunRegionGet(image.get(), &rect, color, 0));
                    ASSERT_NE(region, nullptr);
                    std::size_t total = 0;
                    for (int y = 0; y < height; ++y) {
                        unsigned short* end = out.data() + kBoundarySlack + (right - left + 1);
                        const unsigned short* first = extract_row_runs(
                            image->line_table[y], static_cast<unsigned short>(left),
                            static_cast<unsigned short>(right), color != 0, end);
                        ASSERT_EQ(RunsText(first, static_cast<unsigned>(end - first) / 2),
                                  LineText(region->lines[y]))
                            << "density " << density << ", row " << y << ", [" << left << ", "
                            << right << "), colour " << int(color);
                        total += region->lines[y].run_count;
                    }
                    EXPECT_EQ(extract_region_run_count(image.get(), rect, color != 0), total)
                        << "density " << density << ", [" << left << ", " << right << "), colour "
                        << int(color);
                }
    }
}

TEST(CCExtractRows, LongRowsWithBlankStretchesAndTheRegionRunCount) {
    // Rows many words long, blank but for pixels next to the word boundaries and
    // stretches of whole blank words of every length between them, in both colours
    // (the inverted rows are blank for the clear pixels); the runs must be those of
    // the run encoder, and the region's run count their number.
    const int width = 1500, height = 24;
    ImagePtr image(QKImageGenerateEmpty(width, height, QK_PIXEL_BINARY, 300, 300));
    for (int y = 0; y < height; ++y) {
        // Row y: a pixel group every (y % 8 + 1) words, at bit offsets that move with
        // the row, so that groups end on a word's last pixel and start on its first.
        const int stride = 64 * (y % 8 + 1);
        for (int x = (y * 13) % 70; x < width; x += stride)
            for (int d : {0, 1, 63, 64})
                if (x + d < width && (y + d) % 3 != 0) QKImagePixelSet(image.get(), x + d, y, 1);
    }
    ImagePtr inverted(QKImageGenerateEmpty(width, height, QK_PIXEL_BINARY, 300, 300));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QKImagePixelSet(inverted.get(), x, y, !QKImagePixelGet(image.get(), x, y));
    std::vector<unsigned short> out(kBoundarySlack + width + 1);
    for (int left : {0, 1, 7, 8, 63, 64, 65, 130})
        for (int right : {width, width - 1, width - 64, 1024, 1023, 1025, 700})
            for (bool set_pixels : {true, false}) {
                _qk_image* page = set_pixels ? image.get() : inverted.get();
                _qk_rect rect;
                QKRectAssign(&rect, left, 0, right, height);
                RegionPtr region(QKRunRegionGet(page, &rect, set_pixels ? 1 : 0, 0));
                ASSERT_NE(region, nullptr);
                std::size_t total = 0;
                for (int y = 0; y < height; ++y) {
                    unsigned short* end = out.data() + kBoundarySlack + (right - left + 1);
                    const unsigned short* first =
                        extract_row_runs(page->line_table[y], static_cast<unsigned short>(left),
                                         static_cast<unsigned short>(right), set_pixels, end);
                    ASSERT_EQ(RunsText(first, static_cast<unsigned>(end - first) / 2),
                              LineText(region->lines[y]))
                        << "row " << y << ", [" << left << ", " << right << "), set pixels "
                        << set_pixels;
                    total += region->lines[y].run_count;
                }
                EXPECT_EQ(extract_region_run_count(page, rect, set_pixels), total)
                    << "[" << left << ", " << right << "), set pixels " << set_pixels;
            }
}

TEST(CCExtractRows, OnlyTheBytesOfTheSegmentAreRead) {
    // Each row lives in a block that ends with the byte of the segment's last pixel,
    // so that a read past it leaves the block (the sanitizer build catches it); the
    // runs are checked pixel by pixel.
    std::mt19937 random(31);
    for (int left = 0; left < 80; left += 3)
        for (int right : RightEdges(left, 400)) {
            const int bytes = (right + 7) / 8;
            std::unique_ptr<unsigned char[]> block(new unsigned char[bytes > 0 ? bytes : 1]);
            for (int b = 0; b < bytes; ++b)
                block[b] = static_cast<unsigned char>(random());
            const unsigned char* row = block.get();
            for (bool set_pixels : {true, false}) {
                std::string expected;
                for (int x = left; x < right;) {
                    auto colour = [&](int px) {
                        const bool bit = (row[px / 8] >> (7 - px % 8)) & 1;
                        return bit == set_pixels;
                    };
                    if (!colour(x)) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < right && colour(x))
                        ++x;
                    expected += " " + std::to_string(start) + "-" + std::to_string(x);
                }
                // Room for exactly right - left + 1 values and the slack below them, so
                // that a write past them leaves the block too.
                std::vector<unsigned short> out(kBoundarySlack + right - left + 1);
                unsigned short* end = out.data() + out.size();
                const unsigned short* first =
                    extract_row_runs(row, static_cast<unsigned short>(left),
                                     static_cast<unsigned short>(right), set_pixels, end);
                EXPECT_EQ(RunsText(first, static_cast<unsigned>(end - first) / 2), expected)
                    << "[" << left << ", " << right << "), set pixels " << set_pixels;
            }
        }
}

TEST(CCExtractRows, RegionsAtEveryBitOffsetGiveTheComponentsOfTheProcedure) {
    std::mt19937 random(1729);
    const int width = 330, height = 40;
    ImagePtr image = MixedImage(random, width, height);
    std::uniform_int_distribution<int> any_top(0, height / 3), any_bottom(height / 2, height + 3);
    for (int left = 0; left <= 70; ++left) {
        const int rights[] = {left + 64, (left & ~7) + 128, width, width + 7};
        for (int right : rights) {
            _qk_rect region;
            QKRectAssign(&region, left, any_top(random), right, any_bottom(random));
            for (int property : {QK_GETCC_BLACK, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED,
                                 QK_GETCC_WHITE, QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED}) {
                OptionPtr option(QKGetCCOptionCreate(image.get(), &region, property, 1, 1));
                CCLinePtr list(QKCCLineGet(option.get()));
                EXPECT_EQ(cc_extract_reference::DiffFromProcedure(
                              list.get(), cc_extract_reference::Extract(image.get(), region,
                                                                        property, 1, 1, 0)),
                          "")
                    << "region from " << left << " to " << right << ", property " << property;
            }
        }
    }
}

TEST(CCExtractRows, RunningOutOfMemoryWhileLinkingGivesNullAndLeavesNothing) {
    // Rows with more runs than first reserved for them and more components than at
    // first, so that both working arrays grow; empty rows between them close
    // everything, and the strokes of the second image fuse.
    ImagePtr dots(QKImageGenerateEmpty(301, 7, QK_PIXEL_BINARY, 300, 300));
    for (int y = 0; y < 7; y += 2)
        for (int x = 0; x < 301; x += 2)
            QKImagePixelSet(dots.get(), x, y, 1);
    std::mt19937 random(5);
    ImagePtr mixed = MixedImage(random, 200, 30);
    for (_qk_image* image : {dots.get(), mixed.get()})
        for (bool diagonal : {true, false}) {
            _qk_rect region;
            QKRectAssign(&region, 3, 0, image->width, image->height);
            ExpectNullAtEveryAllocationFailure(
                [&] { return link_image_rows(image, region, 1, diagonal); }, QKCCLineFree);
        }
}

TEST(CCExtractRows, NodesForAGuessFarFromTheRunCountGiveTheSameList) {
    // The extractor makes nodes for a guess of the run count read from a sample of the
    // rows of a tall region. Here the runs lie only on the rows of the sample (the
    // guess is several times too high) or only off them (the guess is far too low), in
    // stripes one or three rows thick: the list is that of the procedure, the spare
    // nodes are released, the missing ones made, and running out of memory anywhere
    // leaves nothing behind.
    const int width = 100, height = 120;
    std::mt19937 random(77);
    for (bool on_sample : {true, false})
        for (int thickness : {1, 3}) {
            ImagePtr image(QKImageGenerateEmpty(width, height, QK_PIXEL_BINARY, 300, 300));
            std::bernoulli_distribution on(0.4);
            for (int y = 0; y < height; ++y) {
                // Rows 0, 7, 14... are those the guess reads.
                const bool sampled = y % 7 < thickness;
                if (sampled != on_sample) continue;
                for (int x = 0; x < width; ++x)
                    if (on(random)) QKImagePixelSet(image.get(), x, y, 1);
            }
            _qk_rect region;
            QKRectAssign(&region, 0, 0, width, height);
            const std::size_t runs = extract_region_run_count(image.get(), region, true);
            const std::size_t guess = extract_region_run_estimate(image.get(), region, true);
            EXPECT_TRUE(on_sample ? guess > 2 * runs : guess < runs / 2)
                << "runs " << runs << ", guess " << guess;
            for (int property : {QK_GETCC_BLACK, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED}) {
                SCOPED_TRACE("on the sample " + std::to_string(on_sample) + ", thickness " +
                             std::to_string(thickness) + ", property " + std::to_string(property));
                OptionPtr option(QKGetCCOptionCreate(image.get(), &region, property, 1, 1));
                CCLinePtr list(QKCCLineGet(option.get()));
                EXPECT_EQ(cc_extract_reference::DiffFromProcedure(
                              list.get(), cc_extract_reference::Extract(image.get(), region,
                                                                        property, 1, 1, 0)),
                          "");
                ExpectNullAtEveryAllocationFailure(
                    [&] {
                        return link_image_rows(image.get(), region, 1,
                                               !(property & QK_GETCC_FOUR_CONNECTED));
                    },
                    QKCCLineFree);
            }
        }
}

// The components of `image` in `region` as text, every column less `shift`.
std::string ShiftedComponents(_qk_image* image, const _qk_rect& region, int property, int shift) {
    OptionPtr option(QKGetCCOptionCreate(image, const_cast<_qk_rect*>(&region), property, 1, 1));
    CCLinePtr list(QKCCLineGet(option.get()));
    std::string text;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
        text += " [" + std::to_string(cc->rect.left - shift) + "," + std::to_string(cc->rect.top) +
                "," + std::to_string(cc->rect.right - shift) + "," +
                std::to_string(cc->rect.bottom) + " " + std::to_string(cc->pixel_count);
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            text += " " + std::to_string(run->row) + ":" + std::to_string(run->start - shift) +
                    "-" + std::to_string(run->end - shift);
        text += "]";
    }
    return text;
}

TEST(CCExtractRows, RunsAtTheLastColumnOfTheWidestImage) {
    // Runs that end at column 65535, the largest edge there is, with runs above that
    // meet them only at that edge: the same components as the same pixels near the
    // left edge of a narrow image give, moved over.
    const int wide = 65535, narrow = 40, shift = wide - narrow;
    const char* rows[] = {
        "...............................##....##.",  // ends one before the edge
        ".......................................#",  // meets the row above at a corner
        "..................................######", "......................................#.",
        "#......................................#",
    };
    ImagePtr left_image(QKImageGenerateEmpty(narrow, 5, QK_PIXEL_BINARY, 300, 300));
    ImagePtr right_image(QKImageGenerateEmpty(wide, 5, QK_PIXEL_BINARY, 300, 300));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < narrow; ++x)
            if (rows[y][x] == '#') {
                QKImagePixelSet(left_image.get(), x, y, 1);
                QKImagePixelSet(right_image.get(), x + shift, y, 1);
            }
    _qk_rect near_left, near_right;
    QKRectAssign(&near_left, 0, 0, narrow, 5);
    QKRectAssign(&near_right, shift, 0, wide, 5);
    for (int property : {QK_GETCC_BLACK, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED, QK_GETCC_WHITE,
                         QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED}) {
        const std::string expected = ShiftedComponents(left_image.get(), near_left, property, 0);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ShiftedComponents(right_image.get(), near_right, property, shift), expected)
            << "property " << property;
    }
}

TEST(CCExtractRows, RectanglesTheRunEncoderRefusesGiveNull) {
    ImagePtr image(QKImageGenerateEmpty(40, 20, QK_PIXEL_BINARY, 300, 300));
    QKImagePixelSet(image.get(), 5, 5, 1);
    struct Case {
        int left, top, right, bottom;
    };
    const Case cases[] = {{0, 0, 41, 20}, {0, 0, 40, 21}, {10, 0, 5, 20}, {0, 12, 40, 8}};
    for (const Case& c : cases) {
        _qk_rect rect;
        QKRectAssign(&rect, c.left, c.top, c.right, c.bottom);
        RegionPtr region(QKRunRegionGet(image.get(), &rect, 1, 0));
        EXPECT_EQ(region, nullptr);
        CCLinePtr list(link_image_rows(image.get(), rect, 1, true));
        EXPECT_EQ(list, nullptr) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

}  // namespace

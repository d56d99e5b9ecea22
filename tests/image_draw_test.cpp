// Drawing into binary images: stripes, lines, rectangles, frames, byte blocks,
// components, rectangle read-out and column cuts.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/picture.h"
#include "image_reference.h"
#include "qktoolbox.h"

namespace {

using namespace image_reference;

tagRECT Rect32(int left, int top, int right, int bottom) {
    return tagRECT{left, top, right, bottom};
}

// Random bytes everywhere, padding bits included.
ImagePtr RandomImage(int width, int height, std::mt19937& rng) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 0,
                                        0));
    // The distribution works on int because the standard does not define uniform_int_distribution
    // for character types; the cast below narrows the result.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < image->height * image->line_bytes; ++i)
        image->buffer[i] = static_cast<unsigned char>(byte(rng));
    return image;
}

ImagePtr CopyOf(const _qk_image* image) {
    // The copy gets its line_bytes anew from the width, so take it before QKImageLeftRightCut: a
    // cut image keeps its old, longer lines, and its bytes could then exceed the new buffer.
    ImagePtr copy(QKImageGenerateEmpty(image->width, image->height, image->pixel_type, 0, 0));
    std::vector<unsigned char> bytes = Bytes(image);
    std::copy(bytes.begin(), bytes.end(), copy->buffer);
    return copy;
}

// ---------------------------------------------------------------------------
// Stripes and lines

TEST(ImageStripe, FixedCases) {
    // Column 0 is the highest bit of byte 0. Start 6 with length 12 covers columns 6 to 17: the
    // two low bits of byte 0 (0x03), all of byte 1 and the two high bits of byte 2 (0xC0).
    // Clearing the same columns in a line of 0xFF gives the complement, 0xFC, 0x00, 0x3F.
    struct Case {
        int start, length;
        unsigned char value, background;
        std::vector<unsigned char> expected;
    } cases[] = {
        {3, 2, 1, 0x00, {0x18, 0x00, 0x00}},  {6, 12, 1, 0x00, {0x03, 0xFF, 0xC0}},
        {6, 12, 0, 0xFF, {0xFC, 0x00, 0x3F}}, {0, 8, 1, 0x00, {0xFF, 0x00, 0x00}},
        {9, 7, 1, 0x00, {0x00, 0x7F, 0x00}},  // ends on a byte boundary
        {2, 3, 7, 0x00, {0x38, 0x00, 0x00}},  // any value other than 0 sets
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> line(3, c.background);
        ImageStripeSet(line.data(), c.start, c.length, c.value);
        EXPECT_EQ(line, c.expected) << c.start << " " << c.length;
    }
}

TEST(ImageStripe, MatchesThePerPixelRuleAtEveryOffset) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> byte(0, 255);
    // The longest stripe starts at 23 and ends before column 83, inside the 96 columns of the
    // 12-byte line, so a byte written too far shows up in the comparison instead of leaving the
    // vector.
    for (int start = 0; start < 24; ++start) {
        for (int length = 1; length <= 60; ++length) {
            for (unsigned char value : {0, 1}) {
                std::vector<unsigned char> line(12);
                for (unsigned char& b : line)
                    b = static_cast<unsigned char>(byte(rng));
                std::vector<unsigned char> expected = line;
                for (int x = start; x < start + length; ++x)
                    PutBit(expected.data(), x, value != 0);
                ImageStripeSet(line.data(), start, length, value);
                ASSERT_EQ(line, expected) << start << " " << length << " " << int(value);
            }
        }
    }
}

TEST(ImageStripe, InvalidArgumentsDoNothing) {
    std::vector<unsigned char> line(2, 0x5A);
    ImageStripeSet(line.data(), -1, 4, 1);
    ImageStripeSet(line.data(), 2, 0, 1);
    ImageStripeSet(line.data(), 2, -3, 0);
    ImageStripeSet(nullptr, 0, 4, 1);
    EXPECT_EQ(line, (std::vector<unsigned char>{0x5A, 0x5A}));
}

TEST(ImageLine, MatchesTheLineRule) {
    // 20 x 10 image. Horizontal, vertical and slanted lines, in and out of range.
    struct Case {
        // The end point is left out: (0, 9) to (20, 9) fills the last row of the 20-pixel image
        // exactly, while x1 = 21 reaches one column too far. Likewise (19, 0) to (19, 10) is the
        // full last column, and x0 = 20 lies outside.
        int x0, y0, x1, y1;
    } cases[] = {
        {2, 5, 10, 5},   {4, 1, 4, 3}, {0, 0, 5, 5},   {0, 0, 21, 0},  {0, 9, 20, 9},
        {19, 0, 19, 10}, {3, 3, 3, 3}, {20, 0, 20, 1}, {-1, 0, 5, 0},  {5, -1, 5, 3},
        {5, 2, 4, 2},    {5, 4, 5, 2}, {0, 0, 0, 11},  {7, 10, 9, 10}, {0, 4, 20, 4},
    };
    std::mt19937 rng(2);
    for (const Case& c : cases) {
        // Value 2 is not a repeat of 1: in the fixed frame case further down it sets the
        // horizontal sides but clears the vertical ones.
        for (unsigned char value : {0, 1, 2}) {
            ImagePtr actual = RandomImage(20, 10, rng);
            ImagePtr expected = CopyOf(actual.get());
            QKImageLineSet(actual.get(), c.x0, c.y0, c.x1, c.y1, value);
            ReferenceLine(expected.get(), c.x0, c.y0, c.x1, c.y1, value);
            EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()))
                << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " value " << int(value);
        }
    }
    QKImageLineSet(nullptr, 0, 0, 1, 0, 1);
}

TEST(ImageLine, SpecificPixels) {
    ImagePtr image(QKImageGenerateEmpty(16, 8, QK_PIXEL_BINARY, 0, 0));
    // Columns 2 to 9 are set, since x1 = 10 is excluded: six pixels in byte 0 (0x3F) and two in
    // byte 1 (0xC0).
    QKImageLineSet(image.get(), 2, 5, 10, 5, 1);
    EXPECT_EQ(image->line_table[5][0], 0x3F);
    EXPECT_EQ(image->line_table[5][1], 0xC0);
    QKImageLineSet(image.get(), 4, 1, 4, 3, 1);
    EXPECT_EQ(QKImagePixelGet(image.get(), 4, 1), 1);
    EXPECT_EQ(QKImagePixelGet(image.get(), 4, 2), 1);
    EXPECT_EQ(QKImagePixelGet(image.get(), 4, 3), 0);
    // A horizontal line one past the edge is dropped whole.
    QKImageLineSet(image.get(), 0, 0, 17, 0, 1);
    EXPECT_EQ(image->line_table[0][0], 0);
}

// ---------------------------------------------------------------------------
// Filled rectangles and frames

TEST(ImageRect, FillMatchesOneLinePerRow) {
    struct Case {
        // The right and bottom edges are excluded, so 30 and 9 are the largest that fit this
        // image. Other cases reach one column past (31), leave through the top or bottom (-3, 40),
        // are empty (12 to 12) or are reversed (7 to 3).
        int left, top, right, bottom;
    } cases[] = {
        {0, 0, 8, 2},   {3, 1, 27, 7}, {0, 0, 30, 9},      {5, -3, 11, 4}, {5, 6, 11, 40},
        {-1, 0, 10, 5}, {0, 0, 31, 5}, {30, 0, 30, 5},     {29, 2, 30, 3}, {12, 5, 12, 9},
        {7, 6, 3, 8},   {4, 7, 9, 2},  {0, -100, 30, 100},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        for (unsigned char value : {0, 1, 9}) {
            ImagePtr actual = RandomImage(30, 9, rng);
            ImagePtr expected = CopyOf(actual.get());
            QKImageRectSet(actual.get(), Rect32(c.left, c.top, c.right, c.bottom), value);
            ReferenceFill(expected.get(), c.left, c.top, c.right, c.bottom, value);
            EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()))
                << "tagRECT " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
            // An edge of -1 stored in 16 unsigned bits would turn into 65535 and describe another
            // rectangle, so such cases test only the tagRECT form.
            if (c.left < 0 || c.top < 0 || c.right < 0 || c.bottom < 0) continue;
            ImagePtr actual16 = RandomImage(30, 9, rng);
            ImagePtr expected16 = CopyOf(actual16.get());
            QKImageRectSet(actual16.get(), Rect(c.left, c.top, c.right, c.bottom), value);
            ReferenceFill(expected16.get(), c.left, c.top, c.right, c.bottom, value);
            EXPECT_EQ(Bytes(actual16.get()), Bytes(expected16.get()))
                << "_qk_rect " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        }
    }
}

TEST(ImageRect, WholeBytes) {
    ImagePtr image(QKImageGenerateEmpty(16, 3, QK_PIXEL_BINARY, 0, 0));
    QKImageRectSet(image.get(), Rect(0, 0, 8, 2), 1);
    EXPECT_EQ(Bytes(image.get()), (std::vector<unsigned char>{0xFF, 0, 0xFF, 0, 0, 0}));
    QKImageRectSet(nullptr, Rect(0, 0, 8, 2), 1);
}

TEST(ImageFrame, SurroundsTheCentre) {
    ImagePtr image(QKImageGenerateEmpty(5, 5, QK_PIXEL_BINARY, 0, 0));
    // Unlike a fill, a frame includes its right and bottom edges: corners (1, 1) and (3, 3) give a
    // ring of eight pixels round (2, 2).
    QKImageRectBoundSet(image.get(), 1, 1, 3, 3, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool ring = x >= 1 && x <= 3 && y >= 1 && y <= 3 && !(x == 2 && y == 2);
            EXPECT_EQ(QKImagePixelGet(image.get(), x, y), ring ? 1 : 0) << x << "," << y;
        }
}

TEST(ImageFrame, AllFormsMatchTheFourLines) {
    struct Case {
        // As the edges are included, (0, 0, 19, 9) is the outermost frame that fits 20 x 10. (4,
        // 2, 20, 5) puts its right side outside, (6, 3, 6, 7) is one column wide and (9, 4, 2, 6)
        // is reversed. INT_MAX checks that including the last pixel does not overflow, as right +
        // 1 has no int value there.
        int left, top, right, bottom;
    } cases[] = {
        {1, 1, 3, 3},  {0, 0, 20, 10}, {0, 0, 19, 9}, {4, 2, 19, 5},
        {4, 2, 20, 5}, {4, 2, 12, 10}, {6, 3, 6, 7},  {2, 4, 9, 4},
        {9, 4, 2, 6},  {3, 8, 15, 2},  {-1, 2, 8, 6}, {0, 0, INT_MAX, INT_MAX},
    };
    std::mt19937 rng(4);
    for (const Case& c : cases) {
        for (unsigned char value : {0, 1, 2}) {
            ImagePtr expected(QKImageGenerateEmpty(20, 10, QK_PIXEL_BINARY, 0, 0));
            ImagePtr background = RandomImage(20, 10, rng);
            std::vector<unsigned char> start = Bytes(background.get());
            std::copy(start.begin(), start.end(), expected->buffer);
            ReferenceFrame(expected.get(), c.left, c.top, c.right, c.bottom, value);
            std::vector<ImagePtr> drawn;
            for (int form = 0; form < 4; ++form)
                drawn.push_back(CopyOf(background.get()));
            QKImageRectBoundSet(drawn[0].get(), Rect32(c.left, c.top, c.right, c.bottom), value);
            QKImageRectBoundSet(drawn[1].get(), c.left, c.top, c.right, c.bottom, value);
            // The last two forms take a 16-bit rectangle, so they run only when the edges fit.
            // rect16 is built in any case but stays unused otherwise, and the comparison loop then
            // stops after the first two forms.
            const bool fits16 = c.left >= 0 && c.top >= 0 && c.right < 65536 && c.bottom < 65536;
            _qk_rect rect16 = Rect(c.left, c.top, c.right, c.bottom);
            if (fits16) {
                QKImageRectBoundSet(drawn[2].get(), rect16, value);
                QKImageRectBoundSet(drawn[3].get(), &rect16, value);
            }
            for (int form = 0; form < (fits16 ? 4 : 2); ++form)
                EXPECT_EQ(Bytes(drawn[form].get()), Bytes(expected.get()))
                    << "form " << form << " rect " << c.left << "," << c.top << "," << c.right
                    << "," << c.bottom << " value " << int(value);
        }
    }
}

TEST(ImageFrame, BorderOfTheImage) {
    ImagePtr image(QKImageGenerateEmpty(6, 4, QK_PIXEL_BINARY, 0, 0));
    // Even the top and left sides vanish here: with its end pixel included the top would run to
    // column 6 of a six-column image, and a line that does not fit is dropped whole, not
    // shortened.
    QKImageRectBoundSet(image.get(), Rect(0, 0, 6, 4), 1);  // every side one past the edge
    EXPECT_EQ(Bytes(image.get()), std::vector<unsigned char>(4, 0));
    QKImageRectBoundSet(image.get(), Rect(0, 0, 5, 3), 1);
    EXPECT_EQ(Bytes(image.get()), (std::vector<unsigned char>{0xFC, 0x84, 0x84, 0xFC}));
    // Value 2: horizontal sides set, vertical sides cleared.
    QKImageRectBoundSet(image.get(), Rect(0, 0, 5, 3), 2);
    EXPECT_EQ(Bytes(image.get()), (std::vector<unsigned char>{0x78, 0x00, 0x00, 0x78}));
    QKImageRectBoundSet(image.get(), static_cast<_qk_rect*>(nullptr), 1);
}

// ---------------------------------------------------------------------------
// Byte blocks

TEST(ImageBlock, ModesCombineEachByte) {
    const unsigned char data[2][2] = {{0x0F, 0xF0}, {0x33, 0x55}};
    // For the first byte, data 0x0F over image 0xAA gives 0xA5 by XOR, 0x0A by AND and 0xAF by OR,
    // while INVERT ignores the data and gives 0x55. Modes 5 and 7 must leave the image as it was.
    const unsigned char image_bytes[2][2] = {{0xAA, 0xAA}, {0xFF, 0x00}};
    struct Case {
        unsigned short mode;
        unsigned char expected[2][2];
    } cases[] = {
        {QK_BLOCK_COPY, {{0x0F, 0xF0}, {0x33, 0x55}}},
        {QK_BLOCK_XOR, {{0xA5, 0x5A}, {0xCC, 0x55}}},
        {QK_BLOCK_AND, {{0x0A, 0xA0}, {0x33, 0x00}}},
        {QK_BLOCK_OR, {{0xAF, 0xFA}, {0xFF, 0x55}}},
        {QK_BLOCK_INVERT, {{0x55, 0x55}, {0x00, 0xFF}}},
        {5, {{0xAA, 0xAA}, {0xFF, 0x00}}},
        {7, {{0xAA, 0xAA}, {0xFF, 0x00}}},
    };
    for (const Case& c : cases) {
        // A 32-pixel image of 4 lines; the block lands on bytes 1 and 2 of lines 1 and 2.
        ImagePtr image(QKImageGenerateEmpty(32, 4, QK_PIXEL_BINARY, 0, 0));
        QKImageSet(image.get(), 0x11);
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < 2; ++b)
                image->line_table[1 + r][1 + b] = image_bytes[r][b];
        // Position and width count bytes, not pixels: byte 1 is column 8. The data rows are
        // packed, two bytes each, so the array can be handed over as one pointer.
        QKImageRectSet(image.get(), 1, 1, const_cast<unsigned char*>(&data[0][0]), 2, 2, c.mode);
        std::vector<unsigned char> expected(16, 0x11);
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < 2; ++b)
                expected[(1 + r) * 4 + 1 + b] = c.expected[r][b];
        EXPECT_EQ(Bytes(image.get()), expected) << "mode " << c.mode;
    }
}

TEST(ImageBlock, InvertNeedsNoData) {
    ImagePtr image(QKImageGenerateEmpty(16, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageRectSet(image.get(), 0, 0, nullptr, 2, 2, QK_BLOCK_INVERT);
    EXPECT_EQ(Bytes(image.get()), std::vector<unsigned char>(4, 0xFF));
}

TEST(ImageBlock, BlocksThatDoNotFitDoNothing) {
    unsigned char data[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        // A line is 4 bytes long here. The two cases with 65535 test the fit check itself: 65535 +
        // 2 is 65537, which wraps to 1 in 16 bits and would then pass as inside the image.
        unsigned short byte_x, y, byte_width, rows, mode;
        bool null_data;
    } cases[] = {
        {2, 0, 3, 1, QK_BLOCK_COPY, false},    // byte_x + byte_width = line_bytes + 1
        {0, 2, 1, 2, QK_BLOCK_COPY, false},    // y + rows past the last line
        {0, 0, 1, 0, QK_BLOCK_INVERT, false},  // no rows
        {0, 0, 2, 1, QK_BLOCK_OR, true},       // no data for a mode that reads it
        {65535, 0, 2, 1, QK_BLOCK_INVERT, false}, {0, 65535, 1, 2, QK_BLOCK_INVERT, false},
    };
    for (const Case& c : cases) {
        ImagePtr image(QKImageGenerateEmpty(32, 3, QK_PIXEL_BINARY, 0, 0));
        QKImageRectSet(image.get(), c.byte_x, c.y, c.null_data ? nullptr : data, c.byte_width,
                       c.rows, c.mode);
        EXPECT_EQ(Bytes(image.get()), std::vector<unsigned char>(12, 0))
            << c.byte_x << " " << c.y << " " << c.byte_width << " " << c.rows;
    }
    QKImageRectSet(nullptr, 0, 0, data, 1, 1, QK_BLOCK_COPY);
}

TEST(ImageBlock, GreyBytesArePixels) {
    ImagePtr image(QKImageGenerateEmpty(5, 2, QK_PIXEL_GREY, 0, 0));
    unsigned char data[3] = {10, 20, 30};
    QKImageRectSet(image.get(), 2, 1, data, 3, 1, QK_BLOCK_COPY);
    EXPECT_EQ(Bytes(image.get()), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 10, 20, 30}));
}

// ---------------------------------------------------------------------------
// Components

// A component built by hand from runs (start, end, row), chained in the given order.
struct TestComponent {
    // cc.first_run, cc.last_run and the next links point into this vector. A copy of the struct
    // would still point at the runs of the first one, so hand it around by reference, and do not
    // add runs after construction.
    std::vector<_qk_cc_run> runs;
    _qk_cc cc{};

    explicit TestComponent(std::vector<_qk_cc_run> given) : runs(std::move(given)) {
        // Merging starts from the rectangle QKRectInit sets up. Each run joins as a box one row
        // high, from row to row + 1, so the result is a bounding box whose right and bottom edges
        // are excluded.
        QKRectInit(&cc.rect);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i].next = i + 1 < runs.size() ? &runs[i + 1] : nullptr;
            _qk_rect r = Rect(runs[i].start, runs[i].row, runs[i].end, runs[i].row + 1);
            QKRectMerge(&cc.rect, &r);
            cc.pixel_count =
                static_cast<unsigned short>(cc.pixel_count + runs[i].end - runs[i].start);
        }
        cc.width = static_cast<unsigned short>(cc.rect.right - cc.rect.left);
        cc.height = static_cast<unsigned short>(cc.rect.bottom - cc.rect.top);
        // front and back are undefined on an empty vector, hence the null ends for a component
        // without runs.
        cc.first_run = runs.empty() ? nullptr : &runs.front();
        cc.last_run = runs.empty() ? nullptr : &runs.back();
    }
};

// A ring-like shape with two runs on some rows, at (13, 4) to (30, 9).
std::vector<_qk_cc_run> RingRuns() {
    // Each entry is start, end (excluded), row and next; the constructor of TestComponent
    // overwrites the nullptr. The lengths 17, 3, 5, 2, 5, 12 and 2 add up to 46 pixels.
    return {{13, 30, 4, nullptr}, {13, 16, 5, nullptr}, {25, 30, 5, nullptr}, {14, 16, 6, nullptr},
            {24, 29, 6, nullptr}, {15, 27, 7, nullptr}, {20, 22, 8, nullptr}};
}

std::vector<std::pair<int, int>> SetPixels(const _qk_image* image) {
    // The scan goes row by row and left to right. RunPixels and the lists written by hand have to
    // follow that order, since vectors compare element by element.
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (QKImagePixelGet(const_cast<_qk_image*>(image), x, y)) pixels.push_back({x, y});
    return pixels;
}

std::vector<std::pair<int, int>> RunPixels(const std::vector<_qk_cc_run>& runs, int dx, int dy) {
    std::vector<std::pair<int, int>> pixels;
    for (const _qk_cc_run& run : runs)
        for (int x = run.start; x < run.end; ++x)
            pixels.push_back({x - dx, run.row - dy});
    std::sort(pixels.begin(), pixels.end(), [](auto a, auto b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return pixels;
}

TEST(ImageComponent, DrawsItsOwnPixelsAndErasesThem) {
    TestComponent ring(RingRuns());
    // Into an image of the component's own size.
    ImagePtr own(QKImageGenerateEmpty(ring.cc.width, ring.cc.height, QK_PIXEL_BINARY, 0, 0));
    // The two offsets name the position that becomes pixel (0, 0) of the image: the run starting
    // at column 13 of row 4 is drawn from column 0 of row 0.
    QKImageCCSet(own.get(), &ring.cc, ring.cc.rect.left, ring.cc.rect.top);
    EXPECT_EQ(SetPixels(own.get()), RunPixels(ring.runs, 13, 4));
    QKImageCCClear(own.get(), &ring.cc, ring.cc.rect.left, ring.cc.rect.top);
    EXPECT_TRUE(SetPixels(own.get()).empty());
    // In place, and erased from a full image.
    ImagePtr page(QKImageGenerateEmpty(40, 12, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(page.get(), &ring.cc, 0, 0);
    EXPECT_EQ(SetPixels(page.get()), RunPixels(ring.runs, 0, 0));
    ImagePtr full(QKImageGenerateEmpty(40, 12, QK_PIXEL_BINARY, 0, 0));
    QKImageRectSet(full.get(), Rect(0, 0, 40, 12), 1);
    QKImageCCClear(full.get(), &ring.cc, 0, 0);
    EXPECT_EQ(SetPixels(full.get()).size(), 40u * 12u - ring.cc.pixel_count);
    for (auto pixel : RunPixels(ring.runs, 0, 0))
        EXPECT_EQ(QKImagePixelGet(full.get(), pixel.first, pixel.second), 0);
}

TEST(ImageComponent, RowRegionTakesPrecedenceOverTheChain) {
    TestComponent ring(RingRuns());
    // A row region over rows 4 to 8 holding a different shape: one run per row, and an
    // empty row 6.
    _qk_run runs[4] = {{13, 14}, {20, 30}, {15, 17}, {29, 30}};
    // Entry i stands for row rect.top + i, so lines[3] is row 7. The zero initialisation leaves
    // lines[2], row 6, with no runs and a null pointer.
    _qk_run_line lines[5] = {};
    lines[0].run_count = 1;
    lines[0].runs = &runs[0];
    lines[1].run_count = 1;
    lines[1].runs = &runs[1];
    lines[3].run_count = 2;
    lines[3].runs = &runs[2];
    lines[4].run_count = 0;
    _qk_run_region region{};
    region.rect = ring.cc.rect;
    region.line_count = 5;
    region.lines = lines;
    // Only the address is stored, so region, lines and runs have to outlive the draw call. The
    // chain stays in place, and its shape would put 17 pixels on the first row instead of one.
    ring.cc.row_region = &region;
    ImagePtr image(QKImageGenerateEmpty(40, 12, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(image.get(), &ring.cc, 10, 2);
    // The origin (10, 2) is subtracted: the run 20..30 of row 5 becomes columns 10 to 19 of row 3,
    // and the runs 15..17 and 29..30 of row 7 become columns 5, 6 and 19 of row 5.
    std::vector<std::pair<int, int>> expected = {{3, 2},  {10, 3}, {11, 3}, {12, 3}, {13, 3},
                                                 {14, 3}, {15, 3}, {16, 3}, {17, 3}, {18, 3},
                                                 {19, 3}, {5, 5},  {6, 5},  {19, 5}};
    EXPECT_EQ(SetPixels(image.get()), expected);
}

TEST(ImageComponent, PartsOutsideTheImageAreNotDrawn) {
    TestComponent ring(RingRuns());
    // Shifted so that rows 4 and 5 fall above the image, runs starting before column
    // 15 start left of it, and runs past column 15 + 12 reach past its right edge.
    ImagePtr image(QKImageGenerateEmpty(12, 3, QK_PIXEL_BINARY, 0, 0));
    // The two edges act differently. A run that starts left of the origin is dropped whole: 14..16
    // of row 6 covers column 15, which would be column 0, yet nothing is expected there. A run
    // that passes the right edge is cut: 24..29 becomes columns 9 to 11.
    QKImageCCSet(image.get(), &ring.cc, 15, 6);
    std::vector<std::pair<int, int>> expected;
    for (int x = 0; x < 12; ++x)  // run 15..27 of row 7 -> columns 0..11
        expected.push_back({x, 1});
    expected.push_back({5, 2});  // run 20..22 of row 8 -> columns 5, 6
    expected.push_back({6, 2});
    // Row 6 runs 14..16 start left of the image and 24..29 lies at 9..14, cut at 12.
    expected.insert(expected.begin(), {{9, 0}, {10, 0}, {11, 0}});
    EXPECT_EQ(SetPixels(image.get()), expected);
    // The padding bits after the last pixel stay clear.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(image->line_table[y][1] & 0x0F, 0);
    QKImageCCSet(nullptr, &ring.cc, 0, 0);
    QKImageCCSet(image.get(), nullptr, 0, 0);
}

TEST(ImageComponent, ShallowComponentDrawsNothing) {
    TestComponent empty({});
    ImagePtr image(QKImageGenerateEmpty(8, 8, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(image.get(), &empty.cc, 0, 0);
    EXPECT_TRUE(SetPixels(image.get()).empty());
}

// ---------------------------------------------------------------------------
// Rectangle read-out

TEST(ImageRectGet, AlignsAndMasks) {
    ImagePtr image(QKImageGenerateEmpty(24, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(image.get(), 0xFF);
    _qk_rect rect = Rect(3, 0, 13, 1);
    unsigned char out[2] = {0x11, 0x11};
    // The rectangle is both input and output: columns 3 to 12 are asked for, and the edges move
    // out to 0 and 16 so that the result is whole bytes. The added columns read as 0, giving 0x1F
    // for columns 3 to 7 and 0xF8 for columns 8 to 12.
    QKImageRectGet(image.get(), &rect, out);
    _qk_rect aligned = Rect(0, 0, 16, 1);
    EXPECT_TRUE(QKRectEqu(&rect, &aligned));
    EXPECT_EQ(out[0], 0x1F);
    EXPECT_EQ(out[1], 0xF8);
}

TEST(ImageRectGet, MatchesThePerPixelRule) {
    std::mt19937 rng(6);
    ImagePtr image = RandomImage(45, 6, rng);
    for (int left = 0; left <= 45; ++left) {
        for (int right : {left, left + 1, left + 7, left + 8, left + 9, left + 20, 45}) {
            if (right > 45 || right < left) continue;
            for (int top : {0, 2}) {
                _qk_rect rect = Rect(left, top, right, 6);
                // Left rounds down and right rounds up to a multiple of 8: 3 and 23 become 0 and
                // 24, so n is 3 bytes a row. An empty rectangle at left 3 still becomes 0 to 8 and
                // yields one zero byte a row, while at left 8 it yields none.
                const int aligned_left = left & ~7;
                const int aligned_right = (right + 7) & ~7;
                const int n = (aligned_right - aligned_left) / 8;
                // The extra byte is a guard, and the 0xEE fill makes a byte that was skipped
                // differ from one written as 0.
                std::vector<unsigned char> out(static_cast<std::size_t>(n * (6 - top) + 1), 0xEE);
                QKImageRectGet(image.get(), &rect, out.data());
                ASSERT_EQ(rect.left, aligned_left);
                ASSERT_EQ(rect.right, aligned_right);
                ASSERT_EQ(rect.top, top);
                ASSERT_EQ(rect.bottom, 6);
                std::vector<unsigned char> expected(out.size(), 0);
                expected.back() = 0xEE;  // nothing written past the rows
                for (int r = top; r < 6; ++r)
                    for (int c = aligned_left; c < aligned_right; ++c)
                        if (c >= left && c < right && Bit(image->line_table[r], c))
                            PutBit(&expected[static_cast<std::size_t>((r - top) * n)],
                                   c - aligned_left, true);
                ASSERT_EQ(out, expected) << left << " " << right << " " << top;
            }
        }
    }
}

TEST(ImageRectGet, OutOfRangeDoesNothing) {
    ImagePtr image(QKImageGenerateEmpty(20, 4, QK_PIXEL_BINARY, 0, 0));
    unsigned char out[8] = {};
    for (_qk_rect rect : {Rect(0, 0, 21, 4), Rect(0, 0, 8, 5)}) {
        const _qk_rect before = rect;
        QKImageRectGet(image.get(), &rect, out);
        EXPECT_TRUE(QKRectEqu(&rect, const_cast<_qk_rect*>(&before)));
    }
    _qk_rect rect = Rect(0, 0, 8, 1);
    QKImageRectGet(nullptr, &rect, out);
    QKImageRectGet(image.get(), nullptr, out);
    QKImageRectGet(image.get(), &rect, nullptr);
    EXPECT_EQ(rect.right, 8);
}

TEST(ImageRectGet, RightEdgeOfTheWidestImage) {
    // The aligned right edge 65536 wraps to 0 in the rectangle, as QKRectAssign does,
    // while the byte at the edge is still copied.
    ImagePtr image(QKImageGenerateEmpty(65535, 1, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(image.get(), 0xFF);
    // 65530 rounds down to 65528 and 65535 up to 65536. The one byte between them holds columns
    // 65528 to 65535, of which 65530 to 65534 are wanted: 0011 1110, or 0x3E. The second byte of
    // out is a guard.
    _qk_rect rect = Rect(65530, 0, 65535, 1);
    unsigned char out[2] = {0, 0xEE};
    QKImageRectGet(image.get(), &rect, out);
    EXPECT_EQ(rect.left, 65528);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(out[0], 0x3E);
    EXPECT_EQ(out[1], 0xEE);
}

// ---------------------------------------------------------------------------
// Column cuts

TEST(ImageCut, SpecificCase) {
    ImagePtr image(QKImageGenerateEmpty(16, 1, QK_PIXEL_BINARY, 0, 0));
    image->line_table[0][0] = 0b10110111;
    image->line_table[0][1] = 0b01011101;
    // 16 columns less 3 and 2 leaves 11. The kept bits move 3 places left, so the new first byte
    // joins the last five bits of old byte 0 to the first three of old byte 1.
    QKImageLeftRightCut(image.get(), 3, 2);
    EXPECT_EQ(image->width, 11);
    EXPECT_EQ(image->line_bytes, 2);
    // Old columns 3 to 13: 10111 010111 -> 1011 1010 111 then clear.
    EXPECT_EQ(image->line_table[0][0], 0b10111010);
    EXPECT_EQ(image->line_table[0][1], 0b11100000);
}

TEST(ImageCut, MatchesThePerPixelRuleForEveryCut) {
    std::mt19937 rng(7);
    for (int width : {1, 8, 13, 37, 64}) {
        for (int left_cut = 0; left_cut <= width; ++left_cut) {
            for (int right_cut = 0; right_cut <= width; ++right_cut) {
                ImagePtr image = RandomImage(width, 3, rng);
                ImagePtr before = CopyOf(image.get());
                QKImageLeftRightCut(image.get(), static_cast<unsigned short>(left_cut),
                                    static_cast<unsigned short>(right_cut));
                // A cut that would leave no column is refused as a whole: width, bytes and even
                // the random padding stay as they were.
                if (left_cut + right_cut >= width) {
                    ASSERT_EQ(image->width, width);
                    ASSERT_EQ(Bytes(image.get()), Bytes(before.get()));
                    continue;
                }
                const int kept = width - left_cut - right_cut;
                ASSERT_EQ(image->width, kept);
                // The lines are not repacked: a 64-pixel image cut to 10 keeps its 8 bytes a line.
                // The bits from kept to the end of the line must be clear, which includes the old
                // random padding, even for a cut of 0 and 0.
                ASSERT_EQ(image->line_bytes, before->line_bytes);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < image->line_bytes * 8; ++x)
                        ASSERT_EQ(Bit(image->line_table[y], x),
                                  x < kept && Bit(before->line_table[y], x + left_cut))
                            << width << " " << left_cut << " " << right_cut << " " << x;
            }
        }
    }
    QKImageLeftRightCut(nullptr, 1, 1);
}

TEST(ImageCut, CutImagesCanBeCutAgain) {
    // After a cut the lines keep their bytes, so they hold more than the new width needs:
    // later cuts count those clear bytes among the dropped bits.
    std::mt19937 rng(8);
    for (int width : {9, 30, 71}) {
        for (int trial = 0; trial < 40; ++trial) {
            ImagePtr image = RandomImage(width, 2, rng);
            std::vector<std::vector<bool>> kept(2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x)
                    kept[y].push_back(Bit(image->line_table[y], x));
            // Until the first accepted cut the padding holds random bits, so columns past the
            // width are checked only once this is true.
            bool cut = false;
            for (int step = 0; step < 3; ++step) {
                const int now = image->width;
                // At most half the width goes on each side. When now is even the two can add up to
                // exactly now, which is the refused case; a width of 1 can only draw cuts of 0, so
                // the width never reaches 0.
                std::uniform_int_distribution<int> amount(0, now / 2);
                const int left_cut = amount(rng);
                const int right_cut = amount(rng);
                QKImageLeftRightCut(image.get(), static_cast<unsigned short>(left_cut),
                                    static_cast<unsigned short>(right_cut));
                if (left_cut + right_cut < now) {
                    cut = true;
                    for (std::vector<bool>& line : kept) {
                        line.erase(line.begin(), line.begin() + left_cut);
                        line.resize(static_cast<std::size_t>(now - left_cut - right_cut));
                    }
                }
                ASSERT_EQ(image->width, static_cast<int>(kept[0].size()));
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < image->line_bytes * 8; ++x)
                        if (x < image->width || cut) {
                            ASSERT_EQ(Bit(image->line_table[y], x),
                                      x < image->width && kept[y][static_cast<std::size_t>(x)])
                                << width << " step " << step << " cut " << left_cut << ","
                                << right_cut << " x " << x;
                        }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Lines shorter than the width

// A colour image of 21846 pixels a line has 3 * 21846 = 65538 bytes a line, kept as 2
// in 16 bits: the bit operations find only 16 columns in each line, and treat the
// columns past them as outside the image, as pixel access does.
constexpr unsigned short kWrappedWidth = 21846;

TEST(ImageDraw, WrappedColourLinesAreNeverOverrun) {
    // One run, columns 10 to 39 of row 1. Only 10 to 15 lie in a 16-column line, which makes 0x3F
    // in its second byte.
    TestComponent wide({{10, 40, 1, nullptr}});
    struct Case {
        const char* what;
        void (*draw)(_qk_image*, TestComponent&);
        // The frame (0, 0, 16, 1) would need column 16 for its right side and for the ends of its
        // top and bottom, so these three are dropped and column 0 remains, 0x80 on both lines.
        std::vector<unsigned char> expected;  // lines 0 and 1, two bytes each
    } cases[] = {
        {"line over the whole width",
         [](_qk_image* im, TestComponent&) { QKImageLineSet(im, 0, 0, kWrappedWidth, 0, 1); },
         {0, 0, 0, 0}},
        {"line within the 16 columns",
         [](_qk_image* im, TestComponent&) { QKImageLineSet(im, 3, 0, 16, 0, 1); },
         {0x1F, 0xFF, 0, 0}},
        {"vertical line past them",
         [](_qk_image* im, TestComponent&) { QKImageLineSet(im, 100, 0, 100, 2, 1); },
         {0, 0, 0, 0}},
        {"filled rectangle over the width",
         [](_qk_image* im, TestComponent&) {
             QKImageRectSet(im, Rect32(0, 0, kWrappedWidth, 2), 1);
         },
         {0, 0, 0, 0}},
        {"filled rectangle within them",
         [](_qk_image* im, TestComponent&) { QKImageRectSet(im, Rect(8, 0, 16, 2), 1); },
         {0, 0xFF, 0, 0xFF}},
        {"frame past them",
         [](_qk_image* im, TestComponent&) { QKImageRectBoundSet(im, 0, 0, 16, 1, 1); },
         {0x80, 0, 0x80, 0}},  // only the left side fits
        {"component run cut at the 16th column",
         [](_qk_image* im, TestComponent& cc) { QKImageCCSet(im, &cc.cc, 0, 0); },
         {0, 0, 0x00, 0x3F}},
    };
    for (const Case& c : cases) {
        ImagePtr image(QKImageGenerateEmpty(kWrappedWidth, 2, QK_PIXEL_COLOUR, 0, 0));
        ASSERT_EQ(image->line_bytes, 2);
        c.draw(image.get(), wide);
        EXPECT_EQ(Bytes(image.get()), c.expected) << c.what;
    }
}

TEST(ImageRectGet, WrappedColourLinesAreNeverOverread) {
    ImagePtr image(QKImageGenerateEmpty(kWrappedWidth, 1, QK_PIXEL_COLOUR, 0, 0));
    QKImageSet(image.get(), 0xFF);
    unsigned char out[8] = {};
    // Right = 40 lies well inside the width of 21846 but past the 16 columns the line holds, and
    // the latter is the limit that counts.
    _qk_rect past = Rect(3, 0, 40, 1);
    QKImageRectGet(image.get(), &past, out);
    EXPECT_EQ(past.left, 3);  // nothing done
    EXPECT_EQ(past.right, 40);
    EXPECT_EQ(out[0], 0);
    _qk_rect within = Rect(3, 0, 16, 1);
    QKImageRectGet(image.get(), &within, out);
    EXPECT_EQ(within.left, 0);
    EXPECT_EQ(out[0], 0x1F);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0);
}

}  // namespace

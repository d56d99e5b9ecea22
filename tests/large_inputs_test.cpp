// Inputs at the 16-bit limits: images 65535 pixels wide or high, a page of more than
// 65535 components, a component of more than 65535 pixels, regions and profiles with
// more than 65535 runs, a signal with more than 65535 extrema. Each gives the correct
// result or its documented refusal or wrap, and nothing reads or writes out of bounds
// (the sanitizer build runs these too).

#include <gtest/gtest.h>

#include <vector>

#include "cc/cc_internal.h"
#include "handles.h"
#include "image_reference.h"
#include "qktoolbox.h"
#include "temp_dir.h"

namespace {

constexpr int kMax = 65535;

long ChainLength(const _qk_cc_line* list) {
    long n = 0;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next)
        ++n;
    return n;
}

long ChainPixels(const _qk_cc* cc) {
    long pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    return pixels;
}

TEST(LargeInputs, ImageOf65535ColumnsIsDrawnEncodedExtractedAndResized) {
    ImagePtr image(QKImageGenerateEmpty(kMax, 3, QK_PIXEL_BINARY, 300, 300));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->line_bytes, 8192);
    QKImageLineSet(image.get(), 0, 1, kMax, 1, 1);  // the whole middle row
    QKImagePixelSet(image.get(), kMax - 1, 0, 1);
    QKImagePixelSet(image.get(), kMax, 0, 1);  // past the last column: ignored
    EXPECT_EQ(image->line_table[0][8191], 0x02) << "the padding bit stays clear";
    EXPECT_EQ(QKImagePixelGet(image.get(), kMax - 1, 2), 0);

    RegionPtr rows(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->lines[0].run_count, 1);
    EXPECT_EQ(rows->lines[0].runs[0].start, kMax - 1);
    EXPECT_EQ(rows->lines[0].runs[0].end, kMax);
    EXPECT_EQ(rows->lines[1].run_length, kMax);
    RegionPtr columns(QKRunRegionGet(image.get(), nullptr, 0, QK_RUNS_VERTICAL));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->line_count, kMax);
    EXPECT_EQ(columns->lines[kMax - 1].run_count, 1) << "clear only in the bottom row";

    // One component along the middle row and the pixel above its end: 65536 pixels.
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ChainLength(list.get()), 1);
    const _qk_cc* cc = list->head;
    EXPECT_EQ(cc->rect.right, kMax);
    EXPECT_EQ(cc->width, kMax);
    EXPECT_EQ(ChainPixels(cc), 65536);
    EXPECT_EQ(cc->pixel_count, 0) << "the pixel count wraps at 65536";

    // Resized by the cell rule, float edges accumulated over 8191 cells included.
    for (unsigned short new_width : {8191, 8192, 65535}) {
        ImagePtr small(QKImageResize(image.get(), new_width, 3, 0.0f, 0, 1));
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(
            image_reference::Bytes(small.get()),
            image_reference::Bytes(
                image_reference::ReferenceResize(image.get(), new_width, 3, 0.0f, 0, 1).get()));
    }

    // A paste that reaches past the right edge is cut there.
    ImagePtr stamp(QKImageGenerateEmpty(20, 1, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(stamp.get(), 255);
    QKImageQKImageSet(image.get(), kMax - 5, 2, stamp.get(), nullptr);
    EXPECT_EQ(image->line_table[2][8191], 0x3E);
    EXPECT_EQ(image->line_table[2][8190], 0x00);

    // The read-out widened to whole bytes: the aligned right edge wraps to 0 in 16 bits,
    // as documented, but every byte of the row is copied.
    _qk_rect rect{0, 0, kMax, 1};
    std::vector<unsigned char> out(8192 + 1, 0xA5);
    QKImageRectGet(image.get(), &rect, out.data());
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(out[8191], 0x02);
    EXPECT_EQ(out[8192], 0xA5);

    QKImageLeftRightCut(image.get(), 1, 1);
    EXPECT_EQ(image->width, kMax - 2);
    EXPECT_EQ(QKImagePixelGet(image.get(), kMax - 3, 2), 1);
    EXPECT_EQ(image->line_table[2][8191] & 0x07, 0) << "the cut columns are cleared";
}

TEST(LargeInputs, WholeBytesOfA65535ColumnRasterKeepTheirBytes) {
    // Code 0 widens to whole bytes: 65536 columns, one more than a width holds; the
    // image is 65535 wide, the last column being padding past the rectangle.
    std::vector<unsigned char> row(8192, 0x81);
    _qk_rect rect{3, 0, kMax, 1};
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_BINARY, row.data(), 8192, 1, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->line_bytes, 8192);
    EXPECT_EQ(image->width, kMax);
    EXPECT_EQ(image->line_table[0][0], 0x7E);
    EXPECT_EQ(image->line_table[0][8191], 0x7E) << "column 65535 cleared after inversion";
    RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->lines[0].run_count, 8192);
    EXPECT_EQ(region->lines[0].last, kMax) << "the last run ends at the width";
}

TEST(LargeInputs, ImageOf65535RowsIsEncodedAndExtracted) {
    ImagePtr image(QKImageGenerateEmpty(3, kMax, QK_PIXEL_BINARY, 300, 300));
    ASSERT_NE(image, nullptr);
    QKImageLineSet(image.get(), 1, 0, 1, kMax, 1);  // the whole middle column
    RegionPtr columns(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_VERTICAL));
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->lines[1].run_count, 1);
    EXPECT_EQ(columns->lines[1].run_length, kMax);
    EXPECT_EQ(QKFrameBound(columns.get(), 0, 3, nullptr, nullptr), kMax);

    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ChainLength(list.get()), 1);
    EXPECT_EQ(list->head->height, kMax);
    EXPECT_EQ(list->head->pixel_count, kMax);
    EXPECT_EQ(ChainPixels(list->head), kMax);

    ImagePtr copy(QKImageGenerateEmpty(3, kMax, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(copy.get(), list->head, 0, 0);
    EXPECT_EQ(std::vector<unsigned char>(copy->buffer, copy->buffer + kMax),
              std::vector<unsigned char>(image->buffer, image->buffer + kMax));
}

TEST(LargeInputs, PageOfMoreThan65535ComponentsKeepsThemAllAndCapsItsCount) {
    // Isolated pixels on every other row and column: 300 x 300 = 90000 components.
    ImagePtr image(QKImageGenerateEmpty(600, 600, QK_PIXEL_BINARY, 0, 0));
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 600; x += 2)
            QKImagePixelSet(image.get(), x, y, 1);
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ChainLength(list.get()), 90000);
    EXPECT_EQ(list->cc_count, kCCCountCap) << "a refresh counts up to 30000";

    QKCCLineSort(list.get(), QK_CC_ORDER_TOP_LEFT);
    ASSERT_EQ(ChainLength(list.get()), 90000);
    const _qk_cc* prev = nullptr;
    for (const _qk_cc* cc = list->head; cc; prev = cc, cc = cc->next) {
        EXPECT_EQ(cc->prev, prev);
        if (prev) {
            ASSERT_TRUE(prev->rect.top < cc->rect.top ||
                        (prev->rect.top == cc->rect.top && prev->rect.left <= cc->rect.left));
        }
    }

    // Appended counts add up in 16 bits without the cap: 3 x 30000 wraps.
    CCLinePtr twice(QKCCLineCopy(list.get(), 0));
    CCLinePtr thrice(QKCCLineCopy(list.get(), 0));
    QKCCLineMerge(list.get(), twice.get(), 0);
    QKCCLineMerge(list.get(), thrice.get(), 0);
    EXPECT_EQ(ChainLength(list.get()), 270000);
    EXPECT_EQ(list->cc_count, static_cast<unsigned short>(90000));
}

TEST(LargeInputs, ComponentOfMoreThan65535PixelsWrapsItsCountOnly) {
    ImagePtr image(QKImageGenerateEmpty(320, 310, QK_PIXEL_BINARY, 0, 0));
    QKImageRectSet(image.get(), _qk_rect{10, 5, 310, 305}, 1);  // 300 x 300
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ChainLength(list.get()), 1);
    _qk_cc* cc = list->head;
    EXPECT_EQ(ChainPixels(cc), 90000);
    EXPECT_EQ(cc->pixel_count, 90000 - 65536);
    CCPtr copy(QKCCCopy(cc, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ChainPixels(copy.get()), 90000);
    ImagePtr drawn(QKImageGenerateEmpty(320, 310, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(drawn.get(), copy.get(), 0, 0);
    EXPECT_EQ(std::vector<unsigned char>(drawn->buffer, drawn->buffer + 40 * 310),
              std::vector<unsigned char>(image->buffer, image->buffer + 40 * 310));
}

TEST(LargeInputs, MoreThan65535RunsAreCountedWithoutWrapping) {
    // Two rows of 32768 one-pixel runs each and a row of 21845 two-pixel runs: the
    // commonest length is 1, which 16-bit counters (65536 wrapping to 0) would miss.
    ImagePtr image(QKImageGenerateEmpty(kMax, 3, QK_PIXEL_BINARY, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8192; ++i)
            image->line_table[y][i] = 0xAA;
    for (int x = 0; x + 1 < kMax; x += 3) {
        QKImagePixelSet(image.get(), x, 2, 1);
        QKImagePixelSet(image.get(), x + 1, 2, 1);
    }
    RegionPtr rows(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->lines[0].run_count, 32768);
    EXPECT_EQ(rows->lines[2].run_count, 21845);
    EXPECT_EQ(QKRunRegionMostRunLength(rows.get()), 1);

    // A profile of 65535 values alternating: 32768 runs fill an output of exactly
    // (65535 + 1) / 2 runs.
    std::vector<unsigned short> profile(kMax);
    for (int i = 0; i < kMax; i += 2)
        profile[i] = 1;
    std::vector<unsigned short> runs(2 * 32768);
    EXPECT_EQ(QKRunsGet(profile.data(), kMax, runs.data(), 1, 0, 0), 32768);
    EXPECT_EQ(runs[2 * 32767], kMax - 1);
    EXPECT_EQ(runs[2 * 32767 + 1], kMax);
    EXPECT_EQ(QKRunsGet(profile.data(), kMax, runs.data(), 1, 0, 2), 1) << "gaps of one are joined";
}

TEST(LargeInputs, WordOf200000LettersIsStoredSavedLoadedAndReleased) {
    // A letter tree 200000 nodes deep: its walks must not run out of call stack.
    std::vector<unsigned short> word(200000, 'a');
    word.back() = 'b';
    word.push_back(0);
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    QKDictionaryAddWord(dict.get(), word.data());
    EXPECT_EQ(QKDictionaryFindWord(dict.get(), word.data()), QK_DICT_WORD_STORED);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(QKDictionarySave(dict.get(), (dir / "deep").c_str()), 0);
    DictPtr loaded(QKDictionaryLoad((dir / "deep").c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(QKDictionaryFindWord(loaded.get(), word.data()), QK_DICT_WORD_STORED);
    word[199998] = 'c';
    EXPECT_EQ(QKDictionaryFindWord(loaded.get(), word.data()), 199998);
}

TEST(LargeInputs, MoreThan65535ExtremaGiveTheFirst65535) {
    std::vector<int> signal(200001);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = i % 2 ? 1 : 5;  // a valley at every odd index: 100000 of them
    PeakArrayPtr valleys(QKPeakArrayFind(signal.data(), static_cast<int>(signal.size()), 0,
                                         static_cast<int>(signal.size()), 0x8400));
    ASSERT_NE(valleys, nullptr);
    EXPECT_EQ(QKPeakArrayGetPeakNumber(valleys.get()), kMax);
    EXPECT_EQ(QKPeakArrayGetPeakAttribute(valleys.get(), 0, QK_PEAK_LAST_INDEX), 1);
    EXPECT_EQ(QKPeakArrayGetPeakAttribute(valleys.get(), kMax - 1, QK_PEAK_LAST_INDEX),
              2 * kMax - 1);
}

}  // namespace

// Component extraction against an independent reference: a plain flood fill over the
// pixels of the region must find exactly the same components (rectangle, pixel count
// and the very same pixels) on random images of several densities, on sub-sampled
// images, and on the pages of the corpus when it is present.

#include "cc_extract_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corpus.h"
#include "handles.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

using cc_extract_reference::Box;
using cc_extract_reference::DiffFromLabelling;
using cc_extract_reference::FloodFill;
using cc_extract_reference::Labelling;

struct Setting {
    bool black;
    bool diagonal;
};

const Setting kSettings[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// Diagonal neighbours count as connected unless a flag says otherwise, so only the 4-connected
// case adds a bit.
int Property(const Setting& s) {
    return (s.black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | (s.diagonal ? 0 : QK_GETCC_FOUR_CONNECTED);
}

TEST(CCExtractReference, RandomImagesOfSeveralDensities) {
    std::mt19937 random(20240611);
    for (double density : {0.01, 0.05, 0.2, 0.4, 0.5, 0.6, 0.8, 0.97}) {
        for (int trial = 0; trial < 6; ++trial) {
            const int width = std::uniform_int_distribution<int>(1, 140)(random);
            const int height = std::uniform_int_distribution<int>(1, 90)(random);
            ImagePtr image = RandomBinaryImage(random, width, height, density);
            // The whole image, or a random region that may reach beyond it.
            Box region{0, 0, width, height};
            if (trial % 2) {
                // Odd trials take a partial region. Its left and top lie inside the image and its
                // right and bottom are at least one further, so it is never empty, but it can
                // reach up to 20 pixels past the image.
                region.left = std::uniform_int_distribution<int>(0, width - 1)(random);
                region.top = std::uniform_int_distribution<int>(0, height - 1)(random);
                region.right =
                    std::uniform_int_distribution<int>(region.left + 1, width + 20)(random);
                region.bottom =
                    std::uniform_int_distribution<int>(region.top + 1, height + 20)(random);
            }
            // The flood fill gets the clipped region while the extraction below gets the unclipped
            // one, so the library has to do the same clipping itself. In an image 100 wide, a
            // region from 90 to 115 must give the components of columns 90 to 99.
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
                CCLinePtr list(QKCCLineGet(option.get()));
                Labelling ref = FloodFill(image.get(), clamped, setting.black, setting.diagonal);
                EXPECT_EQ(DiffFromLabelling(list.get(), ref), "");
                if (ref.size.empty()) {
                    // When nothing matches, the extraction returns a null list, not an empty one.
                    // The comparison above therefore has to accept null as well.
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
            // Starting the range at the factor keeps the reduced image at least one pixel wide,
            // and the height is treated the same way.
            const int width = std::uniform_int_distribution<int>(f.x, 400)(random);
            const int height = std::uniform_int_distribution<int>(f.y, 300)(random);
            ImagePtr image = RandomBinaryImage(random, width, height, density);
            // The reference labels an image reduced by the library's own QKImageResize. The test
            // thus ties sub-sampled extraction to that reduction and does not judge the reduction
            // itself.
            ImagePtr reduced(QKImageResize(image.get(), static_cast<unsigned short>(width / f.x),
                                           static_cast<unsigned short>(height / f.y), 0.0f, 0, 1));
            ASSERT_NE(reduced, nullptr);
            for (const Setting& setting : kSettings) {
                SCOPED_TRACE(std::to_string(f.x) + " x " + std::to_string(f.y) + ", density " +
                             std::to_string(density));
                OptionPtr option(
                    QKGetCCOptionCreate(image.get(), nullptr, Property(setting), f.x, f.y));
                CCLinePtr list(QKCCLineGet(option.get()));
                // Integer division drops an incomplete block at the right and bottom: a width of
                // 100 with factor 16 gives 6 columns, which cover 96 pixels.
                Box region{0, 0, width / f.x, height / f.y};
                Labelling ref = FloodFill(reduced.get(), region, setting.black, setting.diagonal);
                // The labelling is in reduced pixels, so the comparison is given the factors too.
                EXPECT_EQ(DiffFromLabelling(list.get(), ref, f.x, f.y), "");
            }
        }
    }
}

// A page of the corpus against the flood fill, and the component counts against the
// corpus table of an independent labeller.
void CheckCorpusPage(const CorpusPage& page, const std::vector<Setting>& settings) {
    // The check has two links: the list must equal the flood fill, and for set pixels the flood
    // fill must equal the corpus table. An error shared by the library and the fill would still
    // show up against the table.
    PbmPage pbm;
    ASSERT_TRUE(LoadCorpusPage(page.file, pbm)) << page.file;
    ImagePtr image(ImageFromPbm(pbm));
    ASSERT_NE(image, nullptr);
    for (const Setting& setting : settings) {
        SCOPED_TRACE(page.file + ", black " + std::to_string(setting.black) + ", diagonal " +
                     std::to_string(setting.diagonal));
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, Property(setting), 1, 1));
        CCLinePtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        // The image is as wide as the page's whole bytes; the padding counts as clear.
        Labelling ref = FloodFill(image.get(), {0, 0, image->width, image->height}, setting.black,
                                  setting.diagonal);
        EXPECT_EQ(DiffFromLabelling(list.get(), ref), "");
        // The table's figures are for black pixels, so the clear settings rest on the flood fill
        // alone.
        if (setting.black) {
            EXPECT_EQ(static_cast<long>(ref.size.size()), setting.diagonal ? page.cc8 : page.cc4);
            // Each black pixel belongs to exactly one component, so the sizes must add up to the
            // page's black pixels under either connectivity.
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

// These pages are checked without the flood fill, by component count and pixel total only, so a
// wrong rectangle would go unnoticed here.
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
            CCLinePtr list(QKCCLineGet(option.get()));
            long count = 0, pixels = 0;
            // A null list leaves both totals at 0, which then fail against the table instead of
            // crashing the loop.
            for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
                ++count;
                // Pixels are summed from the runs, not taken from pixel_count, so a lost or
                // doubled run changes the total. The end is exclusive: a run from 10 to 12 adds 2.
                for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
                    pixels += run->end - run->start;
            }
            EXPECT_EQ(count, diagonal ? page.cc8 : page.cc4) << page.file;
            EXPECT_EQ(pixels, page.black_pixels) << page.file;
        }
    }
}

}  // namespace

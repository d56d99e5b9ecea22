// The order, run chains, rectangles and pixel counts of extraction, the list's summary
// and what is left in the option, against a direct transcription of the row-by-row
// procedure that defines them (cc_extract_reference.h):
// an open list walked for every run from its head, anchors into each component's
// chain, fusion by moving nodes into the keeper's chain one by one, sweeps every 10
// rows and at empty rows. The library finds keepers through the runs of the row above
// instead; both must give the same list on every image, also in the two-pass mode and
// with the removals.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cc_extract_reference.h"
#include "corpus.h"
#include "handles.h"
#include "qktoolbox.h"

namespace {

// Extracts with an option holding these settings and compares everything with the
// procedure: the components, their chains, the list's summary and option, and what the
// extraction leaves in the option record.
void Compare(_qk_image* image, _qk_rect region, int property, int x, int y, int small_limit = 0) {
    OptionPtr option(QKGetCCOptionCreate(image, &region, property, x, y));
    QKGetCCOptionRemoveSmallCCSet(option.get(), small_limit);
    CCLinePtr list(QKCCLineGet(option.get()));
    EXPECT_EQ(
        cc_extract_reference::DiffFromExpected(
            list.get(), option.get(), region,
            cc_extract_reference::ExtractExpected(image, region, property, x, y, small_limit)),
        "");
}

void CompareOnImage(_qk_image* image, _qk_rect region, int x, int y, bool black, bool diagonal) {
    Compare(image, region,
            (black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | (diagonal ? 0 : QK_GETCC_FOUR_CONNECTED), x,
            y);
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

TEST(CCExtractOrder, TwoPassAndRemovalsMatchTheProcedure) {
    std::mt19937 random(2718);
    struct Case {
        int property, x, y, small_limit;
    };
    const Case cases[] = {
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 8, 8, 0},
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | QK_GETCC_FOUR_CONNECTED, 16, 3, 0},
        {QK_GETCC_COARSE_FIRST, 8, 2, 0},
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 1, 1, 0},
        {QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER, 1, 1, 0},
        {QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER, 1, 1, 0},
        {QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL, 1, 1, 3},
        {QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL | QK_GETCC_REMOVE_BORDER, 8, 8, 1},
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | QK_GETCC_REMOVE_SMALL | QK_GETCC_REMOVE_BORDER, 8,
         4, 5},
    };
    for (const Case& c : cases) {
        for (int kind : {1, 5, 6, 7}) {
            const int width = std::uniform_int_distribution<int>(8, 300)(random);
            const int height = std::uniform_int_distribution<int>(8, 200)(random);
            ImagePtr image = MakeImage(random, kind, width, height);
            // A region inside the image and one reaching beyond its right and bottom.
            _qk_rect inside, beyond;
            QKRectAssign(&inside, std::uniform_int_distribution<int>(0, width / 4)(random),
                         std::uniform_int_distribution<int>(0, height / 4)(random),
                         std::uniform_int_distribution<int>(width / 2, width)(random),
                         std::uniform_int_distribution<int>(height / 2, height)(random));
            QKRectAssign(&beyond, inside.left, inside.top, width + 5, height + 9);
            for (_qk_rect region : {inside, beyond}) {
                SCOPED_TRACE("property " + std::to_string(c.property) + ", kind " +
                             std::to_string(kind) + ", right " + std::to_string(region.right));
                Compare(image.get(), region, c.property, c.x, c.y, c.small_limit);
            }
        }
    }
}

TEST(CCExtractOrder, FactorsAsCallersGiveThem) {
    // Factors of every kind, normalised or not, 0 included, in both modes and with the
    // removals; the option must hold the normalised factors after a pass and the
    // caller's after the two passes.
    std::mt19937 random(1618);
    const int properties[] = {
        QK_GETCC_BLACK,
        QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED,
        QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST,
        QK_GETCC_COARSE_FIRST | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_SMALL,
        QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER,
    };
    std::uniform_int_distribution<int> any_factor(0, 255), small_factor(0, 40);
    for (int property : properties)
        for (int trial = 0; trial < 12; ++trial) {
            const int width = std::uniform_int_distribution<int>(1, 260)(random);
            const int height = std::uniform_int_distribution<int>(1, 180)(random);
            ImagePtr image = MakeImage(random, 5 + trial % 4, width, height);
            const int x = trial % 2 ? any_factor(random) : small_factor(random);
            const int y = trial % 3 ? small_factor(random) : any_factor(random);
            _qk_rect region;
            QKRectAssign(&region, std::uniform_int_distribution<int>(0, width / 3)(random),
                         std::uniform_int_distribution<int>(0, height / 3)(random),
                         std::uniform_int_distribution<int>(0, width + 40)(random),
                         std::uniform_int_distribution<int>(0, height + 40)(random));
            SCOPED_TRACE("property " + std::to_string(property) + ", factors " + std::to_string(x) +
                         " x " + std::to_string(y));
            Compare(image.get(), region, property, x, y, 2);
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
        if (page.file == "scan-degraded-300dpi.pbm")
            for (bool diagonal : {true, false}) {
                SCOPED_TRACE(page.file + ", clear pixels");
                CompareOnImage(image.get(), region, 1, 1, false, diagonal);
            }
        SCOPED_TRACE(page.file + ", sub-sampled");
        CompareOnImage(image.get(), region, 8, 8, true, true);
        // The two passes, and the removals inside a region of the page's middle.
        Compare(image.get(), region, QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 16, 4);
        _qk_rect middle;
        QKRectAssign(&middle, image->width / 4, image->height / 4, 3 * image->width / 4,
                     3 * image->height / 4);
        Compare(image.get(), middle,
                QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER | QK_GETCC_REMOVE_SMALL, 1, 1, 4);
    }
}

}  // namespace

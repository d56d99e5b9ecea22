// Extraction options: creation, release and setters.

#include <gtest/gtest.h>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "qktoolbox.h"

namespace {

// The region holds far edges, not sizes, so a 100 x 50 image gives right 100 and bottom 50. The
// small limit and the finished field have no parameter here and must start at zero and null.
TEST(CCOption, CreateWithoutRegionTakesTheWholeImage) {
    ImagePtr image(QKImageGenerateEmpty(100, 50, QK_PIXEL_BINARY, 300, 300));
    OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 1, 1));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->image, image.get());
    EXPECT_TRUE(RectIs(option->region, 0, 0, 100, 50));
    EXPECT_EQ(option->property, QK_GETCC_BLACK);
    EXPECT_EQ(option->x_factor, 1);
    EXPECT_EQ(option->y_factor, 1);
    EXPECT_EQ(option->small_cc_limit, 0);
    EXPECT_EQ(option->finished, nullptr);
}

// With nothing to size it from, the region stays 0 x 0. The property is stored whole, including
// the bit above the low sixteen.
TEST(CCOption, CreateWithoutImageOrRegionIsAllZero) {
    OptionPtr option(QKGetCCOptionCreate(nullptr, nullptr, 0x20013, 8, 8));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->image, nullptr);
    EXPECT_TRUE(RectIs(option->region, 0, 0, 0, 0));
    EXPECT_EQ(option->property, 0x20013);
}

// Creation and the region setter copy a rectangle as it is; only setting the image clamps it. The
// order of calls therefore matters: a region set after the image may reach beyond it.
TEST(CCOption, RegionIsCopiedUnclampedUntilTheImageIsSet) {
    ImagePtr image(QKImageGenerateEmpty(100, 50, QK_PIXEL_BINARY, 300, 300));
    _qk_rect region{10, 10, 500, 500};
    OptionPtr option(QKGetCCOptionCreate(image.get(), &region, QK_GETCC_BLACK, 1, 1));
    EXPECT_TRUE(RectIs(option->region, 10, 10, 500, 500));
    // Setting the image the option already holds still has an effect: 500 x 500 is cut to 100 x 50
    // here.
    QKGetCCOptionImageSet(option.get(), image.get());
    EXPECT_TRUE(RectIs(option->region, 10, 10, 100, 50));
    EXPECT_TRUE(RectIs(region, 10, 10, 500, 500));  // the caller's rectangle is untouched

    // The image is still set at this point, yet 900 is stored, because the region setter does not
    // look at it.
    _qk_rect wide{3, 4, 900, 900};
    QKGetCCOptionRegionSet(option.get(), &wide);
    EXPECT_TRUE(RectIs(option->region, 3, 4, 900, 900));
}

// Right and bottom are each limited on their own and left and top are not looked at, so
// 200,300,60000,7 ends with its left edge beyond its right one. Setting a null image zeroes both
// far edges.
TEST(CCOption, ImageSetClampsOnlyTheFarEdges) {
    struct Case {
        _qk_rect before;
        bool with_image;
        _qk_rect after;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, true, {0, 0, 100, 50}},             // 0 wraps below 0: whole image
        {{5, 6, 100, 50}, true, {5, 6, 100, 50}},          // edges at the image's edge stay
        {{5, 6, 99, 49}, true, {5, 6, 99, 49}},            // inside stays
        {{5, 6, 101, 51}, true, {5, 6, 100, 50}},          // one beyond
        {{200, 300, 60000, 7}, true, {200, 300, 100, 7}},  // left and top never change
        {{0, 0, 65535, 65535}, true, {0, 0, 100, 50}},
        {{5, 6, 20, 30}, false, {5, 6, 0, 0}},  // no image: 0 x 0
        {{5, 6, 0, 0}, false, {5, 6, 0, 0}},
    };
    ImagePtr image(QKImageGenerateEmpty(100, 50, QK_PIXEL_BINARY, 300, 300));
    for (const Case& c : cases) {
        _qk_rect region = c.before;
        // Creation gets the image in every case, so the cases without one check that the setter
        // drops an image already held. The rectangle arrives unclamped, which leaves the clamping
        // to the setter.
        OptionPtr option(QKGetCCOptionCreate(image.get(), &region, QK_GETCC_BLACK, 1, 1));
        QKGetCCOptionImageSet(option.get(), c.with_image ? image.get() : nullptr);
        SCOPED_TRACE(testing::Message() << c.before.left << "," << c.before.top << ","
                                        << c.before.right << "," << c.before.bottom);
        EXPECT_EQ(option->image, c.with_image ? image.get() : nullptr);
        EXPECT_TRUE(
            RectIs(option->region, c.after.left, c.after.top, c.after.right, c.after.bottom));
    }
}

// Factors are neither rejected nor limited, only cut to a byte: 258 = 256 + 2 is stored as 2, -1
// as 255, 256 as 0 and 511 as 255.
TEST(CCOption, FactorsKeepTheirLowEightBits) {
    struct Case {
        int x, y;
        unsigned char stored_x, stored_y;
    };
    const Case cases[] = {
        {258, 3, 2, 3}, {1, 1, 1, 1}, {0, 0, 0, 0}, {-1, 256, 255, 0}, {40, 511, 40, 255}};
    for (const Case& c : cases) {
        OptionPtr created(QKGetCCOptionCreate(nullptr, nullptr, 1, c.x, c.y));
        EXPECT_EQ(created->x_factor, c.stored_x) << c.x;
        EXPECT_EQ(created->y_factor, c.stored_y) << c.y;
        // Starting from 1, 1 makes the stored bytes the setter's work wherever the case expects
        // something else.
        OptionPtr set(QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1));
        QKGetCCOptionResolutionSet(set.get(), c.x, c.y);
        EXPECT_EQ(set->x_factor, c.stored_x) << c.x;
        EXPECT_EQ(set->y_factor, c.stored_y) << c.y;
    }
}

// The property setter replaces the value given at creation instead of adding bits to it. The limit
// is signed and kept as given, so -7 is not raised to 0.
TEST(CCOption, PropertyAndSmallLimitSetters) {
    OptionPtr option(QKGetCCOptionCreate(nullptr, nullptr, QK_GETCC_BLACK, 1, 1));
    QKGetCCOptionPropertySet(option.get(), QK_GETCC_WHITE | QK_GETCC_REMOVE_SMALL);
    EXPECT_EQ(option->property, QK_GETCC_WHITE | QK_GETCC_REMOVE_SMALL);
    QKGetCCOptionRemoveSmallCCSet(option.get(), -7);
    EXPECT_EQ(option->small_cc_limit, -7);
    QKGetCCOptionRemoveSmallCCSet(option.get(), 4);
    EXPECT_EQ(option->small_cc_limit, 4);
}

// The calls on a null option have no result to compare; the test passes them by returning
// normally.
TEST(CCOption, NullArgumentsDoNothing) {
    ImagePtr image(QKImageGenerateEmpty(10, 10, QK_PIXEL_BINARY, 300, 300));
    _qk_rect region{1, 2, 3, 4};
    QKGetCCOptionImageSet(nullptr, image.get());
    QKGetCCOptionRegionSet(nullptr, &region);
    QKGetCCOptionPropertySet(nullptr, 1);
    QKGetCCOptionResolutionSet(nullptr, 1, 1);
    QKGetCCOptionRemoveSmallCCSet(nullptr, 1);
    QKGetCCOptionFree(nullptr);

    // A null region means the whole image at creation, but to the setter it means no change, so
    // the rectangle stays 1,2,3,4 and does not become 10 x 10.
    OptionPtr option(QKGetCCOptionCreate(image.get(), &region, 1, 1, 1));
    QKGetCCOptionRegionSet(option.get(), nullptr);
    EXPECT_TRUE(RectIs(option->region, 1, 2, 3, 4));
}

TEST(CCOption, CreateFailsCleanlyAtEveryAllocation) {
    ExpectNullAtEveryAllocationFailure(
        [] { return QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1); }, QKGetCCOptionFree);
}

}  // namespace

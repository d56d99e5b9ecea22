// Wrong arguments to the component records, extraction and list editing: null
// options, images, lists and components, regions outside the image or inverted,
// property bits that ask for nothing, factors out of range and unknown order codes.

#include <gtest/gtest.h>

#include <vector>

#include "cc/cc_internal.h"
#include "handles.h"
#include "helpers/api_table.h"
#include "helpers/cc_lists.h"
#include "qktoolbox.h"

namespace {

// A 40 x 20 image with two separate 3 x 3 squares.
ImagePtr TwoSquares() {
    ImagePtr image(QKImageGenerateEmpty(40, 20, QK_PIXEL_BINARY, 0, 0));
    // The right and bottom edges lie outside the fill, so columns 2 to 4 and rows 2 to 4 are set,
    // 9 pixels for a square. The rows on small components depend on that count, and on the gap
    // that keeps the squares two separate components.
    QKImageRectSet(image.get(), _qk_rect{2, 2, 5, 5}, 1);
    QKImageRectSet(image.get(), _qk_rect{20, 10, 23, 13}, 1);
    return image;
}

// A refreshed list of three components at lefts 30, 10, 20.
CCLinePtr ThreeCCs() {
    // The lefts neither rise nor fall, so a row can tell the outcomes apart: untouched reads 30 10
    // 20, reversed 20 10 30, sorted 10 20 30 or 30 20 10.
    CCLinePtr list(
        LinkList({MakeCC(30, 0, 35, 5, 25), MakeCC(10, 0, 15, 5, 25), MakeCC(20, 0, 25, 5, 25)}));
    // The refresh brings the list's totals in line with its linked components, so rows can rely on
    // cc_count being 3 from the start.
    cc_line_refresh(list.get());
    return list;
}

// An extraction of TwoSquares with the option changed by `adjust`, expected to give null.
ApiCase ExtractsNothing(const std::string& what, std::function<void(_qk_getcc_option*)> adjust) {
    // `adjust` is captured by value, because the row runs after this function has returned and its
    // parameter is gone.
    return {"QKCCLineGet", what, [adjust] {
                // Declared before the option and therefore destroyed after it, since the option
                // holds a plain pointer to the image.
                ImagePtr image = TwoSquares();
                // Left unchanged, such an option finds both squares, as the row on the clamped
                // region shows, so a null result comes from what `adjust` did.
                OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 1, 1));
                // The fields are written after creation and without the setters, so an odd value
                // reaches QKCCLineGet just as the row wrote it, and the extraction itself has to
                // cope with it.
                adjust(option.get());
                EXPECT_EQ(QKCCLineGet(option.get()), nullptr);
            }};
}

// Rows without an EXPECT pass by returning normally from the call with a null option. The others
// read the option's fields back to see what the call did.
std::vector<ApiCase> OptionRows() {
    return {
        {"QKGetCCOptionCreate", "null image and region give an all-zero region",
         [] {
             OptionPtr option(QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1));
             // ASSERT instead of EXPECT, because the next line reads through the pointer. On
             // failure the macro returns from the lambda, which works because row bodies return
             // void.
             ASSERT_NE(option, nullptr);
             EXPECT_TRUE(RectIs(option->region, 0, 0, 0, 0));
         }},
        {"QKGetCCOptionCreate", "null region gives the whole image",
         [] {
             ImagePtr image = TwoSquares();
             OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, 1, 1, 1));
             EXPECT_TRUE(RectIs(option->region, 0, 0, 40, 20));
         }},
        {"QKGetCCOptionCreate", "factors past 8 bits keep their low bits",
         [] {
             // 258 is 0x102, whose low byte is 2, and -1 has a low byte of 0xFF, which reads as
             // 255 in an unsigned field. Creation does not cap the factors; QKCCLineGet does that
             // later.
             OptionPtr option(QKGetCCOptionCreate(nullptr, nullptr, 1, 258, -1));
             EXPECT_EQ(option->x_factor, 2);
             EXPECT_EQ(option->y_factor, 255);
         }},
        {"QKGetCCOptionFree", "null option does nothing", [] { QKGetCCOptionFree(nullptr); }},
        {"QKGetCCOptionImageSet", "null option does nothing",
         [] {
             ImagePtr image = TwoSquares();
             QKGetCCOptionImageSet(nullptr, image.get());
         }},
        {"QKGetCCOptionImageSet", "null image clamps the far edges to 0",
         [] {
             _qk_rect region{3, 4, 30, 10};
             // Creation without an image stores the region as given, so the zeros come from the
             // setter: a missing image counts as 0 x 0, which pulls right 30 and bottom 10 down to
             // 0 while left 3 and top 4 stay. The region is then inverted.
             OptionPtr option(QKGetCCOptionCreate(nullptr, &region, 1, 1, 1));
             QKGetCCOptionImageSet(option.get(), nullptr);
             EXPECT_TRUE(RectIs(option->region, 3, 4, 0, 0));
         }},
        {"QKGetCCOptionRegionSet", "null option does nothing",
         [] {
             _qk_rect region{1, 2, 3, 4};
             QKGetCCOptionRegionSet(nullptr, &region);
         }},
        {"QKGetCCOptionRegionSet", "null region changes nothing",
         [] {
             _qk_rect region{1, 2, 3, 4};
             OptionPtr option(QKGetCCOptionCreate(nullptr, &region, 1, 1, 1));
             QKGetCCOptionRegionSet(option.get(), nullptr);
             EXPECT_TRUE(RectIs(option->region, 1, 2, 3, 4));
         }},
        {"QKGetCCOptionPropertySet", "null option does nothing",
         [] { QKGetCCOptionPropertySet(nullptr, 1); }},
        {"QKGetCCOptionResolutionSet", "null option does nothing",
         [] { QKGetCCOptionResolutionSet(nullptr, 8, 8); }},
        {"QKGetCCOptionRemoveSmallCCSet", "null option does nothing",
         [] { QKGetCCOptionRemoveSmallCCSet(nullptr, 4); }},
    };
}

// QKCCLineGet is overloaded for an option and for an image, so a bare nullptr would be ambiguous;
// the casts in the first rows choose the overload under test.
std::vector<ApiCase> ExtractionRows() {
    return {
        {"QKCCLineGet", "null option gives null",
         [] { EXPECT_EQ(QKCCLineGet(static_cast<_qk_getcc_option*>(nullptr)), nullptr); }},
        {"QKCCLineGet on an image", "null image gives null",
         [] { EXPECT_EQ(QKCCLineGet(static_cast<_qk_image*>(nullptr)), nullptr); }},
        {"QKCCLineGet on an image", "image without set pixels gives null",
         [] {
             // Nothing is drawn, so there is nothing to collect, and the answer is null instead of
             // a list with cc_count 0. Callers have to test the pointer before they read the list.
             ImagePtr image(QKImageGenerateEmpty(10, 10, QK_PIXEL_BINARY, 0, 0));
             EXPECT_EQ(QKCCLineGet(image.get()), nullptr);
         }},
        {"QKCCLineGet on an image", "image of 0 x 0 gives null",
         [] {
             // The row does not check whether an image of this size is created at all. If the
             // handle is null, the call is the same as in the null image row, and the expected
             // result is null either way.
             ImagePtr image(QKImageGenerateEmpty(0, 0, QK_PIXEL_BINARY, 0, 0));
             EXPECT_EQ(QKCCLineGet(image.get()), nullptr);
         }},
        ExtractsNothing("option without an image gives null",
                        [](_qk_getcc_option* option) { option->image = nullptr; }),
        ExtractsNothing("property 0 gives null",
                        [](_qk_getcc_option* option) { option->property = 0; }),
        ExtractsNothing(
            "property with unknown bits only gives null",
            [](_qk_getcc_option* option) { option->property = 0x8 | 0x100 | 0x40000000; }),
        ExtractsNothing("region right of the image gives null",
                        [](_qk_getcc_option* option) {
                            // Columns run from 0 to 39, so left 40 is the first one outside. With
                            // the right edge clamped to 40 the region has width 0.
                            option->region = _qk_rect{40, 0, 65535, 20};
                        }),
        ExtractsNothing("region below the image gives null",
                        [](_qk_getcc_option* option) {
                            // The same case on the other axis: rows end at 19, so a region from 20
                            // downwards has no height left after clamping.
                            option->region = _qk_rect{0, 20, 40, 65535};
                        }),
        ExtractsNothing("inverted region gives null",
                        [](_qk_getcc_option* option) {
                            // Left 10 exceeds right 5 while top 10 and bottom 20 are in order, so
                            // one inverted axis is enough to reject the region.
                            option->region = _qk_rect{10, 10, 5, 20};
                        }),
        ExtractsNothing("empty region gives null",
                        [](_qk_getcc_option* option) {
                            // The point 3, 3 lies inside the first square. If the far edges
                            // counted as part of the region, this would find a set pixel instead
                            // of nothing.
                            option->region = _qk_rect{3, 3, 3, 3};
                        }),
        ExtractsNothing("two-pass mode on an inverted region gives null",
                        [](_qk_getcc_option* option) {
                            // Assigned, not added with |=, so the property holds exactly these two
                            // bits. The width here is 5 - 30 = -25, and the two-pass mode must
                            // turn it down as the plain mode does.
                            option->property = QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST;
                            option->region = _qk_rect{30, 0, 5, 20};
                        }),
        ExtractsNothing("sub-sampled grey image gives null",
                        [](_qk_getcc_option* option) {
                            // Static because the option keeps just the pointer and QKCCLineGet
                            // runs after this lambda has returned; a local image would already be
                            // released. It has the size of TwoSquares, so the region set at
                            // creation still fits.
                            static ImagePtr grey(QKImageGenerateEmpty(40, 20, QK_PIXEL_GREY, 0, 0));
                            // A non-zero byte keeps the buffer from being blank, so the null
                            // result is not merely that of an empty image.
                            grey->buffer[0] = 255;
                            option->image = grey.get();
                            option->x_factor = 8;
                        }),
        ExtractsNothing("limit above every pixel count removes every component",
                        [](_qk_getcc_option* option) {
                            // |= keeps QK_GETCC_BLACK from creation, so the squares are still
                            // searched for and then dropped by the limit.
                            option->property |= QK_GETCC_REMOVE_SMALL;
                            // Both squares have 3 * 3 = 9 pixels, so the limit equals their count,
                            // and the null result needs a component of exactly that size to be
                            // removed too. With none left, the list itself is null.
                            option->small_cc_limit = 9;
                        }),
        {"QKCCLineGet", "y factor 0 counts as 1 and factors past 32 stop there",
         [] {
             ImagePtr image = TwoSquares();
             // Both values fit in 8 bits, so the factors start out as 255 and 0 and the limits are
             // applied by the extraction.
             OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 255, 0));
             CCLinePtr list(QKCCLineGet(option.get()));
             ASSERT_NE(list, nullptr);
             // Read after the call on purpose: QKCCLineGet writes the factors it really used back
             // into the caller's option, so an option that is used again carries 32 and 1.
             EXPECT_EQ(option->x_factor, 32);
             EXPECT_EQ(option->y_factor, 1);
         }},
        {"QKCCLineGet", "negative small limit removes nothing",
         [] {
             ImagePtr image = TwoSquares();
             OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr,
                                                  QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL, 1, 1));
             // The removal bit is set, so the limit is really consulted. Taken as unsigned, -5
             // would be a huge limit and remove both squares; cc_count 2 shows it is compared as a
             // signed number.
             QKGetCCOptionRemoveSmallCCSet(option.get(), -5);
             CCLinePtr list(QKCCLineGet(option.get()));
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->cc_count, 2);
         }},
        {"QKCCLineGet", "region reaching past the image is clamped",
         [] {
             ImagePtr image = TwoSquares();
             // 65535 is the largest 16-bit value, far past 40 x 20, yet it is accepted as "up to
             // the edge" and both squares are found.
             _qk_rect region{0, 0, 65535, 65535};
             OptionPtr option(QKGetCCOptionCreate(image.get(), &region, QK_GETCC_BLACK, 1, 1));
             CCLinePtr list(QKCCLineGet(option.get()));
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->cc_count, 2);
         }},
    };
}

// Rows joins a group of hand-written rows with the group that EachPointerNull generates for
// QKCCLineBreak.
std::vector<ApiCase> ListRows() {
    return Rows({
        {
            {"QKCCLineNew", "null rectangle gives the empty rectangle",
             [] {
                 CCLinePtr list(QKCCLineNew(nullptr));
                 ASSERT_NE(list, nullptr);
                 // Near edges at 32767 and far edges at 0 are a neutral start for a union by
                 // minimum and maximum: joined with 10, 0, 15, 5 it gives exactly 10, 0, 15, 5.
                 EXPECT_TRUE(RectIs(list->rect, 32767, 32767, 0, 0));
             }},
            {"QKCCLineFree", "null list does nothing", [] { QKCCLineFree(nullptr); }},
            {"QKCCFree", "null component does nothing", [] { QKCCFree(nullptr); }},
            {"QKCCLineMerge", "null other changes nothing and sorts nothing",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // An order code is passed, yet the lefts keep their unsorted order, so a null
                 // `other` ends the call before sorting.
                 QKCCLineMerge(list.get(), nullptr, 101);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
             }},
            {"QKCCLineMerge", "null list leaves other as it was",
             [] {
                 CCLinePtr other = ThreeCCs();
                 // With no list to receive them, the components stay with `other`, whose handle
                 // still has to release them.
                 QKCCLineMerge(nullptr, other.get(), 101);
                 EXPECT_EQ(LeftsOf(other.get()), (std::vector<unsigned short>{30, 10, 20}));
                 EXPECT_EQ(other->cc_count, 3);
             }},
            {"QKCCLineMerge", "both lists null do nothing",
             [] { QKCCLineMerge(nullptr, nullptr, 101); }},
            {"QKCCLineMerge", "a list into itself changes nothing",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // Splicing a list onto its own tail would tie the links into a ring or count the
                 // components twice, giving 6; the unchanged order and count rule out both.
                 QKCCLineMerge(list.get(), list.get(), 101);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
                 EXPECT_EQ(list->cc_count, 3);
             }},
            {"QKCCLineSort", "null list does nothing", [] { QKCCLineSort(nullptr, 101); }},
            {"QKCCLineSort", "order code 0 changes nothing",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // Code 0 means "leave the order alone", which sets it apart from the unknown
                 // codes in the next two rows.
                 QKCCLineSort(list.get(), 0);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
             }},
            {"QKCCLineSort", "unknown order code 200 reverses the list",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // The result matches putting the components at the head one by one, as
                 // QKCCLineInsertCC does with an unknown code: 30, then 10 30, then 20 10 30.
                 QKCCLineSort(list.get(), 200);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{20, 10, 30}));
             }},
            {"QKCCLineSort", "unknown order code 9 reverses the list",
             [] {
                 CCLinePtr list = ThreeCCs();
                 QKCCLineSort(list.get(), 9);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{20, 10, 30}));
             }},
            {"QKCCLineInsertCC", "unknown order code puts the component at the head",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // The new component has no handle, because the list takes it over once it is
                 // linked.
                 QKCCLineInsertCC(list.get(), MakeCC(5, 0, 6, 1), 255, 1);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{5, 30, 10, 20}));
                 EXPECT_EQ(list->cc_count, 4);
             }},
            {"QKCCLineInsertCC", "null list leaves the component free",
             [] {
                 // Held by a handle, since a call without a list does not take the component over
                 // and the caller still has to release it.
                 CCPtr cc(MakeCC(1, 1, 2, 2));
                 QKCCLineInsertCC(nullptr, cc.get(), 101, 1);
                 EXPECT_EQ(cc->prev, nullptr);
                 EXPECT_EQ(cc->next, nullptr);
             }},
            {"QKCCLineInsertCC", "null component changes nothing",
             [] {
                 CCLinePtr list = ThreeCCs();
                 QKCCLineInsertCC(list.get(), nullptr, 101, 1);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
             }},
            {"QKCCLineInsertCC", "both null do nothing",
             [] { QKCCLineInsertCC(nullptr, nullptr, 101, 1); }},
            {"QKCCLineRemoveCC", "null list only detaches the component",
             [] {
                 CCPtr cc(MakeCC(1, 1, 2, 2));
                 // The third argument asks for release. It is 0 here because the handle still owns
                 // the component; with 1 it would be released twice.
                 QKCCLineRemoveCC(nullptr, cc.get(), 0, 1);
                 EXPECT_EQ(cc->next, nullptr);
             }},
            {"QKCCLineRemoveCC", "null list with release releases the component",
             [] {
                 // The count is taken before MakeCC allocates, so the two readings agree only if
                 // the call gave the component's memory back, even with no list.
                 const long live = qk_test_live_blocks();
                 QKCCLineRemoveCC(nullptr, MakeCC(1, 1, 2, 2), 1, 1);
                 EXPECT_EQ(qk_test_live_blocks(), live);
             }},
            {"QKCCLineRemoveCC", "null component only refreshes",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // A deliberately wrong count makes the refresh visible: it has to come back as 3,
                 // counted from the links.
                 list->cc_count = 0;
                 QKCCLineRemoveCC(list.get(), nullptr, 1, 1);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
                 EXPECT_EQ(list->cc_count, 3);
             }},
            {"QKCCLineRemoveCC", "both null do nothing",
             [] { QKCCLineRemoveCC(nullptr, nullptr, 1, 1); }},
            {"QKCCLineBreak", "inverted rectangle moves nothing",
             [] {
                 CCLinePtr list = ThreeCCs();
                 // With its edges swapped this rectangle would be 0, 0, 40, 5 and cover all three
                 // components, so the null result shows that inverted edges are not put in order.
                 _qk_rect rect{40, 5, 0, 0};
                 EXPECT_EQ(QKCCLineBreak(list.get(), &rect), nullptr);
                 EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
             }},
            {"QKCCLineCopy", "null list gives null",
             [] { EXPECT_EQ(QKCCLineCopy(nullptr, 1), nullptr); }},
            {"QKCCCopy", "null component gives null",
             [] { EXPECT_EQ(QKCCCopy(nullptr, 1), nullptr); }},
        },
        EachPointerNull(
            "QKCCLineBreak", {"list", "rect"},
            [](unsigned mask) {
                CCLinePtr list = ThreeCCs();
                // The rectangle covers all three components, so a null result comes from the null
                // argument, not from a lack of matches. Bit 0 of the mask stands for the list and
                // bit 1 for the rectangle.
                _qk_rect rect{0, 0, 100, 100};
                EXPECT_EQ(QKCCLineBreak(Or(mask, 0, list.get()), Or(mask, 1, &rect)), nullptr);
                EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{30, 10, 20}));
            }),
    });
}

// The rows create their images, options and lists inside their bodies, so building a table makes
// no library object and a row does not depend on another having run.
QK_API_TABLE(ComponentOptions, OptionRows());
QK_API_TABLE(ComponentExtraction, ExtractionRows());
QK_API_TABLE(ComponentLists, ListRows());

}  // namespace

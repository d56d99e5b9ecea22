/*
 * Turns a drawn PBM page into the other forms tests need: the analysis's bitmap, grey samples, and
 * the component list that the library's own extraction gives. Each function works from the page
 * alone and keeps no state between calls.
 */
#include "page_testing.h"

#include <algorithm>

#include "corpus.h"
#include "handles.h"

qkpage::Raster RasterFromPbm(const PbmPage& page) {
    qkpage::Raster raster;
    raster.width = page.width;
    raster.height = page.height;
    raster.stride = page.stride;
    raster.pixels = page.bits;
    raster.x_resolution = raster.y_resolution = 300;
    return raster;
}

namespace {

std::uint8_t sample(const PbmPage& page, int x, int y, int dark, int light) {
    return static_cast<std::uint8_t>(page.pixel(x, y) ? dark : light);
}

}  // namespace

// One byte a pixel, row after row without the padding of the page's stride. The generator starts
// from a fixed state, so equal arguments give equal samples.
std::vector<std::uint8_t> GreySamples(const PbmPage& page, int dark, int light, int noise) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(page.width) * page.height);
    unsigned state = 12345;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            state = state * 1103515245 + 12345;
            // A noise of 8 takes the remainder by 17, 0 to 16, and shifts it to -8 to 8.
            const int shift = noise ? static_cast<int>((state >> 16) % (2 * noise + 1)) - noise : 0;
            // Clamping keeps 250 + 8 at 255 instead of wrapping round to 2.
            grey[y * page.width + x] = static_cast<std::uint8_t>(
                std::min(255, std::max(0, sample(page, x, y, dark, light) + shift)));
        }
    return grey;
}

std::vector<qkpage::Component> LibraryComponents(const PbmPage& page) {
    ImagePtr image(ImageFromPbm(page));
    CCLinePtr list(QKCCLineGet(image.get()));
    QKCCLineSort(list.get(), QK_CC_ORDER_TOP_LEFT);
    std::vector<qkpage::Component> components;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
        // Run ends are exclusive, so a run from 3 to 7 adds 4 pixels.
        long pixels = 0;
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            pixels += run->end - run->start;
        components.push_back(qkpage::Component{
            qkpage::Box{cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom}, pixels});
    }
    return components;
}

#include "measures.h"

#include <algorithm>

#include "library_handles.h"

namespace qkpage {
namespace {

// Row-profile wiggles smaller than this share of the profile's maximum are smoothed away
// before its peaks are taken.
constexpr int kPeakToleranceDivisor = 4;

}  // namespace

Box BoxOf(const _qk_rect& rect) {
    return Box{rect.left, rect.top, rect.right, rect.bottom};
}

long PixelsOf(const _qk_cc* cc) {
    long pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    if (!cc->first_run && cc->row_region)
        for (int i = 0; i < cc->row_region->line_count; ++i)
            pixels += cc->row_region->lines[i].run_length;
    return pixels;
}

std::vector<Component> ComponentsOf(const _qk_cc_line* list) {
    std::vector<Component> components;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        components.push_back(Component{BoxOf(cc->rect), PixelsOf(cc)});
    return components;
}

std::vector<ComponentHoles> HolesOfLargest(_qk_cc_line* list) {
    std::vector<_qk_cc*> largest;
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        largest.push_back(cc);
    const auto area = [](const _qk_cc* cc) { return long{cc->width} * cc->height; };
    const std::size_t count = std::min<std::size_t>(largest.size(), kHoleComponents);
    std::partial_sort(largest.begin(), largest.begin() + count, largest.end(),
                      [&](const _qk_cc* a, const _qk_cc* b) { return area(a) > area(b); });
    std::vector<ComponentHoles> found;
    for (std::size_t i = 0; i < count; ++i) {
        ComponentHoles entry{Component{BoxOf(largest[i]->rect), PixelsOf(largest[i])}, {}};
        const CCLineHandle holes(QKCCFindHole(largest[i]));
        entry.holes = ComponentsOf(holes.get());
        found.push_back(std::move(entry));
    }
    return found;
}

std::vector<RowPeak> RowPeaks(_qk_image* image) {
    const int height = QKImageHeightGet(image);
    std::vector<unsigned short> profile(height, 0);
    QKImageProjection(image, nullptr, 0x1, profile.data());
    std::vector<int> signal(profile.begin(), profile.end());
    const int highest = signal.empty() ? 0 : *std::max_element(signal.begin(), signal.end());
    QKArrayRemoveSmallPeak(signal.data(), height,
                           static_cast<unsigned short>(highest / kPeakToleranceDivisor));
    const PeakArrayHandle peaks(
        QKPeakArrayFind(signal.data(), height, 0, height, QK_PEAK_PEAK | QK_PEAK_STRICT));
    std::vector<RowPeak> found;
    for (int i = 0; i < QKPeakArrayGetPeakNumber(peaks.get()); ++i) {
        // The ends of a signal count as lower than any sample, so a blank page, all 0, is
        // one peak: only rows with black pixels make peaks worth naming.
        const _qk_peak* peak = QKPeakArrayGetPeak(peaks.get(), i);
        if (peak->value > 0)
            found.push_back(RowPeak{peak->first_index, peak->last_index + 1, peak->value});
    }
    return found;
}

}  // namespace qkpage

#include "measures.h"

#include <algorithm>

#include "handles.h"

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
    // The library keeps the count modulo 65536, which is the count itself for a box of
    // fewer pixels.
    if (long{cc->width} * cc->height < 65536) return cc->pixel_count;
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

std::vector<Component> ComponentsOf(const std::vector<_qk_cc*>& components) {
    std::vector<Component> found;
    found.reserve(components.size());
    for (const _qk_cc* cc : components)
        found.push_back(Component{BoxOf(cc->rect), PixelsOf(cc)});
    return found;
}

std::vector<_qk_cc*> TopLeftOrder(_qk_cc_line* list) {
    std::vector<_qk_cc*> order;
    int right = 0, bottom = 0;
    for (_qk_cc* cc = list ? list->tail : nullptr; cc; cc = cc->prev) {
        order.push_back(cc);
        right = std::max<int>(right, cc->rect.left);
        bottom = std::max<int>(bottom, cc->rect.top);
    }
    std::vector<_qk_cc*> sorted(order.size());
    std::vector<std::size_t> start;
    // One stable counting sort by a key.
    const auto by = [&](auto key, int largest) {
        start.assign(static_cast<std::size_t>(largest) + 2, 0);
        for (const _qk_cc* cc : order)
            ++start[key(cc) + 1];
        for (std::size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        for (_qk_cc* cc : order)
            sorted[start[key(cc)]++] = cc;
        order.swap(sorted);
    };
    by([](const _qk_cc* cc) { return cc->rect.left; }, right);
    by([](const _qk_cc* cc) { return cc->rect.top; }, bottom);
    return order;
}

std::vector<ComponentHoles> HolesOfLargest(const std::vector<_qk_cc*>& components) {
    std::vector<std::size_t> by_area(components.size());
    for (std::size_t i = 0; i < by_area.size(); ++i)
        by_area[i] = i;
    const auto area = [&](std::size_t i) {
        return long{components[i]->width} * components[i]->height;
    };
    const std::size_t count = std::min<std::size_t>(by_area.size(), kHoleComponents);
    std::partial_sort(by_area.begin(), by_area.begin() + count, by_area.end(),
                      [&](std::size_t a, std::size_t b) {
                          return area(a) != area(b) ? area(a) > area(b) : a < b;
                      });
    std::vector<_qk_cc*> largest;
    for (std::size_t i = 0; i < count; ++i)
        largest.push_back(components[by_area[i]]);
    std::vector<ComponentHoles> found;
    for (std::size_t i = 0; i < count; ++i) {
        ComponentHoles entry{Component{BoxOf(largest[i]->rect), PixelsOf(largest[i])}, {}};
        const CCLinePtr holes(QKCCFindHole(largest[i]));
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
    const PeakArrayPtr peaks(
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

// Shape measures of components: aspect and density ratios, and the stroke width of a
// list as its most frequent run length.

#include <algorithm>
#include <cstdint>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

constexpr unsigned int kPercent = 100;
constexpr unsigned int kMaxAspect = 255;

}  // namespace

unsigned char QKCCAspectRatio(_qk_cc* cc) {
    if (!cc || cc->height == 0) return 0;
    const _qk_run_region* rows = QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    unsigned int widest = 0;
    for (unsigned int i = 0; i < cc->height; ++i)
        widest = std::max<unsigned int>(widest, cc_region_line(rows, i).extent);
    return static_cast<unsigned char>(std::min(kPercent * widest / cc->height, kMaxAspect));
}

int QKCCDensityRatio(_qk_cc* cc) {
    if (!cc) return 0;
    const std::uint32_t area = std::uint32_t{cc->height} * cc->width;
    if (area == 0) return 0;
    return static_cast<int>(kPercent * cc->pixel_count / area);
}

// The counters are 32 bits wide: a page holds far more than 65535 runs of the common
// stroke width, and 16-bit counters would wrap and pick a wrong length.
unsigned short QKCCLineStrokeWidth(_qk_cc_line* list, unsigned char flags) {
    if (!list) return 0;
    const unsigned int longest = std::max(list->max_height, list->max_width);
    QkScratch<std::uint32_t> histogram(longest + 1u);
    if (!histogram.ok()) return 0;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        if (flags & QK_CC_STROKE_ROWS)
            run_region_count_lengths(QKCCRunRegionGet(cc, QK_CC_ROW_REGION), histogram.get(),
                                     longest);
        if (flags & QK_CC_STROKE_COLUMNS)
            run_region_count_lengths(QKCCRunRegionGet(cc, QK_CC_COLUMN_REGION), histogram.get(),
                                     longest);
    }
    return run_length_mode(histogram.get(), longest);
}

// Shape measures of components: aspect and density ratios.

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
    // Building the regions on first demand frees the component's run chain, so pointers into that
    // chain do not survive this call.
    const _qk_run_region* rows = QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    unsigned int widest = 0;
    for (unsigned int i = 0; i < cc->height; ++i)
        widest = std::max<unsigned int>(widest, cc_region_line(rows, i).extent);
    // Capped before the narrowing cast: 30 over a height of 10 gives 255, where 300 would wrap to
    // 44.
    return static_cast<unsigned char>(std::min(kPercent * widest / cc->height, kMaxAspect));
}

int QKCCDensityRatio(_qk_cc* cc) {
    if (!cc) return 0;
    // Widened first because the product of two 16-bit sides can overflow int.
    const std::uint32_t area = std::uint32_t{cc->height} * cc->width;
    if (area == 0) return 0;
    return static_cast<int>(kPercent * cc->pixel_count / area);
}

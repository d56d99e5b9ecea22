// The outline of a run region: the stretches of lines that stay on one side of a level.

#include "runs/runs_internal.h"

namespace {

constexpr unsigned short kUseFirst = QK_FRAME_TOP;
constexpr unsigned short kUseLast = QK_FRAME_BOTTOM;
constexpr unsigned short kForward = QK_FRAME_FORWARD;

enum class Crossing { Above, Under };

// Whether the line at `pos` crosses `level`: its tested value, as a signed 16-bit
// value, is greater (Above) or less (Under) than the level. Empty lines, and
// positions outside a null or smaller region, never cross.
bool crosses(const _qk_run_region* region, unsigned int pos, unsigned short flags, short level,
             Crossing kind) {
    if (!region) return false;
    const _qk_run_line* line = run_region_line(region, pos);
    if (!line || line->run_count == 0) return false;
    short value;
    if (flags & kUseFirst)
        value = static_cast<short>(line->first);
    else if (flags & kUseLast)
        value = static_cast<short>(line->last);
    else
        return false;
    return kind == Crossing::Above ? value > level : value < level;
}

short stretch_end(const _qk_run_region* region, unsigned short flags, unsigned short from,
                  unsigned short to, short level, Crossing kind) {
    if (flags & kForward) {
        for (int i = from; i < to; ++i)
            if (crosses(region, static_cast<unsigned int>(i), flags, level, kind))
                return static_cast<short>(i - 1);
        return static_cast<short>(to - 1);
    }
    for (int i = to - 1; i >= from; --i)
        if (crosses(region, static_cast<unsigned int>(i), flags, level, kind))
            return static_cast<short>(i + 1);
    return static_cast<short>(from);
}

}  // namespace

unsigned short QKFrameUnderOrAboveLine(_qk_run_region* region, unsigned char above,
                                       unsigned short from, unsigned short to,
                                       unsigned short level) {
    if (!run_region_range_valid(region, from, to)) return from;
    for (unsigned int p = from; p < to; ++p) {
        const _qk_run_line* line = run_region_line(region, p);
        if (above) {
            if (line->run_count != 0 && line->first < level) return static_cast<unsigned short>(p);
        } else if (line->run_count == 0 || line->last > level) {
            return static_cast<unsigned short>(p);
        }
    }
    return to;
}

short QKFrameAboveLine(_qk_run_region* region, unsigned short flags, unsigned short from,
                       unsigned short to, short level) {
    return stretch_end(region, flags, from, to, level, Crossing::Above);
}

short QKFrameUnderLine(_qk_run_region* region, unsigned short flags, unsigned short from,
                       unsigned short to, short level) {
    return stretch_end(region, flags, from, to, level, Crossing::Under);
}

// The records of a run region, built for the two encoders, the copy and the component
// regions: the region with its lines, a line's run array and a line's summary values.
// They live apart from the region operations so that the encoders, which those
// operations call, do not call back into them.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

constexpr unsigned short kDirectionColumns = 90;

}  // namespace

_qk_run_region* run_region_create(const _qk_rect& rect, unsigned char color,
                                  unsigned short direction) {
    _qk_run_region* region = qk_alloc<_qk_run_region>();
    if (!region) return nullptr;
    region->rect = rect;
    region->color = color;
    region->direction = direction;
    region->line_count = static_cast<unsigned short>(
        direction == kDirectionColumns ? rect.right - rect.left : rect.bottom - rect.top);
    region->lines = qk_alloc<_qk_run_line>(region->line_count);
    if (!region->lines) {
        qk_free(region);
        return nullptr;
    }
    const unsigned short base = direction == kDirectionColumns ? rect.left : rect.top;
    for (unsigned int i = 0; i < region->line_count; ++i)
        region->lines[i].position = static_cast<unsigned short>(base + i);
    return region;
}

bool run_line_allocate(_qk_run_line* line, unsigned short count) {
    line->runs = qk_alloc<_qk_run>(count);
    line->run_count = line->runs ? count : 0;
    return line->runs != nullptr;
}

void run_line_summarise(_qk_run_line* line) {
    unsigned int covered = 0;
    for (unsigned int k = 0; k < line->run_count; ++k)
        covered += line->runs[k].end - line->runs[k].start;
    line->run_length = static_cast<unsigned short>(covered);
    if (line->run_count == 0) {
        line->first = line->last = line->extent = 0;
        return;
    }
    line->first = line->runs[0].start;
    line->last = line->runs[line->run_count - 1].end;
    line->extent = static_cast<unsigned short>(line->last - line->first);
}

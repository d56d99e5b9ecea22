// Run regions: encoding, release, copy and the most frequent run length. The records
// themselves are built in region_records.cpp, which the encoders call too.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// Builds, copies and frees run regions, and finds their most frequent run length. A region owns
// its line array and each line owns its runs. Creation sets up the record and the lines, an
// encoder then fills in the runs, and a failure at either stage releases what was already
// allocated, so callers get a complete region or null.
constexpr unsigned short kDirectionRows = 0;
constexpr unsigned short kDirectionColumns = 90;

}  // namespace

_qk_run_region* QKRunRegionGet(_qk_image* image, _qk_rect* rect, unsigned char color,
                               unsigned short direction) {
    if (!image) return nullptr;
    if (direction != kDirectionRows && direction != kDirectionColumns) return nullptr;
    // A null rectangle selects the whole image.
    const _qk_rect area = rect ? *rect : _qk_rect{0, 0, image->width, image->height};
    // Reading outside the image would leave its buffer; such a rectangle is refused.
    if (!qk_rect_inside_image(image, &area)) return nullptr;
    _qk_run_region* region = run_region_create(area, color, direction);
    if (!region) return nullptr;
    const bool filled =
        direction == kDirectionRows ? encode_rows(image, region) : encode_columns(image, region);
    if (!filled) {
        // Some lines may already own runs, so the full release is needed here, not just freeing
        // the record.
        QKRunRegionFree(region);
        return nullptr;
    }
    return region;
}

void QKRunRegionFree(_qk_run_region* region) {
    if (!region) return;
    if (region->lines) {
        // The runs go first, because their pointers are held in the line array freed next.
        for (unsigned int i = 0; i < region->line_count; ++i)
            qk_free(region->lines[i].runs);
    }
    qk_free(region->lines);
    qk_free(region);
}

_qk_run_region* run_region_copy(const _qk_run_region* region) {
    if (!region) return nullptr;
    _qk_run_region* copy = qk_alloc<_qk_run_region>();
    if (!copy) return nullptr;
    copy->rect = region->rect;
    copy->color = region->color;
    copy->direction = region->direction;
    copy->line_count = region->line_count;
    copy->lines = qk_alloc<_qk_run_line>(region->line_count);
    if (!copy->lines) {
        qk_free(copy);
        return nullptr;
    }
    for (unsigned int i = 0; i < region->line_count; ++i) {
        const _qk_run_line& from = region->lines[i];
        _qk_run_line& to = copy->lines[i];
        to.position = from.position;
        to.run_length = from.run_length;
        to.first = from.first;
        to.last = from.last;
        to.extent = from.extent;
        // This also sets run_count. On failure the lines not reached yet are still zeroed, which
        // lets the partial copy be released like a finished region.
        if (!run_line_allocate(&to, from.run_count)) {
            QKRunRegionFree(copy);
            return nullptr;
        }
        for (unsigned int k = 0; k < from.run_count; ++k)
            to.runs[k] = from.runs[k];
    }
    return copy;
}

void run_region_count_lengths(const _qk_run_region* region, std::uint32_t* histogram,
                              unsigned int longest) {
    if (!region || !region->lines) return;
    for (unsigned int i = 0; i < region->line_count; ++i) {
        const _qk_run_line& line = region->lines[i];
        for (unsigned int k = 0; k < line.run_count; ++k) {
            const int length = line.runs[k].end - line.runs[k].start;
            // The histogram needs longest + 1 entries. The sign is tested before the cast, so a
            // run whose end precedes its start is skipped and never used as an index.
            if (length >= 0 && static_cast<unsigned int>(length) <= longest) ++histogram[length];
        }
    }
}

unsigned short run_length_mode(const std::uint32_t* histogram, unsigned int longest) {
    unsigned int best = 0;
    // The strict comparison keeps the shorter length on a tie: counts 0, 4, 7, 7 for lengths 0 to
    // 3 give 2.
    for (unsigned int length = 1; length <= longest; ++length)
        if (histogram[length] > histogram[best]) best = length;
    return static_cast<unsigned short>(best);
}

// The counters are 32 bits wide: a page holds far more than 65535 runs of one length,
// and a 16-bit counter would wrap and pick a wrong length.
unsigned short QKRunRegionMostRunLength(_qk_run_region* region) {
    if (!region || !region->lines) return 0;
    // Runs lie along the lines, so the limit is the rectangle's height for columns and its width
    // for rows.
    const unsigned int longest =
        region->direction == kDirectionColumns
            ? static_cast<unsigned short>(region->rect.bottom - region->rect.top)
            : static_cast<unsigned short>(region->rect.right - region->rect.left);
    // Lengths 0 to longest each need a counter, so a width of 100 takes 101. Counting only adds,
    // and so relies on the array starting at zero.
    QkScratch<std::uint32_t> histogram(longest + 1u);
    if (!histogram.ok()) return 0;
    // A run longer than the rectangle cannot come from the encoder; it is not counted
    // rather than written past the histogram.
    run_region_count_lengths(region, histogram.get(), longest);
    return run_length_mode(histogram.get(), longest);
}

// Drawing and erasing a connected component from its runs.

#include "image/image_internal.h"

namespace {

// One run on image row `row` from column `start` to `end` - 1, both already shifted by
// the offsets. Rows outside the image and runs starting left of it are skipped; a run
// reaching past the right edge is cut there, so that no byte outside the line is
// touched (a wrapped colour line ends at its last byte).
void draw_run(_qk_image* image, long long row, long long start, long long end,
              unsigned char value) {
    if (row < 0 || row >= image->height || start < 0) return;
    const long long columns = image_line_columns(*image);
    if (end > columns) end = columns;
    if (end <= start) return;
    ImageStripeSet(image->line_table[row], static_cast<int>(start), static_cast<int>(end - start),
                   value);
}

void draw_cc(_qk_image* image, _qk_cc* cc, int x_offset, int y_offset, unsigned char value) {
    if (!image || !cc) return;
    if (const _qk_run_region* region = cc->row_region) {
        // Line i of the row region is row rect.top + i of the component.
        for (int i = 0; i < region->line_count; ++i) {
            const _qk_run_line& line = region->lines[i];
            const long long row = static_cast<long long>(cc->rect.top) + i - y_offset;
            for (int r = 0; r < line.run_count; ++r)
                draw_run(image, row, static_cast<long long>(line.runs[r].start) - x_offset,
                         static_cast<long long>(line.runs[r].end) - x_offset, value);
        }
        return;
    }
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        draw_run(image, static_cast<long long>(run->row) - y_offset,
                 static_cast<long long>(run->start) - x_offset,
                 static_cast<long long>(run->end) - x_offset, value);
}

}  // namespace

void QKImageCCSet(_qk_image* image, _qk_cc* cc, int x_offset, int y_offset) {
    draw_cc(image, cc, x_offset, y_offset, 1);
}

void QKImageCCClear(_qk_image* image, _qk_cc* cc, int x_offset, int y_offset) {
    draw_cc(image, cc, x_offset, y_offset, 0);
}

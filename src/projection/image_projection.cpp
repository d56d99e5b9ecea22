// Projection profiles of image rectangles: set pixels per row or per column.

#include "runs/runs_internal.h"

void QKImageProjection(_qk_image* image, _qk_rect* rect, int flags, unsigned short* values) {
    if (!image) return;
    const _qk_rect area = rect ? *rect : _qk_rect{0, 0, image->width, image->height};
    if (flags & QK_PROJ_ROWS)
        row_profile(image, &area, values);
    else if (flags & QK_PROJ_COLUMNS)
        column_profile(image, &area, values);
}

// Component extraction: the two entry points, the two-pass mode and the removal of
// border-touching and small components.

#include "cc/cc_internal.h"
#include "cc/extract_internal.h"
#include "frame/frame_internal.h"

namespace {

// A coarse pass on the sub-sampled image, then a full-resolution pass inside the
// rectangle of each coarse component, the results appended in coarse order. Null
// when memory runs out or nothing was found; the option's region and factors are
// restored either way.
_qk_cc_line* extract_coarse_first(_qk_getcc_option* option) {
    const _qk_rect saved_region = option->region;
    const unsigned char saved_x = option->x_factor;
    const unsigned char saved_y = option->y_factor;

    _qk_cc_line* coarse = nullptr;
    PassStatus status = extract_components(option, &coarse);
    _qk_cc_line* result = nullptr;
    if (status != PassStatus::kNoMemory) result = QKCCLineNew(nullptr);
    if (result) {
        option->x_factor = 1;
        option->y_factor = 1;
        for (_qk_cc* cc = coarse ? coarse->head : nullptr; cc; cc = cc->next) {
            option->region = cc->rect;
            _qk_cc_line* fine = nullptr;
            if (extract_components(option, &fine) == PassStatus::kNoMemory) {
                QKCCLineFree(result);
                result = nullptr;
                break;
            }
            if (fine) {
                QKCCLineMerge(result, fine, 0);
                QKCCLineFree(fine);
            }
        }
    }
    QKCCLineFree(coarse);
    option->region = saved_region;
    option->x_factor = saved_x;
    option->y_factor = saved_y;
    return result;
}

// Removes and releases every component that `drop` selects.
template <typename Drop>
void remove_components(_qk_cc_line* list, Drop drop) {
    _qk_cc* cc = list->head;
    while (cc) {
        _qk_cc* next = cc->next;
        if (drop(*cc)) QKCCLineRemoveCC(list, cc, 1, 0);
        cc = next;
    }
    cc_line_refresh(list);
}

}  // namespace

_qk_cc_line* QKCCLineGet(_qk_getcc_option* option) {
    if (!option || !option->image) return nullptr;
    _qk_cc_line* list = nullptr;
    if (option->property & QK_GETCC_COARSE_FIRST) {
        list = extract_coarse_first(option);
    } else if (option->property & (QK_GETCC_BLACK | QK_GETCC_WHITE)) {
        // Border components are dropped as the pass builds its list when it can: on a
        // page of clear pixels they hold nearly every run. The removal below finds
        // what is left to it.
        const _qk_rect stored = option->region;
        const bool drop = option->property & QK_GETCC_REMOVE_BORDER;
        extract_components(option, &list, drop ? &stored : nullptr);
    } else {
        return nullptr;
    }
    if (!list) return nullptr;

    if (option->property & QK_GETCC_REMOVE_BORDER) {
        // The region as stored, not as clamped: a side that reaches beyond the image
        // keeps the components at the image's edge.
        const _qk_rect region = option->region;
        remove_components(list, [&](const _qk_cc& cc) {
            return cc_box_touches_side(cc.rect.left, cc.rect.top, cc.rect.right, cc.rect.bottom,
                                       region);
        });
    }
    if (option->property & QK_GETCC_REMOVE_SMALL) {
        const int limit = option->small_cc_limit;
        remove_components(list, [&](const _qk_cc& cc) { return cc.pixel_count <= limit; });
    }
    if (!list->head) {
        QKCCLineFree(list);
        return nullptr;
    }
    return list;
}

_qk_cc_line* QKCCLineGet(_qk_image* image) {
    if (!image) return nullptr;
    _qk_getcc_option option{};
    option.image = image;
    QKRectAssign(&option.region, 0, 0, image->width, image->height);
    option.x_factor = 1;
    option.y_factor = 1;
    option.property = QK_GETCC_BLACK;
    _qk_cc_line* list = QKCCLineGet(&option);
    if (list) list->option = nullptr;
    return list;
}

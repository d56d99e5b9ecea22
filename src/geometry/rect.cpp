// Rectangles and points: creation, assignment, conversion, shift, merge and tests.

#include "frame/frame_internal.h"
#include "geometry/geometry_internal.h"

namespace {

// Creates, copies, converts, moves, merges and compares rectangles whose edges are 16-bit unsigned
// values. Incoming int coordinates pass through small helpers that settle what happens out of
// range: plain assignment keeps the low 16 bits, conversion from a tagRECT first turns negatives
// into 0, and a shift stops at 0. The copying overloads share one routine that can widen the
// result to byte boundaries. New points and rectangles come from the library's allocator and go
// back through the matching free function. Nothing here checks that left is below right or top
// below bottom.
unsigned short low16(int value) {
    return static_cast<unsigned short>(value);
}

// Each source field is read before the same target field is written, so a rectangle can be aligned
// in place.
void assign_aligned(_qk_rect& target, const _qk_rect& source, unsigned char byte_align) {
    target.top = source.top;
    target.bottom = source.bottom;
    if (byte_align) {
        // Left rounds down and right rounds up to a multiple of 8, so the original columns stay
        // covered: 13..21 becomes 8..24.
        target.left = static_cast<unsigned short>(source.left & ~7);
        target.right = low16((source.right + 7) & ~7);
    } else {
        target.left = source.left;
        target.right = source.right;
    }
}

// A coordinate moved by d: stops at 0 going down, wraps past 65535 going up.
// Compared in 64 bits so that an offset of INT_MIN or a sum past INT_MAX stays exact.
unsigned short shifted(unsigned short c, int d) {
    const long long moved = static_cast<long long>(c) + d;
    if (moved < 0) return 0;
    return static_cast<unsigned short>(moved);
}

unsigned short from_signed(int value) {
    return value < 0 ? 0 : low16(value);
}

}  // namespace

_qk_point* QKPointNew(int x, int y) {
    _qk_point* point = qk_alloc<_qk_point>();
    if (!point) return nullptr;
    point->x = x;
    point->y = y;
    return point;
}

unsigned char QKPointFree(_qk_point* point) {
    qk_free(point);
    return 1;
}

_qk_rect* QKRectNew(int left, int top, int right, int bottom) {
    _qk_rect* rect = qk_alloc<_qk_rect>();
    if (!rect) return nullptr;
    QKRectAssign(rect, left, top, right, bottom);
    return rect;
}

unsigned char QKRectFree(_qk_rect* rect) {
    qk_free(rect);
    return 1;
}

void QKRectInit(_qk_rect* rect) {
    if (!rect) return;
    *rect = qk_empty_rect();
}

void QKRectAssign(_qk_rect* rect, int left, int top, int right, int bottom) {
    if (!rect) return;
    rect->left = low16(left);
    rect->top = low16(top);
    rect->right = low16(right);
    rect->bottom = low16(bottom);
}

void QKRectAssign(_qk_rect* target, _qk_rect* source, unsigned char byte_align) {
    if (!target || !source) return;
    assign_aligned(*target, *source, byte_align);
}

void QKRectAssign(_qk_rect* target, _qk_rect source, unsigned char byte_align) {
    if (!target) return;
    assign_aligned(*target, source, byte_align);
}

void QKRectAssign(_qk_rect& target, _qk_rect source, unsigned char byte_align) {
    assign_aligned(target, source, byte_align);
}

_qk_rect* Rect2QKRect(tagRECT* source, _qk_rect* target) {
    if (!source || !target) return target;
    target->left = from_signed(source->left);
    target->top = from_signed(source->top);
    target->right = from_signed(source->right);
    target->bottom = from_signed(source->bottom);
    return target;
}

tagRECT* QKRect2Rect(_qk_rect* source, tagRECT* target) {
    if (!source || !target) return target;
    target->left = source->left;
    target->top = source->top;
    target->right = source->right;
    target->bottom = source->bottom;
    return target;
}

void QKRectShift(_qk_rect* rect, int dx, int dy) {
    if (!rect) return;
    // Each edge moves on its own, so a rectangle pushed against 0 shrinks: 5..20 shifted by -10
    // becomes 0..10.
    rect->left = shifted(rect->left, dx);
    rect->right = shifted(rect->right, dx);
    rect->top = shifted(rect->top, dy);
    rect->bottom = shifted(rect->bottom, dy);
}

_qk_rect* QKRectMerge(_qk_rect* target, _qk_rect* source) {
    if (!target || !source) return target;
    // A target with neither width nor height counts as empty and restarts from the empty box.
    // Otherwise an all-zero target would hold left and top at 0; this way merging 10,20,30,40 into
    // it gives exactly that rectangle. A target with zero width but some height is kept as it is.
    if (target->top == target->bottom && target->left == target->right) *target = qk_empty_rect();
    if (source->top < target->top) target->top = source->top;
    if (source->bottom > target->bottom) target->bottom = source->bottom;
    if (source->left < target->left) target->left = source->left;
    if (source->right > target->right) target->right = source->right;
    return target;
}

unsigned char QKRectEqu(_qk_rect* a, _qk_rect* b) {
    if (!a || !b) return 0;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

unsigned char QKRectIn(_qk_rect* inner, _qk_rect* outer, unsigned char axes) {
    if (!inner || !outer) return 0;
    // Shared edges count as inside. An axis whose bit is clear is not tested, so axes of 0 gives
    // 1.
    if ((axes & QK_AXIS_HORIZONTAL) && (inner->left < outer->left || inner->right > outer->right))
        return 0;
    if ((axes & QK_AXIS_VERTICAL) && (inner->top < outer->top || inner->bottom > outer->bottom))
        return 0;
    return 1;
}

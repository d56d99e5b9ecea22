#ifndef QK_TESTS_CC_LISTS_H
#define QK_TESTS_CC_LISTS_H

// Building and reading component lists in tests: owning handles, components made
// from a rectangle, lists linked from components, and a chain reader that checks
// the links on the way.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame_internal.h"
#include "handles.h"
#include "qktoolbox.h"

// A free component with the given rectangle, matching height and width, and a pixel
// count; no pixel data. Released by QKCCFree (or by the list it goes into).
inline _qk_cc* MakeCC(unsigned short left, unsigned short top, unsigned short right,
                      unsigned short bottom, unsigned short pixel_count = 0) {
    _qk_cc* cc = qk_alloc<_qk_cc>();
    cc->rect = _qk_rect{left, top, right, bottom};
    cc->height = static_cast<unsigned short>(bottom - top);
    cc->width = static_cast<unsigned short>(right - left);
    cc->pixel_count = pixel_count;
    return cc;
}

// Appends a run node to the end of the component's chain (rectangle and counts are
// not touched).
inline void AppendRun(_qk_cc* cc, unsigned short start, unsigned short end, unsigned short row) {
    _qk_cc_run* run = qk_alloc<_qk_cc_run>();
    *run = _qk_cc_run{start, end, row, nullptr};
    if (cc->last_run)
        cc->last_run->next = run;
    else
        cc->first_run = run;
    cc->last_run = run;
}

// A list holding `ccs` in this order, linked directly (summary fields untouched,
// so cc_count stays 0 unless the caller refreshes).
inline _qk_cc_line* LinkList(const std::vector<_qk_cc*>& ccs) {
    _qk_cc_line* list = QKCCLineNew(nullptr);
    for (_qk_cc* cc : ccs) {
        cc->prev = list->tail;
        cc->next = nullptr;
        if (list->tail)
            list->tail->next = cc;
        else
            list->head = cc;
        list->tail = cc;
    }
    return list;
}

// The components of `list` from head to tail. Fails the test when the backward
// links, the head's or the tail's do not match the forward chain.
inline std::vector<_qk_cc*> Chain(const _qk_cc_line* list) {
    std::vector<_qk_cc*> ccs;
    const _qk_cc* prev = nullptr;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        EXPECT_EQ(cc->prev, prev) << "backward link of component " << ccs.size();
        ccs.push_back(cc);
        prev = cc;
    }
    EXPECT_EQ(list->tail, prev) << "tail";
    return ccs;
}

// The left edges of the components of `list`, head to tail (links checked by Chain).
inline std::vector<unsigned short> LeftsOf(const _qk_cc_line* list) {
    std::vector<unsigned short> lefts;
    for (const _qk_cc* cc : Chain(list))
        lefts.push_back(cc->rect.left);
    return lefts;
}

inline bool RectIs(const _qk_rect& r, unsigned short left, unsigned short top, unsigned short right,
                   unsigned short bottom) {
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

inline std::string RectText(const _qk_rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Everything a list holds, as text: its summary, and each component's rectangle,
// sizes, pixel count, run chain and the runs of its row region.
inline std::string ListText(const _qk_cc_line* list) {
    if (!list) return "null";
    std::string text = RectText(list->rect) + " n" + std::to_string(list->cc_count) + " h" +
                       std::to_string(list->max_height) + "/" + std::to_string(list->mean_height) +
                       " w" + std::to_string(list->max_width) + "/" +
                       std::to_string(list->mean_width) + ":";
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        text += " [" + RectText(cc->rect) + " " + std::to_string(cc->width) + "x" +
                std::to_string(cc->height) + " " + std::to_string(cc->pixel_count);
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            text += " " + std::to_string(run->row) + ":" + std::to_string(run->start) + "-" +
                    std::to_string(run->end);
        const _qk_run_region* rows = cc->row_region;
        for (int i = 0; rows && i < rows->line_count; ++i)
            for (int k = 0; k < rows->lines[i].run_count; ++k)
                text += " r" + std::to_string(rows->lines[i].position) + ":" +
                        std::to_string(rows->lines[i].runs[k].start) + "-" +
                        std::to_string(rows->lines[i].runs[k].end);
        text += "]";
    }
    return text;
}

#endif

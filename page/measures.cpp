/*
 * Reduces the library's component lists, run chains and row projection to the plain boxes, counts
 * and runs that the page analysis works with. Components arrive as a linked list or as a vector of
 * pointers, and the same two helpers turn each one, holes included, into its box and exact pixel
 * count. The top-left order and the column runs both come from counting sorts over coordinates,
 * built on running sums. The results hold copied numbers, except for the top-left order, which
 * points at the caller's components.
 */
#include "measures.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "handles.h"

namespace qkpage {
namespace {

// Row-profile wiggles smaller than this share of the profile's maximum are smoothed away
// before its peaks are taken.
constexpr int kPeakToleranceDivisor = 4;

}  // namespace

Box BoxOf(const _qk_rect& rect) {
    return Box{rect.left, rect.top, rect.right, rect.bottom};
}

long PixelsOf(const _qk_cc* cc) {
    // The library keeps the count modulo 65536, which is the count itself for a box of
    // fewer pixels.
    if (long{cc->width} * cc->height < 65536) return cc->pixel_count;
    // A box of 65536 pixels or more may hold a count that has wrapped, so the run lengths are
    // added up instead: a solid 300 by 300 component has 90000 pixels, which modulo 65536 would
    // read 24464.
    long pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    // An empty chain does not by itself mean no pixels, so the row region is tried next; with
    // neither of them the result is 0.
    if (!cc->first_run && cc->row_region)
        for (int i = 0; i < cc->row_region->line_count; ++i)
            pixels += cc->row_region->lines[i].run_length;
    return pixels;
}

std::vector<Component> ComponentsOf(const _qk_cc_line* list) {
    std::vector<Component> components;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        components.push_back(Component{BoxOf(cc->rect), PixelsOf(cc)});
    return components;
}

std::vector<Component> ComponentsOf(const std::vector<_qk_cc*>& components) {
    std::vector<Component> found;
    found.reserve(components.size());
    for (const _qk_cc* cc : components)
        found.push_back(Component{BoxOf(cc->rect), PixelsOf(cc)});
    return found;
}

std::vector<_qk_cc*> TopLeftOrder(_qk_cc_line* list) {
    std::vector<_qk_cc*> order;
    int right = 0, bottom = 0;
    // The same walk finds the largest left and top, which set the length of the count arrays. A
    // null or empty list leaves both at 0 and the sorts run over nothing.
    for (_qk_cc* cc = list ? list->tail : nullptr; cc; cc = cc->prev) {
        order.push_back(cc);
        right = std::max<int>(right, cc->rect.left);
        bottom = std::max<int>(bottom, cc->rect.top);
    }
    std::vector<_qk_cc*> sorted(order.size());
    std::vector<std::size_t> start;
    // One stable counting sort by a key.
    const auto by = [&](auto key, int largest) {
        // Keys run from 0 to `largest` and each is counted one slot up, hence two extra entries.
        // After the running sum start[k] is the number of smaller keys, which is the first place
        // for key k: keys 3, 1, 3 give start[1] = 0 and start[3] = 1.
        start.assign(static_cast<std::size_t>(largest) + 2, 0);
        for (const _qk_cc* cc : order)
            ++start[key(cc) + 1];
        for (std::size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        // Components with equal keys are placed in the order they are met. The sort by top depends
        // on this to keep the order by left among equal tops.
        for (_qk_cc* cc : order)
            sorted[start[key(cc)]++] = cc;
        // The result becomes the input of the next pass, and the old order is left as space to
        // overwrite.
        order.swap(sorted);
    };
    by([](const _qk_cc* cc) { return cc->rect.left; }, right);
    by([](const _qk_cc* cc) { return cc->rect.top; }, bottom);
    return order;
}

std::vector<ComponentHoles> HolesOfLargest(const std::vector<_qk_cc*>& components) {
    std::vector<std::size_t> by_area(components.size());
    for (std::size_t i = 0; i < by_area.size(); ++i)
        by_area[i] = i;
    const auto area = [&](std::size_t i) {
        return long{components[i]->width} * components[i]->height;
    };
    // Capped at the number of components, so the middle of the partial sort stays within the
    // range.
    const std::size_t count = std::min<std::size_t>(by_area.size(), kHoleComponents);
    std::partial_sort(by_area.begin(), by_area.begin() + count, by_area.end(),
                      [&](std::size_t a, std::size_t b) {
                          // std::partial_sort is not stable, so the index decides between equal
                          // areas.
                          return area(a) != area(b) ? area(a) > area(b) : a < b;
                      });
    std::vector<_qk_cc*> largest;
    for (std::size_t i = 0; i < count; ++i)
        largest.push_back(components[by_area[i]]);
    std::vector<ComponentHoles> found;
    for (std::size_t i = 0; i < count; ++i) {
        ComponentHoles entry{Component{BoxOf(largest[i]->rect), PixelsOf(largest[i])}, {}};
        const CCLinePtr holes(QKCCFindHole(largest[i]));
        // The entry takes boxes and counts, not pointers, so it does not depend on how long
        // `holes` keeps its list.
        entry.holes = ComponentsOf(holes.get());
        found.push_back(std::move(entry));
    }
    return found;
}

namespace {

// The parts of the sorted, disjoint runs `a` that no run of `b` covers, in order.
void uncovered(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b,
               std::vector<std::pair<int, int>>& out) {
    // `out` is cleared before the inputs are read, so it must be a different vector from `a` and
    // `b`.
    out.clear();
    std::size_t k = 0;
    for (const auto& [from, to] : a) {
        int x = from;
        // `k` never moves back: a run of `b` that ends at or before this start also ends before
        // the later runs of `a`.
        while (k < b.size() && b[k].second <= x)
            ++k;
        // A second index looks ahead, because a run of `b` can reach past this run and cover part
        // of the next one too. For [2, 10) against [0, 4) and [6, 7), x moves to 4, [4, 6) is put
        // out, x moves to 7 and [7, 10) is left for the end.
        for (std::size_t m = k; m < b.size() && b[m].first < to; ++m) {
            if (b[m].first > x) out.emplace_back(x, b[m].first);
            x = std::max(x, b[m].second);
        }
        if (x < to) out.emplace_back(x, to);
    }
}

}  // namespace

std::vector<ColumnRun> ColumnRuns(_qk_cc* cc) {
    std::vector<ColumnRun> runs;
    if (!cc->first_run) {
        const _qk_run_region* region = QKCCRunRegionGet(cc, QK_CC_COLUMN_REGION);
        if (!region) return runs;
        for (int i = 0; i < region->line_count; ++i)
            for (int k = 0; k < region->lines[i].run_count; ++k)
                runs.push_back(ColumnRun{region->lines[i].position, region->lines[i].runs[k].start,
                                         region->lines[i].runs[k].end});
        return runs;
    }
    // Rows top to bottom (the chain's order), each against the row above it.
    const int left = cc->rect.left;
    // The row at which the open run of each column started, indexed from the box's left. An entry
    // has meaning only while the row above covers its column.
    std::vector<int> began(static_cast<std::size_t>(cc->rect.right - left) + 1, 0);
    std::vector<std::pair<int, int>> above, row, changed;
    const _qk_cc_run* run = cc->first_run;
    // Rows are stepped one by one, not from run to run, so that a row without runs would close the
    // columns above it. The loop ends at the break below.
    for (int y = run->row;; ++y) {
        row.clear();
        for (; run && run->row == y; run = run->next)
            row.emplace_back(run->start, run->end);
        uncovered(row, above, changed);
        for (const auto& [from, to] : changed)
            for (int x = from; x < to; ++x)
                began[x - left] = y;
        // Columns that close here were covered above and those that opened were not, so no start
        // is overwritten before it is used. The end is exclusive: a column covered in rows 5 to 7
        // closes at y = 8 as 5, 8.
        uncovered(above, row, changed);
        for (const auto& [from, to] : changed)
            for (int x = from; x < to; ++x)
                runs.push_back(ColumnRun{x, began[x - left], y});
        // Leaving only after an empty row has been compared lets the runs that reach the last row
        // be closed too.
        if (row.empty() && !run) break;
        std::swap(above, row);
    }
    // Column after column (a counting sort, stable: a column's runs end in increasing rows).
    std::vector<std::size_t> first(began.size() + 1, 0);
    for (const ColumnRun& r : runs)
        ++first[r.column - left + 1];
    for (std::size_t c = 1; c < first.size(); ++c)
        first[c] += first[c - 1];
    std::vector<ColumnRun> sorted(runs.size());
    for (const ColumnRun& r : runs)
        sorted[first[r.column - left]++] = r;
    return sorted;
}

std::vector<RowPeak> RowPeaks(_qk_image* image) {
    const int height = QKImageHeightGet(image);
    std::vector<unsigned short> profile(height, 0);
    QKImageProjection(image, nullptr, 0x1, profile.data());
    std::vector<int> signal(profile.begin(), profile.end());
    // An empty range has no maximum to read, so a signal without rows gets 0. A maximum of 200
    // gives a tolerance of 50, and one below 4 gives 0.
    const int highest = signal.empty() ? 0 : *std::max_element(signal.begin(), signal.end());
    QKArrayRemoveSmallPeak(signal.data(), height,
                           static_cast<unsigned short>(highest / kPeakToleranceDivisor));
    const PeakArrayPtr peaks(
        QKPeakArrayFind(signal.data(), height, 0, height, QK_PEAK_PEAK | QK_PEAK_STRICT));
    std::vector<RowPeak> found;
    for (int i = 0; i < QKPeakArrayGetPeakNumber(peaks.get()); ++i) {
        // The ends of a signal count as lower than any sample, so a blank page, all 0, is
        // one peak: only rows with black pixels make peaks worth naming.
        const _qk_peak* peak = QKPeakArrayGetPeak(peaks.get(), i);
        if (peak->value > 0)
            found.push_back(RowPeak{peak->first_index, peak->last_index + 1, peak->value});
    }
    return found;
}

}  // namespace qkpage

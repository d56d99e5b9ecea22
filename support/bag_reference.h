#ifndef QK_SUPPORT_BAG_REFERENCE_H
#define QK_SUPPORT_BAG_REFERENCE_H

// The bag's stacking rule and its stable score sort written out over standard
// containers, for the tests and the fuzz target to check the library's lists against.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <ostream>
#include <utility>
#include <vector>

#include "qktoolbox.h"

namespace bag_reference {

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

// ---- The stacking rule and the sort, written out over standard containers ----

// One pass of the rule over a list of boxes with its side chain.
class Stacker {
  public:
    void AddRun(int l, int t, int r, int b) {
        if (!main_.empty()) {
            if (b == t + 1) {
                for (auto it = main_.begin(); it != main_.end();) {
                    Box& e = *it;
                    if (r == l + 1) {
                        const Step step = ColumnRule(e, l, t, b);
                        if (step == Step::kAbsorbed) return;
                        if (step == Step::kSetAside) {
                            it = SetAside(it);
                            continue;
                        }
                    }
                    if (e.left == l && e.right == r && e.bottom == t) {
                        e.bottom = t + 1;
                        return;
                    }
                    if (t - e.bottom > 1) {
                        it = SetAside(it);
                        continue;
                    }
                    ++it;
                }
            } else if (r == l + 1) {
                for (auto it = main_.begin(); it != main_.end();) {
                    const Step step = ColumnRule(*it, l, t, b);
                    if (step == Step::kAbsorbed) return;
                    it = step == Step::kSetAside ? SetAside(it) : std::next(it);
                }
            }
        }
        main_.push_back(Box{l, t, r, b});
    }

    // The boxes after the side chain has come back.
    std::vector<Box> Restored() const {
        std::vector<Box> boxes(main_.begin(), main_.end());
        boxes.insert(boxes.end(), aside_.begin(), aside_.end());
        return boxes;
    }

  private:
    enum class Step { kAbsorbed, kSetAside, kNone };

    // The one-column rule, for single pixels and taller one-column runs alike: box e
    // against the run [l, l + 1) x [t, b).
    static Step ColumnRule(Box& e, int l, int t, int b) {
        if (e.top == t && e.bottom == b && e.right == l) {
            e.right = l + 1;
            return Step::kAbsorbed;
        }
        return l - e.right > 1 ? Step::kSetAside : Step::kNone;
    }

    std::list<Box>::iterator SetAside(std::list<Box>::iterator it) {
        aside_.push_front(*it);
        return main_.erase(it);
    }

    std::list<Box> main_;
    std::list<Box> aside_;
};

inline double HorizontalScore(const Box& b) {
    return (b.right - b.left) * std::log(b.bottom - b.top + 1.0);
}
inline double VerticalScore(const Box& b) {
    return (b.bottom - b.top) * std::log(b.right - b.left + 1.0);
}

// The list sort: each box re-inserted before the first one scoring strictly less.
inline std::vector<Box> SortedByScore(const std::vector<Box>& boxes, double (*score)(const Box&)) {
    std::vector<Box> sorted;
    for (const Box& box : boxes) {
        auto place = sorted.begin();
        while (place != sorted.end() && !(score(*place) < score(box)))
            ++place;
        sorted.insert(place, box);
    }
    return sorted;
}

// The same order for scores that are all numbers (no NaN), where the insertion rule
// is a stable sort by descending score, in n log n: for large lists.
inline std::vector<Box> StableSortedByScore(std::vector<Box> boxes, double (*score)(const Box&)) {
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const Box& a, const Box& b) { return score(a) > score(b); });
    return boxes;
}

// The maximal runs [start, end) of pixels equal to `color` along one line.
template <typename Pixel>
inline std::vector<std::pair<int, int>> Runs(int length, bool color, Pixel pixel) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < length;) {
        if (pixel(i) != color) {
            ++i;
            continue;
        }
        int end = i;
        while (end < length && pixel(end) == color)
            ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

struct Lists {
    std::vector<Box> horizontal, vertical;
};

// `large`: the stable sort in place of the insertion rule (the rectangles of a fill
// all score numbers).
inline Lists TranscribedFill(_qk_image* image, const _qk_rect& rect, bool color, int min_h,
                             int min_v, bool large = false) {
    auto set = [&](int x, int y) { return QKImagePixelGet(image, x, y) != 0; };
    Stacker rows;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (auto [s, e] :
             Runs(rect.right - rect.left, color, [&](int i) { return set(rect.left + i, y); }))
            if (e - s >= min_h) rows.AddRun(rect.left + s, y, rect.left + e, y + 1);
    Stacker columns;
    for (int x = rect.left; x < rect.right; ++x)
        for (auto [s, e] :
             Runs(rect.bottom - rect.top, color, [&](int i) { return set(x, rect.top + i); }))
            if (e - s >= min_v) columns.AddRun(x, rect.top + s, x + 1, rect.top + e);
    if (large)
        return {StableSortedByScore(rows.Restored(), HorizontalScore),
                StableSortedByScore(columns.Restored(), VerticalScore)};
    return {SortedByScore(rows.Restored(), HorizontalScore),
            SortedByScore(columns.Restored(), VerticalScore)};
}

}  // namespace bag_reference

#endif

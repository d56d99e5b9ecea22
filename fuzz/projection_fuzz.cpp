// Fuzz target for projection profiles, compact rectangles and cut runs: random images
// and rectangles, profiles of the image, of its run regions in both directions and of
// its component list under each weighting, added onto random starting values; the
// compact rectangle and the cut runs of the image and of the list, against the
// pixel-by-pixel profiles and the stretch rule of the run finder.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "qktoolbox.h"
#include "runs_reference.h"

namespace {

using Profile = std::vector<unsigned short>;

// The profile of `rect` by the pixels: rows for `rows`, else columns.
Profile pixel_profile(_qk_image* image, const _qk_rect& r, bool rows) {
    return rows ? RefRowProfile(image, r) : RefColumnProfile(image, r);
}

Profile added(Profile base, const Profile& more) {
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<unsigned short>(base[i] + more[i]);
    return base;
}

// The list profile under a weighting, from the components' rectangles and pixels.
Profile list_profile(const _qk_cc_line* list, int flags, bool rows) {
    const int base = rows ? list->rect.top : list->rect.left;
    Profile out(rows ? list->rect.bottom - list->rect.top : list->rect.right - list->rect.left, 0);
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        const int from = rows ? cc->rect.top : cc->rect.left,
                  to = rows ? cc->rect.bottom : cc->rect.right;
        for (int p = from; p < to; ++p) {
            unsigned short add;
            if (flags & 0x100) {
                add = 1;
            } else if (flags & 0x200 || !(flags & 0x400)) {
                add = rows ? cc->width : cc->height;
            } else {
                // The component's own pixels on that line: those of its rectangle that the
                // image has set and that belong to it (a connected component owns every set
                // pixel of its rectangle joined to it; the region build draws exactly its runs).
                add = 0;
                for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
                    for (int x = run->start; x < run->end; ++x)
                        if ((rows ? run->row : x) == p) ++add;
            }
            out[p - base] = static_cast<unsigned short>(out[p - base] + add);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = in.in(1, 60), height = in.in(1, 30);
    _qk_rect r;
    r.left = static_cast<unsigned short>(in.in(0, width));
    r.top = static_cast<unsigned short>(in.in(0, height));
    r.right = static_cast<unsigned short>(in.in(r.left, width));
    r.bottom = static_cast<unsigned short>(in.in(r.top, height));
    const int flags = in.word() | in.byte() << 16;
    const bool rows = flags & 0x1, any = flags & 0x3;
    const bool above = in.byte() & 1;
    const auto threshold = static_cast<unsigned short>(in.in(0, 4));
    const auto min_gap = static_cast<unsigned short>(in.in(0, 4));
    _qk_image* image = in.image(width, height);
    const int length = rows ? r.bottom - r.top : r.right - r.left;

    // Image profile, added onto random values.
    Profile start(length + 1);
    for (unsigned short& v : start)
        v = static_cast<unsigned short>(in.byte() % 4 == 0 ? in.word() : 0);
    Profile values = start;
    QKImageProjection(image, &r, flags, values.data());
    Profile expected = start;
    if (any) {
        Profile more = pixel_profile(image, r, rows);
        more.push_back(0);
        expected = added(start, more);
    }
    check(values == expected);

    // Region profiles of both directions give the same counts.
    for (unsigned short direction : {QK_RUNS_HORIZONTAL, QK_RUNS_VERTICAL}) {
        _qk_run_region* region = QKRunRegionGet(image, &r, 1, direction);
        check(region != nullptr);
        Profile got = start;
        QKRunRegionProjection(region, flags, got.data());
        check(got == expected);
        QKRunRegionFree(region);
    }

    // Cut runs of the image profile.
    std::vector<unsigned short> runs(2 * ((length + 1) / 2) + 2, 0xEEEE);
    const unsigned short count =
        QKImageFindCutPoint(image, &r, flags, runs.data(), above, threshold, min_gap);
    if (!any) {
        check(count == 0);
    } else {
        const RunList want = RefRunsGet(pixel_profile(image, r, rows), above, threshold, min_gap);
        const int shift = rows ? r.top : r.left;
        check(count == want.size());
        for (size_t k = 0; k < want.size(); ++k)
            check(runs[2 * k] == want[k].first + shift &&
                  runs[2 * k + 1] == want[k].second + shift);
    }

    // The compact rectangle: the bounding box of the set pixels along the flagged axes.
    _qk_rect compact = r;
    QKImageGetCompactRect(image, &compact, flags);
    _qk_rect want = r;
    if (flags & 0x2) {
        const Profile columns = RefColumnProfile(image, want);
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            if (columns[i]) last = i, first = first < 0 ? i : first;
        if (first >= 0)
            want.left = static_cast<unsigned short>(r.left + first),
            want.right = static_cast<unsigned short>(r.left + last + 1);
    }
    if (flags & 0x1) {
        const Profile row_counts = RefRowProfile(image, want);
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(row_counts.size()); ++i)
            if (row_counts[i]) last = i, first = first < 0 ? i : first;
        if (first >= 0)
            want.top = static_cast<unsigned short>(r.top + first),
            want.bottom = static_cast<unsigned short>(r.top + last + 1);
    }
    check(QKRectEqu(&compact, &want));

    // The component list of the image: profiles and projection cuts.
    _qk_cc_line* list = QKCCLineGet(image);
    if (list) {
        const int list_flags = flags & ~0x400;  // the pixel weighting builds regions: checked below
        for (int f : {list_flags, flags}) {
            const bool list_rows = f & 0x1;
            Profile got(
                list_rows ? list->rect.bottom - list->rect.top : list->rect.right - list->rect.left,
                0);
            const Profile want_profile = (f & 0x3) ? list_profile(list, f, list_rows) : got;
            QKCCLineProjection(list, f, got.data());
            check(got == want_profile);
        }
        _qk_array* row_cuts = nullptr;
        _qk_array* column_cuts = nullptr;
        const bool ask_rows = in.byte() & 1, ask_columns = in.byte() & 1;
        QKCCLineGetProjectionCuts(list, list_flags, ask_rows ? &row_cuts : nullptr,
                                  ask_columns ? &column_cuts : nullptr);
        for (int axis = 0; axis < 2; ++axis) {
            _qk_array* cuts = axis == 0 ? row_cuts : column_cuts;
            if (!(axis == 0 ? ask_rows : ask_columns)) continue;
            check(cuts != nullptr);
            const RunList want_runs =
                RefRunsGet(list_profile(list, list_flags, axis == 0), !(list_flags & 0x80), 0, 0);
            const int shift = axis == 0 ? list->rect.top : list->rect.left;
            check(QKArrayGetElementNumber(cuts) == static_cast<int>(want_runs.size()));
            check(QKArrayGetSize(cuts) == static_cast<int>(want_runs.size()));
            for (size_t k = 0; k < want_runs.size(); ++k) {
                const auto* run =
                    static_cast<_qk_run*>(QKArrayGetElement(cuts, static_cast<int>(k)));
                check(run && run->start == want_runs[k].first + shift &&
                      run->end == want_runs[k].second + shift);
            }
            QKArrayDestroy(cuts);
        }
        QKCCLineFree(list);
    }
    QKImageFree(image);
    return 0;
}

// Single runs, and the runs of a profile of unsigned 16-bit values.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// Appends found runs to an output array while joining each run to the current one
// when the gap between them is smaller than `min_gap`. Only merged runs are written,
// so the output needs room for the result alone.
class RunMerger {
  public:
    RunMerger(unsigned short* out, unsigned short min_gap) : out_(out), min_gap_(min_gap) {}

    void add(unsigned short start, unsigned short end) {
        if (open_ && static_cast<int>(start) - static_cast<int>(end_) < min_gap_) {
            end_ = end;
            return;
        }
        flush();
        start_ = start;
        end_ = end;
        open_ = true;
    }

    // Writes the current run; returns the number of runs written.
    unsigned short finish() {
        flush();
        return count_;
    }

  private:
    void flush() {
        if (!open_) return;
        out_[2 * count_] = start_;
        out_[2 * count_ + 1] = end_;
        ++count_;
        open_ = false;
    }

    unsigned short* out_;
    int min_gap_;
    unsigned short start_ = 0;
    unsigned short end_ = 0;
    unsigned short count_ = 0;
    bool open_ = false;
};

}  // namespace

_qk_run* QKRunNew(int start, int end) {
    _qk_run* run = qk_alloc<_qk_run>();
    if (!run) return nullptr;
    run->start = static_cast<unsigned short>(start);
    run->end = static_cast<unsigned short>(end);
    return run;
}

unsigned char QKRunFree(_qk_run* run) {
    qk_free(run);
    return 1;
}

// The runs are merged as they are found rather than collected first: a found run
// closer than `min_gap` to the current one only moves its end, so the output is the
// same and needs no scratch array. With min_gap 0 (or 1) nothing can merge, because
// found runs are at least one position apart.
unsigned short QKRunsGet(unsigned short* values, unsigned short length, unsigned short* runs,
                         unsigned char above, unsigned short threshold, unsigned short min_gap) {
    if (!values || !runs) return 0;
    RunMerger merger(runs, min_gap);
    const bool want_above = above != 0;
    unsigned int i = 0;
    while (i < length) {
        while (i < length && (values[i] > threshold) != want_above)
            ++i;
        if (i == length) break;
        const unsigned int start = i;
        while (i < length && (values[i] > threshold) == want_above)
            ++i;
        merger.add(static_cast<unsigned short>(start), static_cast<unsigned short>(i));
    }
    return merger.finish();
}

// Each input run is read before any output run at or after its index is written, so
// the output may be the input array itself.
int QKRunsMerge(unsigned short* runs_in, unsigned short count, unsigned short min_gap,
                unsigned short* runs_out) {
    if (!runs_in || !runs_out || count == 0) return 0;
    RunMerger merger(runs_out, min_gap);
    for (unsigned int k = 0; k < count; ++k)
        merger.add(runs_in[2 * k], runs_in[2 * k + 1]);
    return merger.finish();
}

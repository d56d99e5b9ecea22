// Fuzz target for the run finder and the run-length encoder: random profiles through
// QKRunsGet and QKRunsMerge against the stretch-by-stretch rule, with output arrays of
// exactly the documented size; random rectangles of a random image (inside, across the
// edges, inverted) encoded in both directions and colours against the pixel rule, the
// refusals included; the copy and the most frequent run length of each region.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "fuzz_input.h"
#include "qktoolbox.h"
#include "runs/runs_internal.h"
#include "runs_reference.h"

namespace {

// Compares a region with the reference lines in order, index by index. The caller uses it for the
// encoded region and again for its copy, so both are held to the same fields.
void check_region(const _qk_run_region* region, const _qk_rect& r, unsigned char color,
                  int direction, const std::vector<RefLine>& expected) {
    check(region != nullptr);
    check(region->rect.left == r.left && region->rect.top == r.top &&
          region->rect.right == r.right && region->rect.bottom == r.bottom);
    check(region->color == color && region->direction == direction &&
          region->line_count == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const _qk_run_line& line = region->lines[i];
        const RunList& runs = expected[i].runs;
        check(line.position == expected[i].position && line.run_count == runs.size());
        int covered = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            check(line.runs[k].start == runs[k].first && line.runs[k].end == runs[k].second);
            covered += runs[k].second - runs[k].first;
        }
        // A line without runs must report 0 for first, last and extent. For runs 2 to 5 and 8 to
        // 9, ends excluded, the covered length is 4, first is 2, last is 9 and the extent is 7,
        // gap included.
        const int first = runs.empty() ? 0 : runs.front().first,
                  last = runs.empty() ? 0 : runs.back().second;
        check(line.run_length == covered && line.first == first && line.last == last &&
              line.extent == last - first);
    }
}

// The most frequent run length, ties to the shorter, 0 without runs.
int most_run_length(const std::vector<RefLine>& lines) {
    std::map<int, int> counts;
    for (const RefLine& line : lines)
        for (const auto& run : line.runs)
            ++counts[run.second - run.first];
    // The map is walked from the shortest length up, and only a strictly larger count replaces the
    // best, which is what settles ties: with lengths 3, 3, 5, 5 the answer stays 3.
    int best = 0, best_count = 0;
    for (const auto& [length, count] : counts)
        if (count > best_count) best = length, best_count = count;
    return best;
}

// Checks one random profile twice: once through the finder with the gap applied directly, then by
// merging the runs found with gap 0. Both ways must end in the same list.
void fuzz_profiles(FuzzInput& in) {
    std::vector<unsigned short> values(in.in(0, 40));
    // One profile in four may use the full 16-bit range; the others stay within 0 to 6, close to
    // the usual thresholds, so that values often fall on both sides of them.
    const unsigned short top = static_cast<unsigned short>(in.byte() % 4 == 0 ? 65535 : 6);
    for (unsigned short& value : values)
        value = static_cast<unsigned short>(in.in(0, top));
    const bool above = in.byte() & 1;
    const auto threshold =
        static_cast<unsigned short>(in.byte() % 8 == 0 ? in.word() : in.in(0, 6));
    const auto min_gap = static_cast<unsigned short>(in.byte() % 8 == 0 ? in.word() : in.in(0, 5));
    const RunList expected = RefRunsGet(values, above, threshold, min_gap);
    // Runs need a gap between them, so n values give at most (n + 1) / 2 runs of two entries each:
    // 5 values need 6 entries. The added 1 for an empty profile keeps the vector from being empty,
    // so data() points at real storage.
    std::vector<unsigned short> runs(2 * ((values.size() + 1) / 2) + !values.size());
    const unsigned short count =
        QKRunsGet(values.data(), static_cast<unsigned short>(values.size()), runs.data(), above,
                  threshold, min_gap);
    check(count == expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        check(runs[2 * k] == expected[k].first && runs[2 * k + 1] == expected[k].second);

    // Merging the unmerged runs in place gives the merged ones.
    RunList plain = RefRunsGet(values, above, threshold, 0);
    std::vector<unsigned short> in_place;
    for (const auto& run : plain)
        in_place.insert(in_place.end(), {static_cast<unsigned short>(run.first),
                                         static_cast<unsigned short>(run.second)});
    // The extra entry is not counted in the size passed below; it only keeps the array non-empty
    // when there are no runs.
    in_place.push_back(0);
    // Input and output are the same array, so the merge must not overwrite a pair it has yet to
    // read.
    const int merged = QKRunsMerge(in_place.data(), static_cast<unsigned short>(plain.size()),
                                   min_gap, in_place.data());
    const RunList want = min_gap ? expected : plain;
    check(merged == static_cast<int>(want.size()));
    for (size_t k = 0; k < want.size(); ++k)
        check(in_place[2 * k] == want[k].first && in_place[2 * k + 1] == want[k].second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    fuzz_profiles(in);
    const int width = in.in(0, 80), height = in.in(0, 20);
    _qk_image* image = in.image(width, height);
    // Up to four rectangles are tried on the same image, stopping early once the input is used up.
    for (int trial = 0; trial < 4 && !in.empty(); ++trial) {
        const bool whole = in.byte() % 8 == 0;
        // The braces fix the order in which the input bytes are consumed. A negative coordinate
        // wraps in the cast, -1 becoming 65535, and then counts as outside the image.
        _qk_rect r{static_cast<unsigned short>(in.near(width)),
                   static_cast<unsigned short>(in.near(height)),
                   static_cast<unsigned short>(in.near(width)),
                   static_cast<unsigned short>(in.near(height))};
        // The library gets a null rectangle in this case, but the validity rule and the reference
        // still need explicit bounds, so r is set to the full image.
        if (whole)
            r = _qk_rect{0, 0, static_cast<unsigned short>(width),
                         static_cast<unsigned short>(height)};
        const uint8_t pick = in.byte();
        // Below 240 an odd byte gives 90 and an even one 0; 240 to 255 go through unchanged as
        // directions that must be refused.
        const unsigned short direction = pick < 240 ? (pick & 1 ? 90 : 0) : pick;
        // One colour in four is an arbitrary byte. The reference treats any nonzero value as set,
        // yet the region must store the value as given: 7 encodes like 1 but is reported as 7.
        const unsigned char color = in.byte() % 4 == 0 ? in.byte() : in.byte() & 1;
        _qk_run_region* region = QKRunRegionGet(image, whole ? nullptr : &r, color, direction);
        // Empty rectangles, with left equal to right or top equal to bottom, are valid and must
        // give a region; inverted ones and those past the far edges must give null.
        const bool valid = (direction == 0 || direction == 90) && r.left <= r.right &&
                           r.top <= r.bottom && r.right <= width && r.bottom <= height;
        check((region != nullptr) == valid);
        if (!region) continue;
        const std::vector<RefLine> expected = RefRegion(image, r, color != 0, direction);
        check_region(region, r, color, direction, expected);
        // The copy is checked against the reference rather than against its source, and each of
        // the two is freed separately.
        _qk_run_region* copy = run_region_copy(region);
        check_region(copy, r, color, direction, expected);
        check(QKRunRegionMostRunLength(copy) == most_run_length(expected));
        QKRunRegionFree(copy);
        QKRunRegionFree(region);
    }
    QKImageFree(image);
    return 0;
}

// Wrong arguments to the peak records, peak detection and signal scans: null arrays,
// records and signals, indices at and past the end, unknown attribute numbers and
// options, ranges outside the signal.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "handles.h"
#include "helpers/api_table.h"
#include "qktoolbox.h"

namespace {

// A three-record array whose record i holds value 10 + i in every attribute.
PeakArrayPtr Sample() {
    // Valid attributes run from 1 to 9 and records from 0 to 2. The value depends on the record
    // alone, so record 2 reads back 12 for each attribute.
    PeakArrayPtr array(QKPeakArrayAlloc(3));
    for (int i = 0; i < 3; ++i)
        for (int attribute = 1; attribute <= 9; ++attribute)
            QKPeakArraySetPeakAttribute(array.get(), i, 10 + i, attribute);
    return array;
}

// Compares the 27 values of a three-record array with the pattern from Sample, so a stray write is
// noticed even when it hits another record or attribute than the one the test named.
bool Untouched(_qk_peak_array* array) {
    for (int i = 0; i < 3; ++i)
        for (int attribute = 1; attribute <= 9; ++attribute)
            if (QKPeakArrayGetPeakAttribute(array, i, attribute) != 10 + i) return false;
    return true;
}

// The detection and scan rows share this signal and rely on its shape: interior lows of 2 at index
// 3 and 1 at index 8, and the largest value, 6, at index 9. A change here moves the counts and
// indices expected below.
std::vector<int> kSignal = {5, 4, 3, 2, 3, 4, 5, 2, 1, 6};

// Indices outside a three-record array.
const int kBadIndices[] = {-1, 3, INT_MAX, INT_MIN};

// Starts with fixed cases, then appends rows for bad attributes, bad indices and null pointers.
// The lambdas run after this function has returned, so they capture the loop values by copy.
std::vector<ApiCase> RecordRows() {
    std::vector<ApiCase> rows = {
        {"QKPeakArrayAlloc", "count 0 gives an empty array",
         [] {
             PeakArrayPtr array(QKPeakArrayAlloc(0));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(QKPeakArrayGetPeakNumber(array.get()), 0);
             EXPECT_EQ(QKPeakArrayGetPeak(array.get(), 0), nullptr);
         }},
        {"QKPeakArrayFree", "null array does nothing", [] { QKPeakArrayFree(nullptr); }},
        {"QKPeakArrayGetPeakNumber", "null array gives 0",
         [] { EXPECT_EQ(QKPeakArrayGetPeakNumber(nullptr), 0); }},
        {"QKPeakArrayGetPeak", "null array gives null",
         [] { EXPECT_EQ(QKPeakArrayGetPeak(nullptr, 0), nullptr); }},
        {"QKPeakArrayGetPeakAttribute", "null array gives 0",
         [] { EXPECT_EQ(QKPeakArrayGetPeakAttribute(nullptr, 0, 3), 0); }},
        {"QKPeakArraySetPeakAttribute", "null array does nothing",
         [] { QKPeakArraySetPeakAttribute(nullptr, 0, 5, 3); }},
        {"QKPeakFree", "null record does nothing", [] { QKPeakFree(nullptr); }},
        {"QKPeakGetAttribute", "null record gives 0",
         [] { EXPECT_EQ(QKPeakGetAttribute(nullptr, 3), 0); }},
        {"QKPeakArraySort", "null array does nothing", [] { QKPeakArraySort(nullptr); }},
    };
    for (int attribute : {0, 10, -1, INT_MAX}) {
        const std::string what = "attribute " + std::to_string(attribute);
        rows.push_back({"QKPeakArrayGetPeakAttribute", what + " gives 0", [attribute] {
                            EXPECT_EQ(QKPeakArrayGetPeakAttribute(Sample().get(), 1, attribute), 0);
                        }});
        rows.push_back({"QKPeakArraySetPeakAttribute", what + " changes nothing", [attribute] {
                            PeakArrayPtr array = Sample();
                            // 99 occurs nowhere in the sample, whose values are 10 to 12, so a
                            // write that got through would make Untouched return false.
                            QKPeakArraySetPeakAttribute(array.get(), 1, 99, attribute);
                            EXPECT_TRUE(Untouched(array.get()));
                        }});
        rows.push_back({"QKPeakGetAttribute", what + " gives 0", [attribute] {
                            PeakPtr peak(QKPeakAlloc());
                            // With a non-zero field in the record, a getter that fell back to kind
                            // for an unknown number would give 7 instead of 0.
                            peak->kind = 7;
                            EXPECT_EQ(QKPeakGetAttribute(peak.get(), attribute), 0);
                        }});
    }
    // -1 and 3 sit directly beside the valid indices 0 to 2 and catch a bound that is off by one;
    // the two extremes would reach far outside the array if used for an offset.
    for (int index : kBadIndices) {
        const std::string what = "index " + std::to_string(index);
        rows.push_back({"QKPeakArrayGetPeak", what + " gives null", [index] {
                            EXPECT_EQ(QKPeakArrayGetPeak(Sample().get(), index), nullptr);
                        }});
        rows.push_back({"QKPeakArrayGetPeakAttribute", what + " gives 0", [index] {
                            EXPECT_EQ(QKPeakArrayGetPeakAttribute(Sample().get(), index, 3), 0);
                        }});
        rows.push_back({"QKPeakArraySetPeakAttribute", what + " changes nothing", [index] {
                            PeakArrayPtr array = Sample();
                            QKPeakArraySetPeakAttribute(array.get(), index, 99, 3);
                            EXPECT_TRUE(Untouched(array.get()));
                        }});
        rows.push_back({"QKPeakArrayAssignPeak", "target " + what + " changes nothing", [index] {
                            PeakArrayPtr array = Sample();
                            // One array serves as target and source. Source record 0 exists, so
                            // only the target index can be the reason for refusing the copy.
                            QKPeakArrayAssignPeak(array.get(), index, array.get(), 0);
                            EXPECT_TRUE(Untouched(array.get()));
                        }});
        rows.push_back({"QKPeakArrayAssignPeak", "source " + what + " changes nothing", [index] {
                            PeakArrayPtr array = Sample();
                            QKPeakArrayAssignPeak(array.get(), 0, array.get(), index);
                            EXPECT_TRUE(Untouched(array.get()));
                        }});
    }
    const auto assign =
        EachPointerNull("QKPeakArrayAssignPeak", {"target", "source"}, [](unsigned mask) {
            // Source record 2 holds 12 and target record 0 holds 10, so a copy would show in the
            // target. Bit 0 of the mask stands for the target pointer and bit 1 for the source
            // pointer.
            PeakArrayPtr target = Sample(), source = Sample();
            QKPeakArrayAssignPeak(Or(mask, 0, target.get()), 0, Or(mask, 1, source.get()), 2);
            EXPECT_TRUE(Untouched(target.get()));
        });
    rows.insert(rows.end(), assign.begin(), assign.end());
    return rows;
}

// Callers must tell two empty answers apart: QKPeakArrayFind gives null when the options name no
// kind, but an array with peak_count 0 when the signal or range holds nothing to search.
// QKPeakFind and QKPeakFindNext return a single record, so for them null covers both situations.
std::vector<ApiCase> DetectionRows() {
    return {
        {"QKPeakArrayFind", "options without a kind give null",
         [] {
             // None of these values has the bit 0x400 that the accepted calls below set. 0x03FF
             // sets the ten bits beneath it and still names no kind.
             for (unsigned short options : {0, 0x1000, 0x8000, 0x4000, 0x03FF})
                 EXPECT_EQ(QKPeakArrayFind(kSignal.data(), 10, 0, 10, options), nullptr);
         }},
        {"QKPeakArrayFind", "null signal gives an empty array",
         [] {
             // The options are accepted because 0x8400 adds 0x400 to the 0x8000 refused above. The
             // length still claims 10 values, so the null pointer alone must stop the scan from
             // reading.
             PeakArrayPtr array(QKPeakArrayFind(nullptr, 10, 0, 10, 0x8400));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(array->peak_count, 0);
         }},
        {"QKPeakArrayFind", "range outside the signal is skipped",
         [] {
             // The range is cut to the indices 0 to 9, and the expected 2 matches the lows at 3
             // and 8. Unclipped limits would read far outside the array.
             PeakArrayPtr all(QKPeakArrayFind(kSignal.data(), 10, INT_MIN, INT_MAX, 0x8400));
             ASSERT_NE(all, nullptr);
             EXPECT_EQ(all->peak_count, 2);
             PeakArrayPtr beyond(QKPeakArrayFind(kSignal.data(), 10, 10, 1000, 0x8400));
             ASSERT_NE(beyond, nullptr);
             EXPECT_EQ(beyond->peak_count, 0);
         }},
        {"QKPeakArrayFind", "inverted range gives an empty array",
         [] {
             PeakArrayPtr array(QKPeakArrayFind(kSignal.data(), 10, 9, 2, 0x8400));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(array->peak_count, 0);
         }},
        {"QKPeakArrayFind", "negative length reads nothing",
         [] {
             PeakArrayPtr array(QKPeakArrayFind(kSignal.data(), -3, 0, 10, 0x8400));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(array->peak_count, 0);
         }},
        {"QKPeakFind", "null signal gives null",
         [] { EXPECT_EQ(QKPeakFind(nullptr, 10, 0, 0x400), nullptr); }},
        {"QKPeakFind", "options without a kind give null",
         [] { EXPECT_EQ(QKPeakFind(kSignal.data(), 10, 0, 0x9000), nullptr); }},
        {"QKPeakFind", "start at the length gives null",
         [] { EXPECT_EQ(QKPeakFind(kSignal.data(), 10, 10, 0x400), nullptr); }},
        {"QKPeakFind", "negative start searches from index 0",
         [] {
             // INT_MIN is taken as 0. From there the values fall 5, 4, 3, 2 and rise again to 3,
             // so the first low ends at index 3.
             PeakPtr peak(QKPeakFind(kSignal.data(), 10, INT_MIN, 0x400));
             ASSERT_NE(peak, nullptr);
             EXPECT_EQ(peak->last_index, 3);
         }},
        {"QKPeakFind", "negative length gives null",
         [] { EXPECT_EQ(QKPeakFind(kSignal.data(), INT_MIN, 0, 0x400), nullptr); }},
        {"QKPeakFindNext", "null record gives null",
         [] { EXPECT_EQ(QKPeakFindNext(kSignal.data(), 10, 0x400, nullptr), nullptr); }},
        {"QKPeakFindNext", "record without a right neighbour gives null",
         [] {
             PeakPtr start(QKPeakAlloc());
             // The search goes on from right_first_index of the given record. -1 there means that
             // nothing lies to the right, and it must be refused before it is used as an index.
             start->right_first_index = -1;
             EXPECT_EQ(QKPeakFindNext(kSignal.data(), 10, 0x400, start.get()), nullptr);
         }},
        {"QKPeakFindNext", "right neighbour past the signal gives null",
         [] {
             PeakPtr start(QKPeakAlloc());
             start->right_first_index = 10;
             EXPECT_EQ(QKPeakFindNext(kSignal.data(), 10, 0x400, start.get()), nullptr);
         }},
        {"QKPeakFindNext", "null signal gives null",
         [] {
             PeakPtr start(QKPeakAlloc());
             start->right_first_index = 1;
             EXPECT_EQ(QKPeakFindNext(nullptr, 10, 0x400, start.get()), nullptr);
         }},
        {"QKArrayRemoveSmallPeak", "null signal does nothing",
         [] { QKArrayRemoveSmallPeak(nullptr, 10, 5); }},
        {"QKArrayRemoveSmallPeak", "length 0 or below changes nothing",
         [] {
             // The function works on the array in place, so this row has its own signal instead of
             // kSignal, which other rows read. INT_MIN is tried because length - 1 would overflow
             // if computed before the length is tested.
             std::vector<int> signal = {0, 5, 4, 5, 0};
             QKArrayRemoveSmallPeak(signal.data(), 0, 100);
             QKArrayRemoveSmallPeak(signal.data(), INT_MIN, 100);
             EXPECT_EQ(signal, (std::vector<int>{0, 5, 4, 5, 0}));
         }},
        {"IsAscentBeginPoint", "null signal gives 0",
         [] { EXPECT_EQ(IsAscentBeginPoint(nullptr, 10, 0, 3), 0); }},
        {"IsAscentBeginPoint", "index past the signal gives 0",
         [] {
             EXPECT_EQ(IsAscentBeginPoint(kSignal.data(), 10, 10, 3), 0);
             // The index and the last argument are both INT_MAX, so their sum would overflow; the
             // index has to be refused before the two are added.
             EXPECT_EQ(IsAscentBeginPoint(kSignal.data(), 10, INT_MAX, INT_MAX), 0);
         }},
        {"IsAscentBeginPoint", "negative index gives 0",
         [] { EXPECT_EQ(IsAscentBeginPoint(kSignal.data(), 10, -1, 3), 0); }},
        {"IsDescentEndPoint", "null signal gives 0",
         [] { EXPECT_EQ(IsDescentEndPoint(nullptr, 10, 5, 3), 0); }},
        {"IsDescentEndPoint", "negative index gives 0",
         [] {
             EXPECT_EQ(IsDescentEndPoint(kSignal.data(), 10, -1, 3), 0);
             // INT_MIN less INT_MAX does not fit an int, so the index has to be refused before the
             // last argument is subtracted from it.
             EXPECT_EQ(IsDescentEndPoint(kSignal.data(), 10, INT_MIN, INT_MAX), 0);
         }},
    };
}

std::vector<ApiCase> ScanRows() {
    return Rows({
        {
            {"QKSignalLessThanValue", "mode 0 gives -1",
             [] { EXPECT_EQ(QKSignalLessThanValue(kSignal.data(), 0, 0, 10, 3), -1); }},
            {"QKSignalLessThanValue", "mode 4 gives -1",
             [] { EXPECT_EQ(QKSignalLessThanValue(kSignal.data(), 4, 0, 10, 3), -1); }},
            {"QKSignalLessThanValue", "null signal gives -1",
             [] {
                 EXPECT_EQ(QKSignalLessThanValue(nullptr, QK_SIGNAL_FORWARD, 0, 10, 3), -1);
                 EXPECT_EQ(QKSignalLessThanValue(nullptr, QK_SIGNAL_BACKWARD, 0, 10, 3), -1);
             }},
            {"QKSignalLessThanValue", "inverted range reads nothing",
             [] {
                 // A scan that finds nothing returns the far end of its range: forward 2 - 1 = 1,
                 // backward the start, 8. A result of 0 or more is therefore no proof of a match,
                 // while -1 answers a bad mode or a null signal.
                 EXPECT_EQ(QKSignalLessThanValue(kSignal.data(), QK_SIGNAL_FORWARD, 8, 2, 0), 1);
                 EXPECT_EQ(QKSignalLessThanValue(kSignal.data(), QK_SIGNAL_BACKWARD, 8, 2, 0), 8);
             }},
            {"QKSignalMinMaxValue", "inverted range gives the start values",
             [] {
                 int max = 0, max_at = 0, min = 0, min_at = 0;
                 QKSignalMinMaxValue(kSignal.data(), 8, 2, &max, &max_at, &min, &min_at);
                 // The maximum starts low and the minimum high so that the first ordinary value
                 // read replaces both. The index -1 tells the caller that no value was seen.
                 EXPECT_EQ(max, -32767);
                 EXPECT_EQ(max_at, -1);
                 EXPECT_EQ(min, 32767);
                 EXPECT_EQ(min_at, -1);
             }},
        },
        EachPointerNull(
            "QKSignalMinMaxValue", {"signal", "max value", "max index", "min value", "min index"},
            [](unsigned mask) {
                int max = 7, max_at = 7, min = 7, min_at = 7;
                QKSignalMinMaxValue(Or(mask, 0, kSignal.data()), 0, 10, Or(mask, 1, &max),
                                    Or(mask, 2, &max_at), Or(mask, 3, &min), Or(mask, 4, &min_at));
                const bool has = !(mask & 1);
                // Bit 0 of the mask stands for the signal, bits 1 to 4 for the outputs. A null
                // output leaves its variable at 7 and does not keep the others from being filled.
                // With mask 4, max is 6, max_at stays 7, min is 1 and min_at is 8; with mask 1 the
                // four are -32767, -1, 32767 and -1.
                EXPECT_EQ(max, mask & 2 ? 7 : has ? 6 : -32767);
                EXPECT_EQ(max_at, mask & 4 ? 7 : has ? 9 : -1);
                EXPECT_EQ(min, mask & 8 ? 7 : has ? 1 : 32767);
                EXPECT_EQ(min_at, mask & 16 ? 7 : has ? 8 : -1);
            }),
    });
}

QK_API_TABLE(PeakRecords, RecordRows());
QK_API_TABLE(PeakDetection, DetectionRows());
QK_API_TABLE(SignalScans, ScanRows());

}  // namespace

// Peak records and peak arrays: allocation, numbered attributes, copying and sorting.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"

namespace {

// Every field, kind included; the padding after `kind` is not part of a record.
bool SameFields(const _qk_peak& a, const _qk_peak& b) {
    // Compared field by field rather than with memcmp, because bytes of padding may differ between
    // two equal records.
    return a.kind == b.kind && a.first_index == b.first_index && a.last_index == b.last_index &&
           a.left_first_index == b.left_first_index && a.left_last_index == b.left_last_index &&
           a.right_first_index == b.right_first_index && a.right_last_index == b.right_last_index &&
           a.value == b.value && a.left_value == b.left_value && a.right_value == b.right_value;
}

// A fresh record is not simply zeroed: its own run starts at -1, while both neighbour runs and the
// three values start at 0.
void ExpectFresh(const _qk_peak& peak) {
    EXPECT_EQ(peak.kind, 0);
    EXPECT_EQ(peak.first_index, -1);
    EXPECT_EQ(peak.last_index, -1);
    EXPECT_EQ(peak.left_first_index, 0);
    EXPECT_EQ(peak.left_last_index, 0);
    EXPECT_EQ(peak.right_first_index, 0);
    EXPECT_EQ(peak.right_last_index, 0);
    EXPECT_EQ(peak.value, 0);
    EXPECT_EQ(peak.left_value, 0);
    EXPECT_EQ(peak.right_value, 0);
}

TEST(PeaksRecords, FieldsLieInTheirDocumentedOrder) {
    // Callers read records directly: the six indices come before the three values.
    EXPECT_EQ(offsetof(_qk_peak, kind), 0u);
    // The nine int fields in expected order. The loop below chains them, so a field moved, widened
    // or padded apart breaks one of the comparisons.
    const size_t offsets[] = {offsetof(_qk_peak, first_index),
                              offsetof(_qk_peak, last_index),
                              offsetof(_qk_peak, left_first_index),
                              offsetof(_qk_peak, left_last_index),
                              offsetof(_qk_peak, right_first_index),
                              offsetof(_qk_peak, right_last_index),
                              offsetof(_qk_peak, value),
                              offsetof(_qk_peak, left_value),
                              offsetof(_qk_peak, right_value)};
    // Starts at 1 because each offset is checked against the one before it.
    for (size_t i = 1; i < sizeof offsets / sizeof offsets[0]; ++i)
        EXPECT_EQ(offsets[i], offsets[i - 1] + sizeof(int));
    // sizeof does not evaluate its operand, so no record is built here; the braces only name a
    // member to measure.
    EXPECT_EQ(sizeof(_qk_peak{}.kind), 2u);
    EXPECT_EQ(offsetof(_qk_peak_array, peak_count), 0u);
    EXPECT_EQ(sizeof(_qk_peak_array{}.peak_count), 2u);
}

TEST(PeaksRecords, FreshRecordsHoldMinusOneForTheirRun) {
    // A count of 0 must still give an array, not null. 300 does not fit in one byte, so a count
    // cut to 8 bits would show up as 44.
    for (unsigned short count : {0, 1, 7, 300}) {
        PeakArrayPtr array(QKPeakArrayAlloc(count));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->peak_count, count);
        EXPECT_EQ(QKPeakArrayGetPeakNumber(array.get()), count);
        for (int i = 0; i < count; ++i) {
            ExpectFresh(array->peaks[i]);
            // The getter must return the address of the element inside the array, not a copy, so
            // that writes through it reach the array.
            EXPECT_EQ(QKPeakArrayGetPeak(array.get(), i), &array->peaks[i]);
            // Plain numbers instead of the constants: 1 and 2 read the fields that start at -1,
            // and 3 to 9 read those that start at 0.
            EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), i, 1), -1);
            EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), i, 2), -1);
            for (int attribute = 3; attribute <= 9; ++attribute)
                EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), i, attribute), 0);
        }
    }
    // A single record has no smart pointer here and is released by hand with its own free
    // function.
    _qk_peak* single = QKPeakAlloc();
    ASSERT_NE(single, nullptr);
    ExpectFresh(*single);
    QKPeakFree(single);
    // Both free functions must accept null.
    QKPeakFree(nullptr);
    QKPeakArrayFree(nullptr);
}

// Writes through the numbered setter and reads the struct field directly, so a setter and getter
// that share the same wrong mapping cannot hide it.
TEST(PeaksRecords, AttributeNumbersNameTheirFields) {
    struct Case {
        int attribute;
        // Pointer to member: lets one loop body reach a different field in each case.
        int _qk_peak::*field;
    };
    const Case cases[] = {
        {QK_PEAK_FIRST_INDEX, &_qk_peak::first_index},
        {QK_PEAK_LAST_INDEX, &_qk_peak::last_index},
        {QK_PEAK_VALUE, &_qk_peak::value},
        {QK_PEAK_LEFT_FIRST_INDEX, &_qk_peak::left_first_index},
        {QK_PEAK_LEFT_LAST_INDEX, &_qk_peak::left_last_index},
        {QK_PEAK_LEFT_VALUE, &_qk_peak::left_value},
        {QK_PEAK_RIGHT_FIRST_INDEX, &_qk_peak::right_first_index},
        {QK_PEAK_RIGHT_LAST_INDEX, &_qk_peak::right_last_index},
        {QK_PEAK_RIGHT_VALUE, &_qk_peak::right_value},
    };
    // The numbers do not follow the layout: value is attribute 3 but the seventh int of the
    // record, so indexing the record by attribute number would be wrong.
    EXPECT_EQ(QK_PEAK_VALUE, 3);
    EXPECT_EQ(QK_PEAK_LEFT_FIRST_INDEX, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Three records, so that the middle one has a neighbour on each side to show a stray
        // write.
        PeakArrayPtr array(QKPeakArrayAlloc(3));
        ASSERT_NE(array, nullptr);
        const _qk_peak before = array->peaks[1];
        // 4000 plus the number gives each attribute a value of its own, such as 4003 for attribute
        // 3, which cannot be mistaken for the fresh 0 or -1.
        QKPeakArraySetPeakAttribute(array.get(), 1, 4000 + c.attribute, c.attribute);
        EXPECT_EQ(array->peaks[1].*c.field, 4000 + c.attribute);
        EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), 1, c.attribute), 4000 + c.attribute);
        EXPECT_EQ(QKPeakGetAttribute(&array->peaks[1], c.attribute), 4000 + c.attribute);
        // Only that field changed, in that record only.
        _qk_peak expected = before;
        // The expectation is the earlier snapshot with one field replaced, so a change to any
        // other field fails the comparison.
        expected.*c.field = 4000 + c.attribute;
        EXPECT_TRUE(SameFields(array->peaks[1], expected));
        ExpectFresh(array->peaks[0]);
        ExpectFresh(array->peaks[2]);
    }
}

TEST(PeaksRecords, UnknownAttributesAndIndicesReadZeroAndWriteNothing) {
    PeakArrayPtr array(QKPeakArrayAlloc(2));
    ASSERT_NE(array, nullptr);
    // Record 0 gets 1 to 9 and record 1 gets 11 to 19. No attribute is left at 0, so a 0 read
    // later cannot come from a field.
    for (int i = 0; i < 2; ++i)
        for (int attribute = 1; attribute <= 9; ++attribute)
            QKPeakArraySetPeakAttribute(array.get(), i, 10 * i + attribute, attribute);
    std::vector<_qk_peak> before(array->peaks, array->peaks + 2);
    // 0 and 10 lie just outside the valid numbers 1 to 9.
    for (int attribute : {0, 10, -1, 1000}) {
        EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), 0, attribute), 0);
        EXPECT_EQ(QKPeakGetAttribute(&array->peaks[0], attribute), 0);
        QKPeakArraySetPeakAttribute(array.get(), 0, 5, attribute);
    }
    // -1 and 2 lie just outside the valid indices 0 and 1; 70000 is larger than a 16-bit peak
    // count can hold.
    for (int index : {-1, 2, 70000}) {
        EXPECT_EQ(QKPeakArrayGetPeak(array.get(), index), nullptr);
        EXPECT_EQ(QKPeakArrayGetPeakAttribute(array.get(), index, 3), 0);
        QKPeakArraySetPeakAttribute(array.get(), index, 5, 3);
        // The bad index is tried first as the target and then as the source; in the second case
        // record 0 must keep its contents.
        QKPeakArrayAssignPeak(array.get(), index, array.get(), 0);
        QKPeakArrayAssignPeak(array.get(), 0, array.get(), index);
    }
    EXPECT_TRUE(SameFields(array->peaks[0], before[0]) && SameFields(array->peaks[1], before[1]));

    // A null array behaves like a bad index: reads give 0 or null, and writes and sorting do
    // nothing.
    EXPECT_EQ(QKPeakArrayGetPeakNumber(nullptr), 0);
    EXPECT_EQ(QKPeakArrayGetPeak(nullptr, 0), nullptr);
    EXPECT_EQ(QKPeakArrayGetPeakAttribute(nullptr, 0, 3), 0);
    EXPECT_EQ(QKPeakGetAttribute(nullptr, 3), 0);
    QKPeakArraySetPeakAttribute(nullptr, 0, 5, 3);
    QKPeakArrayAssignPeak(nullptr, 0, array.get(), 0);
    QKPeakArrayAssignPeak(array.get(), 0, nullptr, 0);
    QKPeakArraySort(nullptr);
    EXPECT_TRUE(SameFields(array->peaks[0], before[0]) && SameFields(array->peaks[1], before[1]));
}

TEST(PeaksRecords, AssignCopiesTheWholeRecord) {
    PeakArrayPtr source(QKPeakArrayAlloc(2));
    PeakArrayPtr target(QKPeakArrayAlloc(3));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    _qk_peak& from = source->peaks[1];
    // The initializers follow the declaration order: kind, own run 4 to 5, left run 1 to 2, right
    // run 7 to 8, then value 30, left 10 and right 20. The nine numbers differ, so two swapped
    // fields would show.
    from = _qk_peak{QK_PEAK_PEAK, 4, 5, 1, 2, 7, 8, 30, 10, 20};
    QKPeakArrayAssignPeak(target.get(), 2, source.get(), 1);
    EXPECT_TRUE(SameFields(target->peaks[2], from));
    ExpectFresh(target->peaks[0]);
    ExpectFresh(target->peaks[1]);
    // Within one array, and onto itself.
    QKPeakArrayAssignPeak(source.get(), 0, source.get(), 1);
    EXPECT_TRUE(SameFields(source->peaks[0], from));
    // Copying a record onto itself must not clear it first; the first and last fields are checked
    // as samples.
    QKPeakArrayAssignPeak(source.get(), 1, source.get(), 1);
    EXPECT_EQ(source->peaks[1].kind, QK_PEAK_PEAK);
    EXPECT_EQ(source->peaks[1].right_value, 20);
}

// Records are told apart by their first_index; the values are sorted on.
std::vector<int> SortedOrder(const std::vector<int>& values) {
    // The size has to fit in an unsigned short; the callers stay below 40 values.
    PeakArrayPtr array(QKPeakArrayAlloc(static_cast<unsigned short>(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        array->peaks[i].value = values[i];
        // Numbers start at 1, so record r1 came from values[0] and callers subtract 1 to get back
        // to the value.
        array->peaks[i].first_index = static_cast<int>(i) + 1;
        // A second field tied to the first: if the sort moved only some fields, the pair would no
        // longer be negatives of each other.
        array->peaks[i].right_value = -static_cast<int>(i) - 1;
    }
    QKPeakArraySort(array.get());
    std::vector<int> order;
    for (size_t i = 0; i < values.size(); ++i) {
        // Whole records travel together.
        EXPECT_EQ(array->peaks[i].right_value, -array->peaks[i].first_index);
        order.push_back(array->peaks[i].first_index);
    }
    return order;
}

// The order of equal values is fixed but not stable. For {2, 2, 1}, exchanging r1 with the smaller
// r3 gives r3, r2, r1, where a stable sort would give r3, r1, r2.
TEST(PeaksRecords, SortExchangesOnlyOnStrictlySmallerValues) {
    struct Case {
        std::vector<int> values;
        std::vector<int> order;  // records r1, r2, ... by number
    };
    // {5, 5, 5} must stay untouched, since equal values are no reason to exchange.
    const Case cases[] = {
        {{}, {}},
        {{4}, {1}},
        {{2, 2, 1}, {3, 2, 1}},
        {{3, 1, 2, 1}, {2, 4, 3, 1}},
        {{1, 2, 3}, {1, 2, 3}},
        {{5, 5, 5}, {1, 2, 3}},
        {{3, 2, 1}, {3, 2, 1}},
        {{-4, 7, -9, 0}, {3, 1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_EQ(SortedOrder(c.values), c.order);
    }
}

TEST(PeaksRecords, SortIsAscending) {
    std::mt19937 rng(1);
    // Only eleven different values for up to 39 records, so ties are frequent.
    std::uniform_int_distribution<int> value(-5, 5);
    for (int round = 0; round < 200; ++round) {
        // The length runs from 0 to 39, so empty and single-record arrays occur as well.
        std::vector<int> values(rng() % 40);
        for (int& v : values)
            v = value(rng);
        const std::vector<int> order = SortedOrder(values);
        // Checks the values behind neighbouring record numbers; with fewer than two records there
        // is nothing to compare.
        for (size_t i = 1; i < order.size(); ++i)
            ASSERT_LE(values[order[i - 1] - 1], values[order[i] - 1]);
    }
}

TEST(PeaksRecords, AllocationFailsCleanly) {
    ExpectNullAtEveryAllocationFailure([] { return QKPeakArrayAlloc(12); }, QKPeakArrayFree);
    // An array without records is still an object of its own, so its allocation can fail too.
    ExpectNullAtEveryAllocationFailure([] { return QKPeakArrayAlloc(0); }, QKPeakArrayFree);
    ExpectNullAtEveryAllocationFailure([] { return QKPeakAlloc(); }, QKPeakFree);
}

}  // namespace

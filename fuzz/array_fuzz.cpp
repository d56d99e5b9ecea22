// Fuzz target for the pointer array: random sequences of sets, appends, reads, info
// changes and resizes (keeping the slots or not, growing, shrinking, negative) against
// a plain model of the slots, the capacity and the last written slot; destruction must
// pass every non-null slot to the release function once, in index order, then the info.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "qktoolbox.h"

namespace {

// Only the addresses matter: the elements lie in static storage and release records them without
// freeing. With eight of them, the same pointer can fill several slots.
int g_elements[8];
std::vector<void*> g_released;

unsigned char release(void* element) {
    g_released.push_back(element);
    return 1;
}

void* element(FuzzInput& in) {
    const int pick = in.byte() % 9;
    return pick == 8 ? nullptr : &g_elements[pick];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // A negative capacity must still give an array, which then behaves as one of size 0.
    int capacity = in.byte() % 8 == 0 ? -in.in(1, 5) : in.in(0, 24);
    _qk_array* array = QKArrayInit(capacity);
    check(array != nullptr);
    if (capacity < 0) capacity = 0;
    std::vector<void*> slots(capacity, nullptr);
    int last = -1;
    void* info = nullptr;
    const bool releases = in.byte() & 1;
    if (releases) {
        QKArraySetElementFreeFunction(array, release);
        QKArraySetInfoFreeFunction(array, release);
    }
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        switch (in.byte() % 6) {
            case 0: {
                const int at = in.index(capacity);
                void* e = element(in);
                QKArraySetElement(array, e, at);
                // The last written index follows the latest write, even backwards or with a null
                // element: after sets at 5 and then 2 it is 2, and the next append overwrites slot
                // 3.
                if (at >= 0 && at < capacity) slots[at] = e, last = at;
                break;
            }
            case 1: {
                void* e = element(in);
                QKArrayAppendElement(array, e);
                // An append with no slot after the last written one is dropped.
                if (last + 1 < capacity) slots[++last] = e;
                break;
            }
            case 2: {
                const int at = in.index(capacity);
                check(QKArrayGetElement(array, at) ==
                      (at >= 0 && at < capacity ? slots[at] : nullptr));
                break;
            }
            case 3:
                info = element(in);
                QKArraySetInfo(array, info);
                break;
            case 4: {
                const int new_size = in.byte() % 8 == 0 ? -in.in(1, 3) : in.in(0, 30);
                const bool keep = in.byte() & 1;
                QKArraySetSize(array, new_size, keep);
                // A negative size leaves slots, capacity and last index as they were.
                if (new_size < 0) break;
                std::vector<void*> fresh(new_size, nullptr);
                // Keeping the slots leaves `last` alone even when the array shrinks below it:
                // going from 10 slots to 4 with last at 9 keeps 9, and appends are dropped while
                // last + 1 is not below the capacity.
                if (keep)
                    for (int i = 0; i < new_size && i < capacity; ++i)
                        fresh[i] = slots[i];
                else
                    last = -1;
                slots = fresh;
                capacity = new_size;
                break;
            }
            default:
                break;
        }
        check(QKArrayGetSize(array) == capacity && QKArrayGetMaxValidIndex(array) == last);
        // The element number counts up to the last written slot, empty ones included: a single set
        // at index 5 makes it 6.
        check(QKArrayGetElementNumber(array) == last + 1 && QKArrayGetInfo(array) == info);
    }
    // Releases during the steps are not compared; only those made by the destruction count.
    g_released.clear();
    QKArrayDestroy(array);
    std::vector<void*> expected;
    if (releases) {
        for (void* slot : slots)
            if (slot) expected.push_back(slot);
        if (info) expected.push_back(info);
    }
    check(g_released == expected);
    return 0;
}

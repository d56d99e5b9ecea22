#ifndef QK_TESTS_FAKE_ELEMENTS_H
#define QK_TESTS_FAKE_ELEMENTS_H

// Distinct element pointers for container tests: the containers never dereference
// what they hold.

// The n-th of 1024 distinct non-null pointers (n taken modulo 1024).
inline void* FakeElement(int n) {
    static char pool[1024];
    return &pool[n % 1024];
}

#endif

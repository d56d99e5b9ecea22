#ifndef QK_TESTS_LIST_CHAIN_H
#define QK_TESTS_LIST_CHAIN_H

// Reading a pointer list in tests: its elements in chain order, with every link,
// the last node and the count checked on the way.

#include <gtest/gtest.h>

#include <vector>

#include "qktoolbox.h"

// The elements from `first` to the end. Fails the test when a back link, `last` or
// `element_number` disagrees with the chain, or when the side chain is not empty.
inline std::vector<void*> ListElements(const _qk_list* list) {
    std::vector<void*> elements;
    const _qk_list_node* prev = nullptr;
    for (const _qk_list_node* n = list->first; n; n = n->next) {
        EXPECT_EQ(n->prev, prev) << "back link of node " << elements.size();
        elements.push_back(n->element);
        prev = n;
        if (elements.size() > 100000000) break;  // a cycle
    }
    EXPECT_EQ(list->last, prev);
    EXPECT_EQ(list->element_number, static_cast<int>(elements.size()));
    EXPECT_EQ(list->aside, nullptr);
    return elements;
}

#endif

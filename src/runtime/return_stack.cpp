// The return stack.
#include "runtime/return_stack.h"

namespace vkl {

// Keeps return ids in a singly linked list that owns its nodes: a push allocates one at the head,
// and popping or clearing frees from there.
ReturnStack::~ReturnStack() { stackclear(*this); }

void stackclear(ReturnStack& stack) {
    while (stack.head) {
        ReturnStackNode* node = stack.head;
        // The link is read before the node is freed.
        stack.head = node->next;
        delete node;
    }
}

void stackpush(std::int32_t value, ReturnStack& stack) { stack.head = new ReturnStackNode{value, stack.head}; }

void stackpop(std::int32_t& value, ReturnStack& stack) {
    ReturnStackNode* node = stack.head;
    if (!node) {
        value = kNoReturnId;
        return;
    }
    value = node->value;
    stack.head = node->next;
    delete node;
}

} // namespace vkl

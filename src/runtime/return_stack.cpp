// The return stack.
#include "runtime/return_stack.h"

namespace vkl {

tlinestack::~tlinestack() { stackclear(*this); }

void stackclear(tlinestack& stack) {
    while (stack.head) {
        tstacknode* node = stack.head;
        stack.head = node->next;
        delete node;
    }
}

void stackpush(std::int32_t value, tlinestack& stack) { stack.head = new tstacknode{value, stack.head}; }

void stackpop(std::int32_t& value, tlinestack& stack) {
    tstacknode* node = stack.head;
    if (!node) {
        value = kNoReturnId;
        return;
    }
    value = node->value;
    stack.head = node->next;
    delete node;
}

} // namespace vkl

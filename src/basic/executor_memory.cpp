// Carrying a run's variables to the next run by name: each line of direct mode is loaded as a program of its
// own, where the same name may have another slot.
#include "basic/executor.h"

namespace basic {

namespace {

template <class Value>
void keep(std::map<std::string, Value>& into, const std::vector<std::string>& names, const std::vector<Value>& values) {
    for (std::size_t i = 0; i < names.size(); ++i) into[names[i]] = values[i];
}

template <class Value>
void take(std::vector<Value>& values, const std::vector<std::string>& names, const std::map<std::string, Value>& from) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (auto it = from.find(names[i]); it != from.end()) values[i] = it->second;
}

} // namespace

Executor::Memory Executor::memory() const {
    Memory m = carried_;
    keep(m.numbers, p_.numNames, nums_);
    keep(m.texts, p_.strNames, strs_);
    // An array that was never used has no value to carry; it would hide one of an earlier line.
    for (std::size_t i = 0; i < numArrays_.size(); ++i)
        if (numArrays_[i].dims) m.numArrays[p_.numArrayNames[i]] = numArrays_[i];
    for (std::size_t i = 0; i < strArrays_.size(); ++i)
        if (strArrays_[i].dims) m.strArrays[p_.strArrayNames[i]] = strArrays_[i];
    m.trace = trace_;
    return m;
}

void Executor::recall(const Memory& m) {
    carried_ = m;
    take(nums_, p_.numNames, m.numbers);
    take(strs_, p_.strNames, m.texts);
    take(numArrays_, p_.numArrayNames, m.numArrays);
    take(strArrays_, p_.strArrayNames, m.strArrays);
    trace_ = m.trace;
}

} // namespace basic

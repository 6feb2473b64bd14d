// A fresh state object put in use for as long as the guard lives; the one in use before comes back after.
#pragma once

namespace testing_support {

template <class State, State* (*Use)(State*)> class UseState {
public:
    UseState() : previous_(Use(&state)) {}
    ~UseState() { Use(previous_); }
    UseState(const UseState&) = delete;
    UseState& operator=(const UseState&) = delete;

    State state;

private:
    State* previous_;
};

} // namespace testing_support

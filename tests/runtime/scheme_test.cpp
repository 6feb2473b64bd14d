// A small program body in the line/label scheme of translated programs, run against the real runtime:
// GOSUB in mid-line, counted loops, a computed jump, the return dispatcher and a clean second run.
#include "support/fake_host.h"
#include "runtime/return_stack.h"
#include "runtime/commands.h"

#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

vkl::ReturnStack returnstack;
std::int32_t returnline = 0;
std::int32_t extraReturnId = 0; // a test pushes this unknown id to show the dispatcher ending the run

// 10 PRINT "start": GOSUB 100: PRINT "back"
// 20 FOR I = 1500 TO 50 STEP -10: N = N + 1: NEXT I
// 30 FOR J = 5 TO 1: M = M + 1: NEXT J
// 40 ON K GOTO 60, 70
// 50 PRINT "fell through": GOSUB 100
// 60 PRINT STR(N) + " " + STR(M) + " " + STR(I) + " " + STR(J): END
// 70 PRINT "seventy": END
// 100 PRINT "sub": RETURN
void sample(double k, std::vector<std::string>& trace) {
    double n = 0, m = 0, i = 0, j = 0;
    enum Label { L10, C10, L20, L30, L40, L50, L60, L70, L100, Dispatch, End } pc = L10;
    for (;;) {
        switch (pc) {
        case L10:
            vkl::printtext("start", 0);
            vkl::stackpush(100010, returnstack);
            if (extraReturnId) vkl::stackpush(extraReturnId, returnstack);
            pc = L100;
            break;
        case C10:
            vkl::printtext("back", 0);
            pc = L20;
            break;
        case L20:
            i = 1500;
            do n += 1;
            while (vkl::fornext(i, -10, 50));
            pc = L30;
            break;
        case L30:
            j = 5;
            do m += 1;
            while (vkl::fornext(j, 1, 1));
            pc = L40;
            break;
        case L40:
            switch (static_cast<int>(k)) {
            case 1:
                pc = L60;
                break;
            case 2:
                pc = L70;
                break;
            default:
                pc = L50;
                break;
            }
            break;
        case L50:
            vkl::printtext("fell through", 0);
            vkl::stackpush(60, returnstack);
            pc = L100;
            break;
        case L60:
            trace.push_back(std::to_string(static_cast<int>(n)) + " " + std::to_string(static_cast<int>(m)) + " " +
                            std::to_string(static_cast<int>(i)) + " " + std::to_string(static_cast<int>(j)));
            pc = End;
            break;
        case L70:
            vkl::printtext("seventy", 0);
            pc = End;
            break;
        case L100:
            vkl::printtext("sub", 0);
            pc = Dispatch;
            break;
        case Dispatch:
            vkl::stackpop(returnline, returnstack);
            switch (returnline) {
            case 100010:
                pc = C10;
                break;
            case 60:
                pc = L60;
                break;
            default:
                pc = End;
                break; // an id no GOSUB pushes ends the run
            }
            break;
        case End:
            return;
        }
    }
}

std::vector<std::string> run(double k) {
    vkl::stackclear(returnstack);
    std::vector<std::string> trace;
    sample(k, trace);
    return trace;
}

TEST(Scheme, RunsTheSampleBody) {
    struct Case {
        double k;
        std::vector<std::string> spoken;
        bool reachesLine60;
    } cases[] = {
        {1, {"start", "sub", "back"}, true},
        {2, {"start", "sub", "back", "seventy"}, false},
        {0, {"start", "sub", "back", "fell through", "sub"}, true},
        {-3, {"start", "sub", "back", "fell through", "sub"}, true},
        {7.9, {"start", "sub", "back", "fell through", "sub"}, true},
        {1.9, {"start", "sub", "back"}, true}, // truncated to 1
    };
    for (const auto& c : cases) {
        FakeHost host;
        auto trace = run(c.k);
        EXPECT_EQ(host.spoken, c.spoken) << c.k;
        // 146 passes from 1500 down to 50 by -10, the counter keeps the value that failed the test;
        // a loop whose start lies past its limit still runs once.
        if (c.reachesLine60) {
            EXPECT_EQ(trace, std::vector<std::string>{"146 1 40 6"}) << c.k;
        }
        EXPECT_EQ(returnstack.head, nullptr);
    }
}

TEST(Scheme, UnknownReturnIdEndsTheRunAndTheNextRunStartsClean) {
    FakeHost host;
    extraReturnId = 4242;
    vkl::stackclear(returnstack);
    std::vector<std::string> trace;
    sample(1, trace);
    extraReturnId = 0;
    EXPECT_EQ(host.spoken, (std::vector<std::string>{"start", "sub"}));
    EXPECT_TRUE(trace.empty());
    EXPECT_NE(returnstack.head, nullptr); // the id of line 10 is still there

    host.spoken.clear();
    EXPECT_EQ(run(1), std::vector<std::string>{"146 1 40 6"});
    EXPECT_EQ(host.spoken, (std::vector<std::string>{"start", "sub", "back"}));
}

TEST(ReturnStack, PushPopOrderAndEmptyPop) {
    vkl::ReturnStack s;
    vkl::stackpush(1, s);
    vkl::stackpush(2, s);
    std::int32_t v = 0;
    vkl::stackpop(v, s);
    EXPECT_EQ(v, 2);
    vkl::stackpop(v, s);
    EXPECT_EQ(v, 1);
    vkl::stackpop(v, s);
    EXPECT_EQ(v, vkl::kNoReturnId);
}

} // namespace

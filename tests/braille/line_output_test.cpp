// The windows of a line on a shorter display, and the BrlAPI display without a server.
#include "braille/brlapi_display.h"
#include "braille/line_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

namespace {

using braille::Window;
using namespace std::chrono_literals;

TEST(BrailleWindow, TheCursorsWindowOrTheStart) {
    struct Case {
        int length, width, cursor, start;
    } cases[] = {
        {80, 40, braille::LineOutput::kNoCursor, 0}, // no cursor: from the line's start
        {80, 40, 0, 0},
        {80, 40, 39, 0},
        {80, 40, 40, 40},
        {80, 40, 79, 40},
        {80, 40, 80, 80}, // just past the end, as a caret at the end of a line: the window after it
        {80, 32, 70, 64}, // the last, partial window starts at a multiple of the width too
        {10, 40, 60, 0},  // beyond a short line: the window of its end
        {0, 40, 0, 0},
        {80, 80, 79, 0},
        {80, 0, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::startFor(c.length, c.width, c.cursor), c.start)
            << c.length << " " << c.width << " " << c.cursor;
}

TEST(BrailleWindow, PanningStepsByWholeWindowsAndStopsAtTheEnds) {
    struct Case {
        int start, step, length, width, panned;
    } cases[] = {
        {0, 1, 80, 40, 40},  {40, 1, 80, 40, 40}, // the last window: no further
        {40, -1, 80, 40, 0}, {0, -1, 80, 40, 0},  // the first: no further back
        {0, 1, 57, 40, 40},  {40, 1, 57, 40, 40},
        {0, 1, 30, 40, 0},   {80, -1, 80, 40, 40}, // from the window past the end back into the line
        {64, 1, 80, 32, 64}, {32, 1, 80, 32, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::panned(c.start, c.step, c.length, c.width), c.panned)
            << c.start << " " << c.step << " " << c.length << " " << c.width;
}

// With no server to reach, the display stays unconnected, and says nothing: no message, no error.
TEST(BrlapiDisplay, WithoutAServerNothingConnectsAndNothingIsSaid) {
    // A port on which nothing listens (display 59000: port 63101).
    setenv("BRLAPI_HOST", "127.0.0.1:59000", 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        braille::BrlapiDisplay display;
        display.setActive(true);
        display.show(U"dobrý deň", braille::LineOutput::kNoCursor);
        display.show(U"ready", 2);
        for (int i = 0; i < 500 && display.attempts() == 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_GE(display.attempts(), 1);
        EXPECT_FALSE(display.connected());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("BRLAPI_HOST");
}

} // namespace

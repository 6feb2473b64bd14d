// A Braille display as the program uses it: one line of text, with or without a cursor cell.
#pragma once

#include <string>

namespace braille {

class LineOutput {
public:
    virtual ~LineOutput() = default;
    // Shows the line; cursor is the character the cursor cell stands on (0 is the first), or kNoCursor.
    // The display shows the part of the line that holds the cursor, or its start; its own panning keys
    // move along the rest. Never blocks.
    virtual void show(const std::u32string& line, int cursor) = 0;

    static constexpr int kNoCursor = -1;
};

// The part of a line that a display of `width` cells shows: the first character of each window is a
// multiple of the width, so that panning steps through the line in whole windows.
struct Window {
    // The window that holds the cursor (past the end of the line: the window just after it), or the first.
    static int startFor(int length, int width, int cursor);
    // The window one step to the left (step -1) or right (+1), kept inside the line: a step past either
    // end stays where it is.
    static int panned(int start, int step, int length, int width);
};

} // namespace braille

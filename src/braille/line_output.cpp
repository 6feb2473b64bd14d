// The windows of a line on a display shorter than the line.
#include "braille/line_output.h"

#include <algorithm>

namespace braille {

int Window::startFor(int length, int width, int cursor) {
    if (width <= 0 || cursor < 0) return 0;
    // The cursor may stand just past the last character, as a caret does at the end of a line.
    const int last = std::max(std::min(cursor, length), 0);
    return last / width * width;
}

int Window::panned(int start, int step, int length, int width) {
    if (width <= 0) return 0;
    const int next = start + step * width;
    if (next < 0 || next >= length) return start;
    return next;
}

} // namespace braille

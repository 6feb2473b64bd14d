// The text screen's layout: writing, running on over lines, scrolling.
#include "runtime/screen.h"

#include <algorithm>

namespace vkl {

// Lays text out on a fixed grid and tracks the cursor. A write cuts its text at the right edge,
// overwrites cells piece by piece and moves down a row between pieces, scrolling at the bottom.
// The cursor is stored only once the whole text is placed.
std::string Screen::text() const {
    std::string out;
    for (int i = 0; i < kRows; ++i) {
        if (i) out += '\n';
        out += line(i);
    }
    return out;
}

void Screen::clear() {
    for (std::string& l : lines_) l.clear();
}

void Screen::moveto(int row, int column) {
    row_ = std::clamp(row, 0, kRows - 1);
    column_ = std::clamp(column, 0, kColumns);
}

void Screen::place(int row, int x, const std::string& piece) {
    std::string& l = lines_[static_cast<std::size_t>(row)];
    // An empty row is padded to full width first, so that a piece can land at any column.
    if (l.size() < kColumns) l.resize(kColumns, ' ');
    l.replace(static_cast<std::size_t>(x), piece.size(), piece);
    l.resize(kColumns);
}

void Screen::newline(int& x, int& y) {
    ++y;
    x = 0;
    if (y > kRows - 1) {
        y = kRows - 1;
        std::move(lines_.begin() + 1, lines_.end(), lines_.begin());
        lines_.back().clear();
    }
}

Screen::End Screen::write(const std::string& input, bool endLine) {
    int x = column_;
    int y = row_;
    std::string text = input;
    // With the cursor at 78, five characters split into 2 and 3. At 75 they just fit, and the
    // cursor rests at 80 without a new line.
    if (x + static_cast<int>(text.size()) > kColumns) {
        do {
            const auto room = static_cast<std::size_t>(kColumns - x);
            place(y, x, text.substr(0, room));
            text.erase(0, room);
            newline(x, y);
        } while (text.size() > static_cast<std::size_t>(kColumns));
    }
    place(y, x, text);
    x += static_cast<int>(text.size());
    const int endColumn = x;
    if (endLine) newline(x, y);
    column_ = x;
    row_ = y;
    // A new line leaves the text on the row above the cursor's, also when the screen has scrolled.
    return {endLine ? y - 1 : y, endColumn};
}

std::size_t Screen::printcolumn() const {
    const std::size_t w = written();
    constexpr auto width = static_cast<std::size_t>(kColumns);
    // 0 written gives 1, 79 gives 80, 80 stays at 80, and 81 gives 2.
    return w > 0 && w % width == 0 ? width : w % width + 1;
}

bool Screen::full() const {
    const std::size_t w = written();
    return w > 0 && w % static_cast<std::size_t>(kColumns) == 0;
}

} // namespace vkl

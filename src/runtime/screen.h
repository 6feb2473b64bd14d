// The text screen: 24 lines of 80 columns, the cursor, and the line that a PRINT statement is building. Whatever
// prints, echoes an answer or moves the cursor does it here, and the window and the console draw from it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace vkl {

class Screen {
public:
    static constexpr int kRows = 24;
    static constexpr int kColumns = 80;
    using Lines = std::array<std::string, kRows>;

    // A line is empty (never written) or exactly 80 characters.
    const Lines& lines() const { return lines_; }
    const std::string& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    // The 24 lines joined by line feeds, as the main window's memo holds them.
    std::string text() const;
    // Empties every line; the cursor stays where it is.
    void clear();

    // The cursor: row 0..23, column 0..80 (80 is just past the last column: the next character begins the next
    // line). Moving it is this one call; places off the screen are brought onto it.
    int row() const { return row_; }
    int column() const { return column_; }
    void moveto(int row, int column);

    // Where a write's text ended: its row after any scrolling, and the column just past its last character.
    struct End {
        int row = 0;
        int column = 0;
    };
    // Writes the text at the cursor, over what stands there, running on over the next lines and scrolling at
    // the bottom; with newline the cursor then goes to the start of the next line.
    End write(const std::string& text, bool newline);

    // The line a PRINT statement is building: its items wait here until the statement ends the line or an item
    // begins a new one.
    std::string pending;
    // The characters on the cursor's line so far: those printed there and the pending ones.
    std::size_t written() const { return static_cast<std::size_t>(column_) + pending.size(); }
    // The column where the next printed character goes, from 1. A line filled to its last column stays there
    // (the next character begins the next line), as POS and the classic layout of PRINT count it.
    std::size_t printcolumn() const;
    // The pending line fills the screen's line to its last column.
    bool full() const;

private:
    void place(int row, int x, const std::string& piece);
    void newline(int& x, int& y);

    Lines lines_;
    int row_ = 0;
    int column_ = 0;
};

} // namespace vkl

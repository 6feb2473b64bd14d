// The text screen: wrapping, scrolling, print modes and the pause marks of PRINT.
#include "support/fake_host.h"
#include "runtime/commands.h"

#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

// The tests write through printtext() or straight to the screen, then compare the stored rows, the
// cursor, and what the host spoke or slept.
class Screen : public ::testing::Test {
protected:
    // Also called by hand inside tests to get an empty screen again between cases.
    void SetUp() override {
        host.state.screen.clear();
        host.state.screen.moveto(0, 0);
    }
    // Takes the column first, the reverse of moveto().
    void at(int col, int row) { host.state.screen.moveto(row, col); }
    // Returns the row as it is stored: 80 characters once something was written on it, but an
    // empty string for a fresh row.
    std::string line(int r) const { return host.state.screen.lines()[static_cast<std::size_t>(r)]; }
    FakeHost host;
};

TEST_F(Screen, WrappingTable) {
    // Mode 0 ends the line after the text, other modes leave the cursor behind it. From column 10,
    // 200 characters split into 70, 80 and 50. Exactly 80 in mode 0 end on row 1, with no blank
    // row added. In mode 1 they leave the cursor at column 80 of the same row.
    struct Case {
        int col, row, length, mode;
        std::vector<std::size_t> pieces; // characters of the text on each row from `row` on
        int endCol, endRow;
    } cases[] = {
        {0, 0, 80, 0, {80}, 0, 1},  {0, 0, 81, 0, {80, 1}, 0, 2}, {10, 0, 200, 0, {70, 80, 50}, 0, 3},
        {0, 0, 80, 1, {80}, 80, 0}, {5, 2, 3, 1, {3}, 8, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        at(c.col, c.row);
        host.state.screen.write(std::string(static_cast<std::size_t>(c.length), 'x'), c.mode == 0);
        int r = c.row;
        for (std::size_t i = 0; i < c.pieces.size(); ++i, ++r) {
            std::string l = line(r);
            ASSERT_EQ(l.size(), 80u) << "row " << r;
            // Only the first piece starts at the case's column, the wrapped ones start at 0.
            int start = i == 0 ? c.col : 0;
            EXPECT_EQ(l.substr(static_cast<std::size_t>(start), c.pieces[i]), std::string(c.pieces[i], 'x'));
            // Whatever follows the piece must be blank up to the end of the row.
            EXPECT_EQ(l.find_first_not_of(' ', static_cast<std::size_t>(start) + c.pieces[i]), std::string::npos);
        }
        EXPECT_EQ(host.state.screen.column(), c.endCol) << c.length;
        EXPECT_EQ(host.state.screen.row(), c.endRow) << c.length;
    }
}

TEST_F(Screen, OverwriteKeepsTheRestOfTheRow) {
    at(0, 0);
    host.state.screen.write("abcdef", false);
    at(2, 0);
    host.state.screen.write("XY", false);
    EXPECT_EQ(line(0).substr(0, 7), "abXYef ");
    EXPECT_EQ(line(0).size(), 80u);
}

TEST_F(Screen, ScrollingOnTheLastRow) {
    // Row 23 is the last of 24. Ending the line there moves every row up by one, so "top" lands on
    // row 22 and the new last row is still empty.
    at(0, 23);
    host.state.printtext("top", 0);
    EXPECT_EQ(host.state.screen.row(), 23);
    EXPECT_EQ(host.state.screen.column(), 0);
    EXPECT_EQ(line(22).substr(0, 3), "top");
    EXPECT_EQ(line(23), "");
    ASSERT_EQ(host.state.screen.lines().size(), 24u);

    // A text that wraps on row 23 scrolls once for each new row.
    SetUp();
    at(0, 0);
    host.state.printtext("first", 0);
    at(0, 23);
    host.state.screen.write(std::string(170, 'y'), false);                      // 80 + 80 + 10: two scrolls
    for (int r = 0; r < 24; ++r) EXPECT_NE(line(r).substr(0, 5), "first") << r; // scrolled off the top
    EXPECT_EQ(line(21), std::string(80, 'y'));
    EXPECT_EQ(line(22), std::string(80, 'y'));
    EXPECT_EQ(line(23).substr(0, 11), std::string(10, 'y') + " ");
}

TEST_F(Screen, FullRowInModeOneThenNextTextStartsOnTheNextRow) {
    at(0, 0);
    host.state.printtext(std::string(80, 'a'), 1);
    // Column 80 is one past the last cell, 79. The move to the next row waits until another
    // character is written, as the "b" below does.
    EXPECT_EQ(host.state.screen.column(), 80);
    host.state.printtext("b", 1);
    EXPECT_EQ(line(1).substr(0, 1), "b");
    EXPECT_EQ(host.state.screen.row(), 1);
    EXPECT_EQ(host.state.screen.column(), 1);
}

TEST_F(Screen, EmptyTextPadsTheRowAndSaysNothing) {
    at(0, 4);
    host.state.printtext("", 0);
    // A fresh row is stored as an empty string, so 80 spaces show that the print wrote to it.
    EXPECT_EQ(line(4), std::string(80, ' '));
    EXPECT_EQ(host.state.screen.row(), 5);
    EXPECT_TRUE(host.spoken.empty());
}

TEST_F(Screen, PauseMarks) {
    // Each mark at the start of the text costs one 300 ms sleep and is not spoken. One space
    // before the marks is dropped with them, but a space after a mark ends the search: ". ,slovo"
    // sleeps once and speaks " ,slovo". Marks after the first letter, as in "ahoj.", cause no
    // pause. A text of marks alone still speaks an empty string.
    struct Case {
        const char* text;
        std::vector<int> sleeps;
        std::vector<std::string> spoken;
    } cases[] = {
        {",hra zvuky.", {300}, {"hra zvuky."}},
        {" ..slovo", {300, 300}, {"slovo"}},
        {". ,slovo", {300}, {" ,slovo"}},
        {"...", {300, 300, 300}, {""}},
        {"ahoj.", {}, {"ahoj."}},
        {"  ahoj", {}, {"  ahoj"}},
        {";", {300}, {""}},
        {"?a,b", {300}, {"a,b"}},
    };
    for (const auto& c : cases) {
        host.sleeps.clear();
        host.spoken.clear();
        host.state.printtext(c.text, 0);
        EXPECT_EQ(host.sleeps, c.sleeps) << c.text;
        EXPECT_EQ(host.spoken, c.spoken) << c.text;
    }
}

TEST_F(Screen, PauseMarksStayOnTheScreen) {
    at(0, 0);
    // The leading comma is left out of the speech only, the row keeps all 11 characters.
    host.state.printtext(",hra zvuky.", 0);
    EXPECT_EQ(line(0).substr(0, 11), ",hra zvuky.");
}

} // namespace

namespace {

// Moving the cursor is one call on the screen: a place off the screen is brought onto it, and the next print
// starts where the cursor was put.
TEST_F(Screen, MovingTheCursorIsOneCallAndStaysOnTheScreen) {
    // Rows are limited to 0 to 23 but columns to 0 to 80, because 80 is a valid place after a full
    // row. So 100 becomes 80, not 79.
    struct Case {
        int row, column, wantRow, wantColumn;
    } cases[] = {{5, 10, 5, 10}, {-3, -1, 0, 0}, {30, 100, 23, 80}, {23, 79, 23, 79}};
    for (const Case& c : cases) {
        host.state.screen.moveto(c.row, c.column);
        EXPECT_EQ(host.state.screen.row(), c.wantRow) << c.row;
        EXPECT_EQ(host.state.screen.column(), c.wantColumn) << c.column;
    }
    host.state.screen.moveto(3, 40);
    // Mode 1 keeps the cursor behind the text: 40 + 4 = 44.
    host.state.printtext("here", 1);
    EXPECT_EQ(line(3).substr(40, 4), "here");
    EXPECT_EQ(host.state.screen.column(), 44);
    EXPECT_EQ(host.state.screen.printcolumn(), 45u) << "the next item's column, from 1";
}

} // namespace

// The runtime of a translated program: the text screen with PRINT, and the commands SOUND, BEEP, CLICK,
// INKEY$, PEEK, RND, TIME$, LEFT$ and VAL. All texts are Windows-1250 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vkl {

// An error raised inside a run (a conversion error of val); it ends the run like a missing wave. Its text is
// UTF-8, like every error's: the program's text it quotes is converted when it is raised.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kScreenRows = 24;
constexpr int kScreenColumns = 80;

class ScreenCursor {
public:
    void setcolumn(std::uint8_t c) { column = c; }
    void setrow(std::uint8_t r) { row = r; }
    std::uint8_t getcolumn() const { return column; }
    std::uint8_t getrow() const { return row; }

private:
    std::uint8_t column = 0; // 0..80; 80 is just past the last column
    std::uint8_t row = 0;    // 0..23
};

extern ScreenCursor cursor;
extern std::uint8_t printmode;

// The 24 lines of the screen; a line is empty (never written) or exactly 80 characters.
const std::array<std::string, kScreenRows>& screenlines();
// Empties all 24 lines (start-up).
void clearscreen();
// The screen as the main window's memo holds it: the 24 lines joined by line feeds.
std::string screentext();

void scrwrite(const std::string& text);
void printtext(const std::string& text, std::uint8_t mode);

// --- shared state ---
extern std::string keybuffer;
extern bool tonewait;
extern std::uint8_t lastwave;
extern std::int32_t lastduration;
extern double lastrnd;
extern std::uint32_t rndseed;
extern std::array<std::uint8_t, 65536> ram;
extern bool vokalasounds;
extern std::int32_t sndvolume;

// --- commands ---
void runreset();
std::string inkey();
// The program's input statement: a line typed into the input dialog (Windows-1250), empty when the dialog
// was closed otherwise.
std::string inputline();
void playtones(const std::vector<double>& tones, double duration, double wave);
// Ends the wait of every waited tone and silences those tones at once (every key press).
void endtonewait();
void beep();
void click(double n);
std::uint8_t peek(double address);
double rnd(double x);
// Seeds the generator from the clock (a run's start; rnd of a negative number).
void randomize();
std::string timestr();
std::string leftstr(const std::string& text, double n);
double val(const std::string& text);

// Truncation toward zero of a number of the program, saturating at the 32-bit range.
std::int32_t trunc32(double x);

} // namespace vkl

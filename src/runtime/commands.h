// The runtime of a program: the text screen with PRINT, and the commands SOUND, BEEP, CLICK,
// INKEY$, PEEK, RND, TIME$, LEFT$ and VAL. All texts are Windows-1250 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace snd {
class ToneJob;
}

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

// The 24 lines of the screen; a line is empty (never written) or exactly 80 characters.
const std::array<std::string, kScreenRows>& screenlines();
// Empties all 24 lines (start-up).
void clearscreen();
// The screen as the main window's memo holds it: the 24 lines joined by line feeds.
std::string screentext();

void scrwrite(const std::string& text);
void printtext(const std::string& text, std::uint8_t mode);

// Everything the commands read and change besides a program's own variables: the screen, the print cursor,
// the keys typed ahead, the tone wait, the random generator, the memory image and the sound settings. Whoever
// runs programs owns one (the main window, a test) and puts it in use with setstate; a new one is the state
// of a fresh start.
struct RuntimeState {
    std::array<std::string, kScreenRows> screen; // a line is empty (never written) or exactly 80 characters
    ScreenCursor cursor;
    std::uint8_t printmode = 0;             // the mode of the latest print (0: new line, 1: stay, 2: next zone)
    std::string keybuffer;                  // key codes typed and not yet taken by inkey
    bool tonewait = false;                  // a waited tone is sounding; a key or its end clears it
    std::vector<snd::ToneJob*> waitedTones; // the waits in progress, outermost first (calls nest)
    std::uint8_t lastwave = 1;
    std::int32_t lastduration = 1;
    double lastrnd = 0;
    std::uint32_t rndseed = 0;
    std::array<std::uint8_t, 65536> ram{}; // the memory image that PEEK reads; ram.dat keeps it
    bool vokalasounds = true;              // the program's sounds are on
    std::int32_t sndvolume = 0;            // hundredths of a decibel, -10000..0
};

// Puts a state in use and returns the one that was (null for none); state() throws when none is in use.
RuntimeState* setstate(RuntimeState* s);
RuntimeState& state();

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
// x > 0: the next number from 0 to below 1; x = 0: the last one again; x < 0: seeds from x, then the next.
double rnd(double x);
// Seeds the generator from the clock (a run's start, RANDOMIZE).
void randomize();
// Seeds the generator from a number: a repeatable sequence (RANDOMIZE n, rnd of a negative number).
void seedrnd(double n);
std::string timestr();
std::string leftstr(const std::string& text, double n);
double val(const std::string& text);

// Truncation toward zero of a number of the program, saturating at the 32-bit range.
std::int32_t trunc32(double x);

} // namespace vkl

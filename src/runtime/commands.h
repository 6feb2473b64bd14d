// The runtime of a program: the text screen with PRINT, and the commands SOUND, BEEP, CLICK,
// INKEY$, PEEK, RND, TIME$, LEFT$ and VAL. All texts are Windows-1250 bytes.
#pragma once

#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/screen.h"

namespace snd {
class ToneJob;
class Wave;
class WaveList;
} // namespace snd

namespace vkl {

class Host;
class RuntimeObserver;

// Stop was asked for while a program ran: thrown by the wait or the statement that notices it, and caught
// where the run is started, which then says where the program was.
class Break : public std::exception {
public:
    const char* what() const noexcept override { return "break"; }
};

// Where the program's thread and the window's thread meet: keys, the tone wait and Stop change under its
// lock, and every wait of the program's thread sleeps on its condition, so that a key or Stop ends it at once.
struct Meeting {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    std::atomic<bool> closing{false}; // the session ends: every wait ends at once from now on, and stays so
    // The user looks elsewhere (the review, a menu, a settings dialog): the program waits at its next print,
    // sound, speech or key read until the look ends. Changes under the lock.
    std::atomic<bool> held{false};
};

// Holds a state's meeting point; a state assigned afresh keeps its own (the point is not a value).
class MeetingPoint {
public:
    MeetingPoint() = default;
    MeetingPoint(const MeetingPoint&) : MeetingPoint() {}
    MeetingPoint& operator=(const MeetingPoint&) { return *this; }
    Meeting* operator->() const { return meeting_.get(); }
    Meeting& operator*() const { return *meeting_; }

private:
    std::unique_ptr<Meeting> meeting_ = std::make_unique<Meeting>();
};

constexpr int kScreenRows = Screen::kRows;
constexpr int kScreenColumns = Screen::kColumns;

// The runtime of one session: everything the commands read and change besides a program's own variables (the
// screen, the print cursor, the keys typed ahead, the tone wait, the random generator, the memory image, the
// sound settings) and the commands themselves. Whoever runs programs owns one (a session, a test) and hands it
// to the executor, direct mode and the hosts by reference; a new one is the state of a fresh start. Two live
// side by side without sharing anything.
class Runtime {
public:
    Screen screen;                          // its lines, its cursor and the line a PRINT is building
    std::string keybuffer;                  // key codes typed and not yet taken by inkey
    bool tonewait = false;                  // a waited tone is sounding; a key or its end clears it
    std::vector<snd::ToneJob*> waitedTones; // the waits in progress, outermost first (calls nest)
    std::uint8_t lastwave = 1;
    std::int32_t lastduration = 1;
    double lastrnd = 0;
    std::uint32_t rndseed = 0;
    std::array<std::uint8_t, 65536> ram{}; // the memory image that PEEK reads; ram.dat keeps it
    std::string imageFile;                 // where ram.dat was read from, and is saved to
    bool imageUnreadable = false;          // ram.dat is there but could not be read: it is not written over
    bool vokalasounds = true;              // the program's sounds are on
    std::int32_t sndvolume = 0;            // hundredths of a decibel, -10000..0
    // keybuffer, tonewait and waitedTones change under its lock once a program runs on a thread of its own.
    MeetingPoint meeting;

    // What runs the programs of this runtime and who watches them; neither is owned. Set them while no run is
    // under way, and take them back (nullptr) before they go. host() throws when there is none.
    void sethost(Host* h) { host_ = h; }
    Host& host() const;
    Host* hostinuse() const { return host_; }
    void setobserver(RuntimeObserver* o) { observer_ = o; }
    RuntimeObserver* observer() const { return observer_; }

    // --- printing on the screen
    // Writes the text at the cursor (mode 0: the line ends after it; 1: the cursor stays after it), tells the
    // observer and the host, and says it; pause marks that lead it pause first.
    void printtext(const std::string& text, std::uint8_t mode);
    // An answer typed to INPUT or a line typed in direct mode: it stands on the screen and ends its line, and is
    // not said again (the typist has heard it).
    void echo(const std::string& text);
    // The screen changed otherwise (CLS, the cursor moved): the host shows it.
    void screenchanged();

    // --- between the threads
    // A key for the program (the window's thread): it replaces a key not yet taken, and wakes a wait for keys.
    void putkey(const std::string& code);
    // Forgets a key typed and not yet taken.
    void clearkeys();
    // Asks the running program to stop at its next statement or at once inside a wait; clearstop forgets it.
    void requeststop();
    void clearstop();
    bool stoprequested() const;
    // The session ends (Exit): Stop for good, which no clearstop takes back.
    void requestclose();
    // Throws Break when Stop has been asked for.
    void checkstop() const;
    // The user's look comes first (the window's thread): holdrun makes the running program wait at its next
    // print, sound, speech or key read, and silences the tone it waits for; releaserun lets it go on where it was.
    void holdrun();
    void releaserun();
    bool runheld() const;
    // On the program's thread: returns once the run is not held; Stop and the session's end throw Break as in
    // every wait. The host calls it (a host whose thread is the user's never holds).
    void waitwhileheld();
    // Sleeps on the meeting point until `done` holds (checked under the lock), the time has passed, or Stop;
    // Stop throws Break. Returns what `done` says at the end.
    template <class Done, class Rep, class Period> bool waitfor(std::chrono::duration<Rep, Period> time, Done done);

    // --- commands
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
    std::uint8_t peek(double address) const;
    // x > 0: the next number from 0 to below 1; x = 0: the last one again; x < 0: seeds from x, then the next.
    double rnd(double x);
    // Seeds the generator from the clock (a run's start, RANDOMIZE).
    void randomize();
    // Seeds the generator from a number: a repeatable sequence (RANDOMIZE n, rnd of a negative number).
    void seedrnd(double n);
    std::string timestr() const;

private:
    void show(const std::string& text, bool newline);
    void playOnce(const std::string& name);
    double draw();
    Host* host_ = nullptr;
    RuntimeObserver* observer_ = nullptr;
};

std::string leftstr(const std::string& text, double n);
double val(const std::string& text);

// The bank's waves for tones sounded together on wave 1..9, set up to sound them: looped, each at its tone's
// rate (0 Hz sounds as 2 Hz), at the volume. A wave the bank lacks throws before any is changed.
std::vector<snd::Wave*> tonewaves(snd::WaveList& bank, const std::vector<double>& tones, int wave, std::int32_t volume);

// Truncation toward zero of a number of the program, saturating at the 32-bit range.
std::int32_t trunc32(double x);

template <class Done, class Rep, class Period>
bool Runtime::waitfor(std::chrono::duration<Rep, Period> time, Done done) {
    Meeting& m = *meeting;
    std::unique_lock lock(m.mutex);
    auto stopped = [&m] { return m.stop.load() || m.closing.load(); };
    const bool met = m.wake.wait_for(lock, time, [&] { return stopped() || done(); });
    if (stopped()) throw Break();
    return met;
}

} // namespace vkl

// The runtime's one event hook: every print, sound, beep, click, key taken, input line and pause, as it runs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vkl {

// Sees what a program does through the runtime, whichever program runs (the built-in game, an interpreted
// one). Each call comes from inside the runtime command, on the calling thread: a command that puts
// something out reports before it acts, inkey and inputline report what they hand back. An observer must
// not call back into the runtime. Texts are Windows-1250 bytes, as the program has them.
// Every callback does nothing by default, so an observer overrides only what it needs.
class RuntimeObserver {
public:
    virtual ~RuntimeObserver() = default;
    // A print of the text with its mode (0: new line after it, 1: the cursor stays).
    virtual void onPrint(const std::string& /*text*/, std::uint8_t /*mode*/) {}
    // Where the text of a print (or of an input's echo) ends once the screen shows it: its row after any
    // scrolling, and the column just past its last character. A print that moved to a new line ends on
    // the row above the cursor's. Reported before the host hears that the screen changed.
    virtual void onPrinted(int /*row*/, int /*column*/) {}
    // A pause of a print: each pause mark that leads its text holds the print this long before it speaks.
    virtual void onPause(int /*ms*/) {}
    // A sound command with its values as the program passed them: before truncation, before a wave
    // selector above 9 or a negative duration is replaced by the last one, and also while the computer's
    // sounds are off (when nothing sounds).
    virtual void onSound(const std::vector<double>& /*tones*/, double /*duration*/, double /*wave*/) {}
    // beep and click, as run (also while the computer's sounds are off); the click's number as passed.
    virtual void onBeep() {}
    virtual void onClick(double /*n*/) {}
    // A key that inkey took from the key buffer and hands to the program (never the empty text).
    virtual void onKey(const std::string& /*key*/) {}
    // The line that the input dialog returned to the program (empty when it was closed otherwise).
    virtual void onInput(const std::string& /*line*/) {}
};

// Hands every event to each of its observers, in order (a host that has more than one).
class ObserverList : public RuntimeObserver {
public:
    explicit ObserverList(std::vector<RuntimeObserver*> observers) : observers_(std::move(observers)) {}
    void onPrint(const std::string& text, std::uint8_t mode) override {
        for (RuntimeObserver* o : observers_) o->onPrint(text, mode);
    }
    void onPrinted(int row, int column) override {
        for (RuntimeObserver* o : observers_) o->onPrinted(row, column);
    }
    void onPause(int ms) override {
        for (RuntimeObserver* o : observers_) o->onPause(ms);
    }
    void onSound(const std::vector<double>& tones, double duration, double wave) override {
        for (RuntimeObserver* o : observers_) o->onSound(tones, duration, wave);
    }
    void onBeep() override {
        for (RuntimeObserver* o : observers_) o->onBeep();
    }
    void onClick(double n) override {
        for (RuntimeObserver* o : observers_) o->onClick(n);
    }
    void onKey(const std::string& key) override {
        for (RuntimeObserver* o : observers_) o->onKey(key);
    }
    void onInput(const std::string& line) override {
        for (RuntimeObserver* o : observers_) o->onInput(line);
    }

private:
    std::vector<RuntimeObserver*> observers_;
};

} // namespace vkl

// The Braille display that a BrlAPI server (brltty) drives, for the program's own Braille output.
#pragma once

#include "braille/line_output.h"

#include <future>
#include <memory>
#include <thread>

namespace braille {

// Connects as the BrlAPI library does by itself (BRLAPI_HOST and BRLAPI_AUTH, or the local server), on a
// thread of its own: neither a missing server nor a slow one holds the caller up, and nothing is ever
// reported. While active it keeps trying to connect every few seconds, so that a server or display that
// comes later is picked up; a connection that breaks is dropped and tried again. The display shows the
// last line given; its panning keys (full window left and right, and the line's start and end) move
// along that line.
class BrlapiDisplay : public LineOutput {
public:
    // Starts inactive: the display stays with whoever else uses it until setActive(true).
    BrlapiDisplay();
    ~BrlapiDisplay() override;
    BrlapiDisplay(const BrlapiDisplay&) = delete;
    BrlapiDisplay& operator=(const BrlapiDisplay&) = delete;

    void show(const std::u32string& line, int cursor) override;
    // Inactive, the connection is closed and the display given back (a screen reader then has it).
    void setActive(bool active);
    // True while a display is connected; and how many times a connection was tried (for tests and the
    // start-up benchmark).
    bool connected() const;
    int attempts() const;

    // Milliseconds between two attempts to reach a server that did not answer.
    static constexpr int kRetryMs = 2000;

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
    std::future<void> finished_;
};

} // namespace braille

// A transcript of a run against FakeHost: the prints, sounds, beeps, clicks and keys in the order they
// happened.
#pragma once

#include "localization/cp1250.h"
#include "runtime/observer.h"
#include "runtime/commands.h"
#include "support/fake_host.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// The values a SOUND statement handed to playtones, before truncation.
struct SoundStatement {
    std::vector<double> tones;
    double duration = 0;
    double wave = 0;
};

struct Event {
    enum Kind { Print, Sound, Beep, Click, Key } kind = Print;
    std::string text;                     // Print: the printed text; Key: the key delivered (both UTF-8)
    int mode = 0;                         // Print: its mode (0 new line, 1 cursor stays, 2 next zone)
    std::vector<int> tones;               // Sound: playback rate / 64 of each place (a pause tone sounds as 2)
    std::vector<int> rates;               // Sound: playback rate of each place
    int wave = -1;                        // Sound: the selector the wave names carry
    long long duration = 0;               // Sound: simulated milliseconds from the plays to the first stop
    int stops = 0;                        // Sound: places stopped so far
    int click = 0;                        // Click: its number
    std::optional<SoundStatement> passed; // Sound: the statement that sounded, when an observer reported it

    static Event of(Kind k, std::string text = {}) {
        Event e;
        e.kind = k;
        e.text = std::move(text);
        return e;
    }

    // One line for failure messages: "PRINT ,hra zvuky.", "SOUND 300+355+400 / 1 / 1200", "CLICK 6"; a print
    // of mode 1 or 2 ends in " [mode 1]" or " [mode 2]".
    std::string describe() const {
        switch (kind) {
        case Print:
            return "PRINT " + text + (mode ? " [mode " + std::to_string(mode) + "]" : "");
        case Key:
            return "KEY " + text;
        case Beep:
            return "BEEP";
        case Click:
            return "CLICK " + std::to_string(click);
        case Sound: {
            std::string s = "SOUND ";
            for (std::size_t i = 0; i < tones.size(); ++i) s += (i ? "+" : "") + std::to_string(tones[i]);
            return s + " / " + std::to_string(wave) + " / " + std::to_string(duration);
        }
        }
        return {};
    }
};

struct Transcript {
    std::vector<Event> events;
    std::vector<SoundStatement> statements; // every SOUND statement, also those that stayed silent
    bool scriptEnded = false;               // the run was still polling for keys when the script ran out

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.describe());
        return out;
    }
    std::vector<std::string> prints() const { return texts(Event::Print); }
    std::vector<std::string> keys() const { return texts(Event::Key); }
    std::vector<Event> of(Event::Kind kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    // Index of the first event at or after `from` that prints `text`, or -1.
    int findPrint(const std::string& text, int from = 0) const {
        for (int i = from; i < static_cast<int>(events.size()); ++i)
            if (events[static_cast<std::size_t>(i)].kind == Event::Print &&
                events[static_cast<std::size_t>(i)].text == text)
                return i;
        return -1;
    }
    int findKey(const std::string& key, int from = 0) const {
        for (int i = from; i < static_cast<int>(events.size()); ++i)
            if (events[static_cast<std::size_t>(i)].kind == Event::Key &&
                events[static_cast<std::size_t>(i)].text == key)
                return i;
        return -1;
    }

private:
    std::vector<std::string> texts(Event::Kind kind) const {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e.text);
        return out;
    }
};

// A FakeHost that turns what the runtime does into transcript events. Prints, keys and SOUND statements
// come from the runtime's observer, so every print mode is recorded as the program printed it; what
// sounded (tones, waves, durations, beeps, clicks) comes from the recording wave bank.
class TranscriptHost : public FakeHost, public vkl::RuntimeObserver {
public:
    TranscriptHost() {
        recorder().onEvent = [this](const snd::WaveEvent& e) { onWave(e); };
        state.setobserver(this);
    }
    ~TranscriptHost() override {
        state.setobserver(nullptr);
        recorder().onEvent = nullptr;
    }

    // Runs `run` (normally basic::runsource on a program) and returns what happened; a script that runs out while the
    // program polls ends the run and is noted in scriptEnded.
    Transcript record(const std::function<void()>& run) {
        t_ = {};
        statement_.reset();
        unspoken_.reset();
        openSound_ = -1;
        try {
            run();
        } catch (const ScriptEnded&) {
            t_.scriptEnded = true;
        }
        return t_;
    }

    void onPrint(const std::string& text, std::uint8_t mode) override {
        Event e = Event::of(Event::Print, loc::fromCp1250(text));
        e.mode = mode;
        add(std::move(e));
        unspoken_ = text;
    }
    void onSound(const std::vector<double>& tones, double duration, double wave) override {
        t_.statements.push_back({tones, duration, wave});
        statement_ = t_.statements.back();
    }
    void onKey(const std::string& key) override { add(Event::of(Event::Key, loc::fromCp1250(key))); }

    void speak(const std::string& text) override {
        FakeHost::speak(text);
        if (!unspoken_) return;
        // A print speaks its text whole, or what follows its leading blanks and pause marks.
        const std::string& printed = *unspoken_;
        if (text.size() > printed.size() || printed.compare(printed.size() - text.size(), text.size(), text) != 0)
            throw std::logic_error("a print spoke what it did not print: " + loc::fromCp1250(text));
        unspoken_.reset();
    }

private:
    void add(Event e) {
        unspoken_.reset();
        t_.events.push_back(std::move(e));
    }

    void onWave(const snd::WaveEvent& w) {
        const std::string& n = w.name;
        if (n.rfind("snd", 0) == 0 && n.size() == 5) {
            int wave = n[4] - '0';
            Event* open = openSound_ >= 0 ? &t_.events[static_cast<std::size_t>(openSound_)] : nullptr;
            if (w.kind == snd::WaveEvent::Play) {
                if (!open || open->stops > 0) {
                    Event e = Event::of(Event::Sound);
                    e.wave = wave;
                    e.passed = statement_;
                    statement_.reset();
                    startedAt_ = now;
                    add(std::move(e));
                    openSound_ = static_cast<int>(t_.events.size()) - 1;
                    open = &t_.events.back();
                }
                open->rates.push_back(w.frequency);
                open->tones.push_back(w.frequency / 64);
            } else if (open) {
                if (open->stops == 0) open->duration = now - startedAt_;
                if (++open->stops == static_cast<int>(open->tones.size())) openSound_ = -1;
            }
        } else if (w.kind == snd::WaveEvent::Play && n == "beep") {
            add(Event::of(Event::Beep));
        } else if (w.kind == snd::WaveEvent::Play && n.rfind("click", 0) == 0) {
            Event e = Event::of(Event::Click);
            e.click = std::stoi(n.substr(5));
            add(std::move(e));
        }
    }

    Transcript t_;
    std::optional<SoundStatement> statement_;
    std::optional<std::string> unspoken_; // the latest print's text, until it has spoken
    int openSound_ = -1;
    long long startedAt_ = 0;
};

} // namespace testing_support

// The runtime's observer: every command reports to it, with the values as passed and before it acts.
#include "runtime/observer.h"
#include "runtime/commands.h"
#include "support/fake_host.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using testing_support::FakeHost;
using testing_support::TranscriptHost;

namespace {

// Records each callback as one line, with how many waves had been played or stopped and how many sleeps
// the host had made at that moment, which shows whether it came before the command acted.
class Recorder : public vkl::RuntimeObserver {
public:
    // The runtime is given a plain pointer to this object, so the destructor takes it back. The
    // host must outlive the recorder, which holds for a local of a test whose host is a fixture
    // member.
    explicit Recorder(FakeHost& host) : host_(host) { host.state.setobserver(this); }
    ~Recorder() override { host_.state.setobserver(nullptr); }

    // to_string() writes the mode as a number, whereas streaming a std::uint8_t would write a
    // character.
    void onPrint(const std::string& text, std::uint8_t mode) override {
        add("print '" + text + "' mode " + std::to_string(mode));
    }
    void onPause(int ms) override { add("pause " + std::to_string(ms)); }
    // A stream writes the doubles in short form, 202.5 rather than the 202.500000 of to_string(),
    // which keeps the expected lines readable.
    void onSound(const std::vector<double>& tones, double duration, double wave) override {
        std::ostringstream s;
        s << "sound";
        for (double t : tones) s << ' ' << t;
        s << " / " << duration << " / " << wave;
        add(s.str());
    }
    void onBeep() override { add("beep"); }
    void onClick(double n) override {
        std::ostringstream s;
        s << "click " << n;
        add(s.str());
    }
    void onKey(const std::string& key) override { add("key " + key); }
    void onInput(const std::string& line) override { add("input '" + line + "'"); }

    std::vector<std::string> lines;

private:
    // The suffix "@4w2s" means four wave events and two sleeps so far. A command that acted before
    // reporting would show a higher count.
    void add(const std::string& what) {
        lines.push_back(what + " @" + std::to_string(host_.recorder().events.size()) + "w" +
                        std::to_string(host_.sleeps.size()) + "s");
    }
    FakeHost& host_;
};

class Observer : public ::testing::Test {
protected:
    void SetUp() override {
        host.state.vokalasounds = true;
        host.state.keybuffer.clear();
        host.state.screen.clear();
        host.state.screen.moveto(0, 0);
        host.state.runreset();
    }
    void TearDown() override { host.state.vokalasounds = true; }
    FakeHost host;
};

TEST_F(Observer, EveryCommandReportsWithItsValuesAsPassedBeforeItActs) {
    Recorder seen(host);
    host.state.printtext(" ;,ab", 1);
    // The raw values are expected in the report: duration -1 and wave 12 appear as given, not as
    // the last ones they stand for.
    host.state.playtones({202.5, 0}, -1, 12);
    host.state.beep();
    host.state.click(16.8);
    host.state.keybuffer = "x";
    EXPECT_EQ(host.state.inkey(), "x");
    host.keys = {""};
    EXPECT_EQ(host.state.inkey(), ""); // a poll that finds no key reports nothing
    // Unlike an empty key poll, an empty input line is reported.
    host.inputs = {"ano", ""};
    EXPECT_EQ(host.state.inputline(), "ano");
    EXPECT_EQ(host.state.inputline(), "");
    // The counts can be followed down the list. The two marks in the text make two sleeps, the
    // chord of two tones adds four wave events, and the beep and the click add one each, which
    // gives 6 at the key. The wait of the chord is not counted as a sleep.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{
                              "print ' ;,ab' mode 1 @0w0s",
                              "pause 300 @0w0s", // each pause before its sleep
                              "pause 300 @0w1s",
                              "sound 202.5 0 / -1 / 12 @0w2s", // before the two plays and two stops
                              "beep @4w2s",
                              "click 16.8 @5w2s",
                              "key x @6w2s",
                              "input 'ano' @6w2s",
                              "input '' @6w2s",
                          }));
    // The screen gets the whole text, but the leading space and the pause marks are not spoken.
    EXPECT_EQ(host.spoken, (std::vector<std::string>{"ab"}));
}

// The reports come even though nothing is played, so the counts stay at 0 throughout.
TEST_F(Observer, SoundsOffStillReportEveryCommand) {
    Recorder seen(host);
    host.state.vokalasounds = false;
    host.state.playtones({440}, 3000, 5);
    host.state.beep();
    host.state.click(6);
    EXPECT_TRUE(host.recorder().events.empty());
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"sound 440 / 3000 / 5 @0w0s", "beep @0w0s", "click 6 @0w0s"}));
}

TEST_F(Observer, TheTranscriptRecordsEveryPrintModeAsPrinted) {
    // This test uses a host of its own and leaves the fixture's alone. Mode 0 is written without a
    // suffix, the other modes are named after the text.
    TranscriptHost transcript;
    auto t = transcript.record([&transcript] {
        transcript.state.printtext("a", 1);
        transcript.state.printtext(";b", 2);
        transcript.state.printtext("", 0);
        transcript.state.printtext("c", 0);
    });
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"PRINT a [mode 1]", "PRINT ;b [mode 2]", "PRINT ", "PRINT c"}));
}

} // namespace

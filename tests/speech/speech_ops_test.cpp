// The speech operations against the scripted engine and the recording system voice: gates, order, waits.
#include "speech/speech_fixture.h"

#include "speech/accented_letters.h"

#include <QObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace speech;
using speechtest::SpeechFixture;

namespace {

class SpeechOps : public SpeechFixture {};

TEST_F(SpeechOps, EmptyTextReturnsAtOnceWithEitherInterface) {
    // Only the enumerator is installed here; the engine comes into being with selectFirst. Its
    // probing is recorded too, so clearCalls must follow before the call list can be compared.
    useScriptedEngine();
    selectFirst();
    clearCalls();
    speak("");
    speakasync("");
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_EQ(pumps + waits, 0);

    // The pump and wait counters are not reset between the two halves, so the last check covers
    // both interfaces.
    RecordingSystemVoice& voice = useSystemVoice();
    speak("");
    speakasync("");
    EXPECT_TRUE(voice.calls.empty());
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
    EXPECT_EQ(pumps + waits, 0);
}

TEST_F(SpeechOps, VoiceEngineSpeakWaitsFromTextUntilAudioStop) {
    useScriptedEngine();
    selectFirst();
    clearCalls();
    // The audio starts while the text is still pending and stops at the third wait.
    engine().onTextData = [this](const std::string&) { engine().pending = true; };
    // This runs on every pump, so the audio begins only after the text has been handed over and
    // speak has started to process events.
    onPump = [this] { engine().fireAudioStart(); };
    onWait = [this](int n) {
        if (n == 3) engine().fireAudioStop();
    };
    speak(loc::toCp1250("Žluťoučký kůň"));
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.TextData(" + loc::toCp1250("Žluťoučký kůň") + ")"});
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(speech::state().engineSpeaking);
}

TEST_F(SpeechOps, VoiceEngineWaitCoversTextStillInSynthesis) {
    useScriptedEngine();
    selectFirst();
    engine().onTextData = [this](const std::string&) { engine().pending = true; };
    // Until the second wait no audio has started and engineSpeaking is still false, so the pending
    // text alone keeps speak waiting. A wait that looked only at engineSpeaking would have
    // returned with no waits at all.
    onWait = [this](int n) {
        if (n == 2) engine().fireAudioStart();
        if (n == 4) engine().fireAudioStop();
    };
    speak("abc");
    EXPECT_EQ(waits, 4);
}

// With no onTextData script the text leaves nothing pending and starts no audio, so one pump is
// enough for speak to find nothing to wait for.
TEST_F(SpeechOps, VoiceEngineWithoutAudioEndsAfterOnePump) {
    useScriptedEngine();
    selectFirst();
    speak("abc");
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(waits, 0);
}

// voiceAllowed gates speak and speakasync only; speakchar passes it and says the name listed for
// the character, not the character itself.
TEST_F(SpeechOps, VoiceNotAllowedSilencesSpeakButNotSpeakChar) {
    useScriptedEngine();
    selectFirst();
    echokeys[0] = {'a', "a name"};
    speech::state().voiceAllowed = false;
    clearCalls();
    speak("text");
    speakasync("text");
    EXPECT_TRUE(engineCalls().empty());
    speakchar("a");
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.TextData(a name)"});
}

TEST_F(SpeechOps, SpeakAsyncDoesNotWait) {
    useScriptedEngine();
    selectFirst();
    clearCalls();
    // The audio starts inside TextData, so the engine is already speaking when speakasync gets
    // control back. Zero pumps and waits then show that it returns even though there is something
    // to wait for.
    engine().onTextData = [this](const std::string&) { engine().fireAudioStart(); };
    speakasync("abc");
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.TextData(abc)"});
    EXPECT_EQ(pumps + waits, 0);
    EXPECT_TRUE(speech::state().engineSpeaking);
}

TEST_F(SpeechOps, NothingWithoutASelectedEngine) {
    useScriptedEngine();
    // Set by hand so that the missing engine, not the readiness gate, is what keeps the calls
    // silent: selectFirst was never called, and speakchar would otherwise stop at voiceReady.
    speech::state().voiceReady = true;
    echokeys[0] = {'a', "a"};
    speak("abc");
    speakasync("abc");
    speakchar("a");
    stopspeech();
    EXPECT_TRUE(engineCalls().empty());
}

// speakchar: which texts get the capital tone and which name is said, with either interface.
struct CharCase {
    const char* utf8; // the text as typed
    bool tone;
    const char* name;      // expected name (UTF-8), nullptr: nothing said
    // A separate flag is needed because a C string ends at its first zero byte: "" can only mean
    // the empty text, never a text of length one holding code 0. The table has both cases.
    bool codeZero = false; // the text is the one character of code 0
};

const CharCase kCharCases[] = {
    {"", false, nullptr, true}, {"Ž", true, "velké žet"}, {"ž", false, "žet"}, {"§", false, "paragraf"},
    {"Q", true, "kvé"},         {"Qž", false, "kvé"}, // two characters: no tone, the first one's name
    {"B", true, nullptr},                             // an empty name: silent, but the capital is still toned
    {"x", false, nullptr},                            // a character no entry lists
    {"", false, nullptr},
};

// The bool of the parameter chooses the interface: true runs the case against the system voice,
// false against the scripted engine. The expected tone and name are the same for both.
class SpeakCharTest : public SpeechFixture, public ::testing::WithParamInterface<std::tuple<CharCase, bool>> {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        const char* table[][2] = {{"Ž", "velké žet"}, {"ž", "žet"}, {"§", "paragraf"}, {"Q", "kvé"}, {"B", ""}};
        int i = 0;
        // Entry 0 lists code 0 with a name, which speakchar must still not say.
        echokeys[i++] = {0, "nula"};
        // Keys are single CP1250 bytes, while the literals are UTF-8 with two bytes for a letter
        // such as "Ž". Converted, "Ž" becomes the one byte 0x8E; the cast keeps it at 142 where
        // plain char is signed.
        for (auto& row : table)
            echokeys[i++] = {static_cast<std::uint8_t>(loc::toCp1250(row[0])[0]), loc::toCp1250(row[1])};
        // Entry 0 and the five rows take indexes 0 to 5; the remaining 250 entries get code 1, so
        // no entry keeps an earlier value and "x" is certain to match nothing.
        for (; i < 256; ++i) echokeys[i] = {1, "one"};
    }
};

TEST_P(SpeakCharTest, ToneAndName) {
    const auto& [c, systemVoice] = GetParam();
    const std::string text = c.codeZero ? std::string(1, '\0') : loc::toCp1250(c.utf8);
    RecordingSystemVoice* voice = nullptr;
    useScriptedEngine();
    if (systemVoice) {
        voice = &useSystemVoice();
    } else {
        selectFirst();
        clearCalls();
    }
    speakchar(text);
    // The tone does not depend on a name being said: "B" has an empty name, so it gives one tone
    // and no call to either voice.
    EXPECT_EQ(tones, c.tone ? 1 : 0);
    if (systemVoice) {
        // This has to be an ASSERT, since the lines below read calls[0] and must not run on an
        // empty list.
        ASSERT_EQ(voice->calls.size(), c.name ? 1u : 0u);
        if (c.name) {
            // The system voice gets the name as a UTF-8 SSML document, whereas the engine below
            // gets the bare CP1250 name.
            EXPECT_EQ(voice->calls[0].text, ssmlDocument(c.name));
            EXPECT_TRUE(voice->calls[0].ssml);
        }
        EXPECT_EQ(pumps + waits, 0); // the system voice's speakchar does not wait
    } else {
        std::vector<std::string> expected;
        if (c.name) expected.push_back("e1.TextData(" + loc::toCp1250(c.name) + ")");
        EXPECT_EQ(engineCalls(), expected);
        EXPECT_EQ(pumps, c.name ? 1 : 0); // it waits as speak does
    }
}

// Nine cases times two interfaces give 18 runs.
INSTANTIATE_TEST_SUITE_P(Cases, SpeakCharTest, ::testing::Combine(::testing::ValuesIn(kCharCases), ::testing::Bool()));

TEST_F(SpeechOps, SpeakCharNeedsAReadyVoice) {
    useScriptedEngine();
    selectFirst();
    echokeys[0] = {'Q', "kvé"};
    // "Q" is listed and an engine is selected, so readiness is the only gate left. It holds back
    // the capital tone as well as the name.
    speech::state().voiceReady = false;
    clearCalls();
    speakchar("Q");
    EXPECT_EQ(tones, 0);
    EXPECT_TRUE(engineCalls().empty());
}

TEST_F(SpeechOps, KeyNameIsEscapedIntoSsml) {
    // The ampersand of the text must be escaped once and those of the new entities not at all:
    // replacing it after "<" would turn "&lt;" into "&amp;lt;".
    EXPECT_EQ(ssmlDocument("a<b>&\"c'"), "<speak>a&lt;b&gt;&amp;&quot;c&apos;</speak>");
}

TEST_F(SpeechOps, StopReachesTheVoiceEngineOnlyWhileItSpeaks) {
    useScriptedEngine();
    selectFirst();
    clearCalls();
    // The engine is idle, with no audio and no pending text, so the stop must not reach it.
    stopspeech();
    EXPECT_TRUE(engineCalls().empty());

    engine().fireAudioStart();
    stopspeech();
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.AudioReset"});
    EXPECT_FALSE(speech::state().engineSpeaking);

    clearCalls();
    // engineSpeaking is false again after the stop above, so the pending text alone must trigger
    // the reset; otherwise it could still be heard after the stop.
    engine().pending = true; // a text accepted whose audio has not begun
    stopspeech();
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.AudioReset"});
}

// Unlike the engine, the system voice is sent a purge even when idle. Purges land in the same call
// list as texts, so two stops make two calls.
TEST_F(SpeechOps, SystemVoiceAlwaysPurges) {
    RecordingSystemVoice& voice = useSystemVoice();
    stopspeech();
    stopspeech();
    ASSERT_EQ(voice.calls.size(), 2u);
    EXPECT_TRUE(voice.calls[0].purge);
}

TEST_F(SpeechOps, SystemVoiceSpeakWaitsForTheEndEvent) {
    RecordingSystemVoice& voice = useSystemVoice();
    onWait = [&](int n) {
        if (n == 1) voice.fireStart();
        if (n == 3) voice.fireEnd();
    };
    speak(loc::toCp1250("Dobrý den"));
    ASSERT_EQ(voice.calls.size(), 1u);
    EXPECT_EQ(voice.calls[0].text, "Dobrý den"); // UTF-8, plain text
    EXPECT_FALSE(voice.calls[0].ssml);
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
}

TEST_F(SpeechOps, SystemVoiceIgnoresVoiceAllowed) {
    RecordingSystemVoice& voice = useSystemVoice();
    speech::state().voiceAllowed = false;
    // The end event comes from within the call itself, so speak finds the speech already over and
    // needs no scripted wait.
    voice.onSpeak = [&](const RecordingSystemVoice::Call&) { voice.fireEnd(); };
    speak("a");
    speakasync("b");
    EXPECT_EQ(voice.calls.size(), 2u);
}

TEST_F(SpeechOps, NestedSpeakInsideAWaitEndsBothWaits) {
    RecordingSystemVoice& voice = useSystemVoice();
    // Only the inner text gets an end event; the outer one never does.
    voice.onSpeak = [&](const RecordingSystemVoice::Call& c) {
        if (c.text == "inner") voice.fireEnd();
    };
    // The outer wait is at its second round when the purge and the inner text are sent. The inner
    // speech ends at once and clears systemVoiceSpeaking, which both waits share, so the outer
    // speak returns too. The three calls are outer, purge and inner. A wait tied to its own text
    // would run until the fixture's guard throws.
    onWait = [&](int n) {
        if (n == 2) {
            stopspeech();
            speak("inner");
        }
    };
    speak("outer");
    EXPECT_EQ(voice.calls.size(), 3u);
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
}

TEST_F(SpeechOps, SystemVoiceWaitIsBoundedByTheTextLength) {
    RecordingSystemVoice& voice = useSystemVoice();
    std::int64_t now = 1000;
    setClock([&] { return now; });
    // Time moves only here, 100 ms a wait. From 1000 the limit of 2600 ms is reached at 3600,
    // after exactly 26 waits, so reaching the limit already ends the wait. No start event was
    // fired either: the wait does not depend on one.
    onWait = [&](int) { now += 100; };
    speak("abcd"); // the end never comes
    EXPECT_EQ(systemVoiceWaitLimitMs("abcd"), 2600);
    EXPECT_EQ(waits, 26);
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
    // Running out of time clears the speaking flag but sends no purge, so the text stays the only
    // call.
    EXPECT_EQ(voice.calls.size(), 1u);
}

TEST_F(SpeechOps, SystemVoiceWaitEndsByItselfInTheRealEventLoop) {
    RecordingSystemVoice& voice = useSystemVoice(); // a voice that never reports an end
    setHooks({});                                   // Qt's own event loop: the wait blocks until an event comes
    // Long after the limits a watchdog starts posting events; a wait still blocked then waited for them.
    std::atomic<bool> finished{false};
    // A plain bool is enough: the queued call runs in the thread of context, which is the test's
    // own. Only finished is shared with the watchdog and has to be atomic.
    bool rescued = false;
    QObject context;
    std::thread watchdog([&] {
        // 400 sleeps of 50 ms give the waits about 20 seconds undisturbed; checking finished each
        // time lets the thread leave early when they end in time.
        for (int i = 0; i < 400 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!finished) {
            QMetaObject::invokeMethod(
                &context, [&] { rescued = true; }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Each wait is started so that its limit ends a few milliseconds after a whole second of the monotonic
    // clock: a coarse timer rounds such a deadline down, to the second, and fires before it.
    for (const std::string text : {"a", "bc"}) {
        using namespace std::chrono;
        const auto limit = milliseconds(systemVoiceWaitLimitMs(text));
        // With a limit of 2600 ms, for example, speak would start 405 ms past a second, as 405 +
        // 2600 = 3005 leaves 5. Polling every 200 microseconds is fine enough to hit that one
        // millisecond, which comes round once a second.
        while ((duration_cast<milliseconds>((steady_clock::now() + limit).time_since_epoch()).count() % 1000) != 5)
            std::this_thread::sleep_for(microseconds(200));
        speak(text);
    }
    finished = true;
    // The thread uses finished, rescued and context by reference, so it must end before they go
    // out of scope.
    watchdog.join();
    EXPECT_FALSE(rescued) << "a wait outlasted its limit until an unrelated event came";
    EXPECT_FALSE(speech::state().systemVoiceSpeaking);
    EXPECT_EQ(voice.calls.size(), 2u);
}

TEST_F(SpeechOps, ALostSystemVoiceReconnectsOnItsNextUse) {
    int connections = 0;
    std::vector<RecordingSystemVoice*> voices;
    setSystemVoiceFactory([&](std::string&) {
        ++connections;
        auto v = std::make_unique<RecordingSystemVoice>();
        // The returned pointer passes ownership on; this list only observes the doubles, in order
        // of connection.
        voices.push_back(v.get());
        return v;
    });
    ASSERT_EQ(setSystemVoiceInUse(true), "");
    // The throw plays the lost connection. Only the first double fails, so the retry on the second
    // can succeed.
    voices[0]->onSpeak = [](const RecordingSystemVoice::Call&) {
        throw std::runtime_error("Speech Dispatcher could not stop the speech");
    };
    std::vector<std::string> told;
    // The hook captures the local list, so it is removed before the test returns. A reconnection
    // that works is not reported, hence the list stays empty.
    setSystemVoiceLostHook([&](const std::string& m) { told.push_back(m); });
    stopspeech();
    ASSERT_EQ(connections, 2);
    EXPECT_EQ(voices[1]->calls.size(), 1u);
    EXPECT_TRUE(voices[1]->calls[0].purge) << "the purge is tried again on the new connection";
    voices[1]->onSpeak = [&](const RecordingSystemVoice::Call&) { voices[1]->fireEnd(); };
    speak("a");
    EXPECT_EQ(voices[1]->calls.size(), 2u);
    EXPECT_TRUE(speech::state().systemVoiceInUse);
    EXPECT_TRUE(told.empty());
    setSystemVoiceLostHook({});
}

TEST_F(SpeechOps, ASystemVoiceThatCannotComeBackFallsBackToTheChosenVoiceOnce) {
    useScriptedEngine();
    selectFirst();
    bool reachable = true;
    setSystemVoiceFactory([&reachable](std::string& error) -> std::unique_ptr<SystemVoice> {
        if (!reachable) {
            error = "no daemon";
            return nullptr;
        }
        auto v = std::make_unique<RecordingSystemVoice>();
        // Connecting succeeds and only speaking throws, so the voice can be switched on first and
        // fail at its first use.
        v->onSpeak = [](const RecordingSystemVoice::Call&) { throw std::runtime_error("broken pipe"); };
        return v;
    });
    ASSERT_EQ(setSystemVoiceInUse(true), "");
    reachable = false; // the daemon has gone away
    std::vector<std::string> told;
    setSystemVoiceLostHook([&](const std::string& m) { told.push_back(m); });
    clearCalls();
    // The first stop fails, finds no new connection and falls back, telling the user once. The
    // second already goes to the idle engine and does nothing, and speak then uses that engine.
    stopspeech();
    stopspeech();
    speak("abc");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("no daemon"), std::string::npos) << told[0];
    EXPECT_FALSE(speech::state().systemVoiceInUse);
    EXPECT_TRUE(speech::state().voiceReady);
    // The single entry also shows that falling back makes no recorded engine calls of its own,
    // such as the probing of a fresh selection.
    EXPECT_EQ(engineCalls(), std::vector<std::string>{"e1.TextData(abc)"}) << "the text is said by the chosen voice";
    setSystemVoiceLostHook({});
}

TEST_F(SpeechOps, UnreachableSystemVoiceSaysSoAndStaysSilent) {
    setSystemVoiceFactory([](std::string& error) -> std::unique_ptr<SystemVoice> {
        error = "no socket";
        return nullptr;
    });
    std::string message = setSystemVoiceInUse(true);
    EXPECT_NE(message.find("no socket"), std::string::npos);
    // A failed connection does not undo the choice: the system voice stays selected and counts as
    // ready, yet speak and stopspeech return without waiting.
    EXPECT_TRUE(speech::state().systemVoiceInUse);
    EXPECT_TRUE(speech::state().voiceReady);
    speak("abc");
    stopspeech();
    EXPECT_EQ(pumps + waits, 0);
    EXPECT_EQ(setSystemVoiceInUse(false), "");
    EXPECT_FALSE(speech::state().systemVoiceInUse);
    // No engine voice was chosen in this test, so switching back leaves nothing ready, unlike the
    // fallback test where a chosen voice takes over.
    EXPECT_FALSE(speech::state().voiceReady);
}

TEST_F(SpeechOps, RecorderKeepsEveryEngineOut) {
    useScriptedEngine();
    selectFirst();
    clearCalls();
    speechtest::Transcript t;
    setRecorder(&t);
    speak("a");
    speakasync("b");
    speakchar("c");
    stopspeech();
    // The recorder hears the character as typed, "c", not a name from echokeys.
    EXPECT_EQ(*t.log, (std::vector<std::string>{"speak:a", "async:b", "char:c", "stop"}));
    EXPECT_TRUE(engineCalls().empty());
}

TEST_F(SpeechOps, SpeechLogHoldsEveryTextAndStop) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("speech.log").toStdString();
    ::setenv("VOKALA_SPEECH_LOG", path.c_str(), 1);
    useScriptedEngine();
    selectFirst();
    echokeys[0] = {'a', loc::toCp1250("malé á")};
    speak(loc::toCp1250("Dobrý den"));
    engine().fireAudioStart();
    stopspeech();
    speakasync("x");
    speakchar("a");
    // Text held back by this gate must not be logged either, so "gated" is missing from the
    // expected events.
    speech::state().voiceAllowed = false;
    speak("gated");
    ::unsetenv("VOKALA_SPEECH_LOG");

    std::ifstream in(path);
    std::vector<std::string> events;
    // Drops the first tab-separated field and keeps the kind and the text. A line without a tab is
    // kept whole, because npos + 1 wraps to 0. A stop has no text, so it ends in the tab.
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find('\t') + 1));
    EXPECT_EQ(events, (std::vector<std::string>{"speak\tDobrý den", "stop\t", "speakasync\tx", "speakchar\tmalé á"}));
}

// iscapital over the four code pages: A..Z below 128, the second of each pair above.
TEST(MiniCZ, RowsHoldTheSameLettersAndPairsDecideCapitals) {
    // Each lower-case letter is followed by its capital, so capitals sit at odd indexes: 22 pairs
    // fill 0 to 43 and the section sign stands alone at 44.
    const std::string letters = "áÁäÄčČďĎéÉěĚíÍĺĹľĽňŇóÓôÔöÖŕŔřŘšŠťŤúÚůŮüÜýÝžŽ§";
    const std::string row2 = loc::toCp1250(letters);
    ASSERT_EQ(row2.size(), 45u);
    for (std::size_t i = 0; i < 45; ++i) EXPECT_EQ(czpairs[2][i], static_cast<std::uint8_t>(row2[i])) << i;

    // The byte order of a pair says nothing about case: in row 0 the lower-case byte is the
    // smaller one, in the other rows the larger. Only the position within the pair decides.
    struct {
        int row;
        std::uint8_t lowerZ, upperZ; // ž and Ž in that code page
    } known[] = {{0, 0x91, 0x92}, {1, 0xA7, 0xA6}, {2, 0x9E, 0x8E}, {3, 0xBE, 0xAE}};
    for (auto& k : known) {
        EXPECT_FALSE(iscapital(k.lowerZ, k.row)) << k.row;
        EXPECT_TRUE(iscapital(k.upperZ, k.row)) << k.row;
        EXPECT_FALSE(iscapital(czpairs[k.row][44], k.row)) << "section sign, row " << k.row;
        int capitals = 0;
        for (std::uint8_t b : czpairs[k.row]) capitals += iscapital(b, k.row);
        EXPECT_EQ(capitals, 22) << k.row;
        std::set<std::uint8_t> distinct(czpairs[k.row].begin(), czpairs[k.row].end());
        // A byte listed twice in a row could be both a small letter and a capital, which would
        // make the answer depend on the search order.
        EXPECT_EQ(distinct.size(), 45u) << k.row;
    }
    EXPECT_TRUE(iscapital('A', 2));
    EXPECT_TRUE(iscapital('Z', 0));
    EXPECT_FALSE(iscapital('a', 2));
    // "@" is code 64, directly below "A" at 65, so this checks the lower edge of the plain letter
    // range.
    EXPECT_FALSE(iscapital('@', 2));
    EXPECT_FALSE(iscapital(0xFF, 2)); // ˙ is no letter of the table
}

} // namespace

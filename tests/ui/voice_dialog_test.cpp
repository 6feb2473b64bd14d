// selectvoice's probing into the track bars, and the voice dialog: its order, its speech, its engine tags.
#include "speech/speech_fixture.h"

#include "ui/voice_dialog.h"

#include "speech/screen_reader.h"
#include "support/fake_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace speech;
using speechtest::modes;
using speechtest::SpeechFixture;
using speechtest::Transcript;

namespace {

// Runs the voice dialog against a scripted engine that logs its calls in calls, while a recorder
// keeps the spoken texts in said. The engine has to be scripted before makeForm, because creating
// the dialog already fills the list and picks a voice. The derived fixtures build on each other:
// one selects a voice and sets known positions, and on top of it one runs the whole menu command
// and another adds a reader that reports focus. The chosen mode and the ready flag live in the
// shared speech::state(), where the tests read the result.
class VoiceDialogTest : public SpeechFixture {
protected:
    void SetUp() override { SpeechFixture::SetUp(); }
    void TearDown() override {
        // The dialog goes before the base fixture takes the speech layer apart; deleting null is
        // harmless for a test that made no form.
        delete form;
        SpeechFixture::TearDown();
    }
    VoiceDialog& makeForm() {
        // The old pointer is overwritten, so a test that makes a second form has to delete the
        // first one itself.
        form = new VoiceDialog;
        return *form;
    }
    // Shows the dialog without a nested loop and waits until it is the active window.
    void open() {
        // The list gets the focus before the dialog is shown, so opening always starts from the
        // voices and the first Tab leads on from there.
        form->voiceList->setFocus();
        form->show();
        // The track bars say their values only while the dialog is active, so the keys must not
        // come earlier. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QApplication::processEvents();
    }
    std::vector<std::string> injects() const {
        std::vector<std::string> out;
        // Keeps only the tags sent to the engine, in their order, so that resets and other calls
        // between them don't matter to the comparison.
        for (auto& c : *calls)
            if (c.find(".Inject(") != std::string::npos) out.push_back(c);
        return out;
    }
    VoiceDialog* form = nullptr;
    Transcript said;
};

TEST_F(VoiceDialogTest, SelectVoiceProbesRangesIntoTheTrackBars) {
    useScriptedEngine().configure = [](ScriptedEngine& e) {
        e.speed = {50, 500, 200};
        e.volume = {0, 0xFFFFFFFFu, 0xC000C000u};
    };
    VoiceDialog& f = makeForm();
    EXPECT_FALSE(f.speedSlider->isEnabled());
    // Drops the calls made while the dialog was created, so the positions counted below start with
    // selectvoice.
    clearCalls();
    form->selectvoice();
    EXPECT_EQ(f.speedSlider->minimum(), 50);
    EXPECT_EQ(f.speedSlider->maximum(), 500);
    EXPECT_EQ(f.speedSlider->value(), 200);
    // A tenth of the range: (500 - 50) / 10 = 45.
    EXPECT_EQ(f.speedSlider->tickInterval(), 45);
    EXPECT_EQ(f.volumeSlider->minimum(), 0);
    EXPECT_EQ(f.volumeSlider->maximum(), 255);
    // The volume bar shows the high byte of a 16-bit channel: 0xC000 gives 0xC0, and the maximum
    // 0xFFFF gives 255.
    EXPECT_EQ(f.volumeSlider->value(), 0xC0);
    EXPECT_EQ(f.pitchSlider->maximum(), 99);
    for (QWidget* w : std::initializer_list<QWidget*>{f.speedSlider, f.pitchSlider, f.volumeSlider, f.speedLabel,
                                                      f.pitchLabel, f.volumeLabel})
        EXPECT_TRUE(w->isEnabled());
    // The first set of the current value only tests support; then the extremes, then the value back.
    const std::vector<std::string> speedCalls{"e1.SpeedGet",     "e1.SpeedSet(200)",        "e1.SpeedSet(0)",
                                              "e1.SpeedGet",     "e1.SpeedSet(4294967295)", "e1.SpeedGet",
                                              "e1.SpeedSet(200)"};
    // The call at index 0 comes before the probing and is not compared. Of the seven that follow,
    // the read after setting 0 gives the lower end, 50, the read after 4294967295 gives the upper
    // end, 500, and the last set puts 200 back.
    EXPECT_EQ(std::vector<std::string>(calls->begin() + 1, calls->begin() + 8), speedCalls);
    // The sink is registered once the probing is over; the bars then show what it found.
    EXPECT_NE(std::find(calls->begin() + 8, calls->end(), "e1.Register"), calls->end());
    EXPECT_EQ(speech::state().mode->modeName, "Alpha");
    EXPECT_TRUE(speech::state().voiceReady);
}

TEST_F(VoiceDialogTest, NotImplementedPitchKeepsItsBarButEnablesIt) {
    useScriptedEngine().configure = [](ScriptedEngine& e) { e.pitch.notImpl = true; };
    VoiceDialog& f = makeForm();
    // An unusual range and position, so that a bar overwritten by the probing would show.
    f.pitchSlider->setRange(3, 30);
    f.pitchSlider->setValue(7);
    form->selectvoice();
    EXPECT_EQ(f.pitchSlider->minimum(), 3);
    EXPECT_EQ(f.pitchSlider->maximum(), 30);
    EXPECT_EQ(f.pitchSlider->value(), 7);
    EXPECT_TRUE(f.pitchSlider->isEnabled());
    for (auto& c : *calls) EXPECT_EQ(c.find("PitchSet"), std::string::npos) << "no probing after E_NOTIMPL";
}

TEST_F(VoiceDialogTest, SecondSelectVoiceRegistersTheSinkWithTheNewEngineOnly) {
    ScriptedEnum& en = useScriptedEngine();
    makeForm();
    form->selectvoice();
    bool firstGone = false;
    // The flag is attached now because en.last moves on to the new engine with the next
    // selectvoice.
    en.last->destroyed = &firstGone;
    clearCalls();
    form->voiceList->setCurrentRow(1);
    form->voiceListClick();
    form->selectvoice();
    EXPECT_TRUE(firstGone);
    // The old engine must drop its sink before the next voice is selected, and the new one gets it
    // last of all; otherwise events of the wrong engine could still change the speaking state.
    EXPECT_EQ(calls->at(0), "e1.UnRegister(1)");
    EXPECT_EQ(calls->at(1), "enum.Select(id-Beta)");
    EXPECT_EQ(calls->back(), "e2.Register");
    EXPECT_EQ(en.last->sinkCount(), 1u);
    // The events come from the second engine, so the flag changes only if its sink is really
    // connected.
    en.last->fireAudioStart();
    EXPECT_TRUE(speech::state().engineSpeaking);
    en.last->fireAudioStop();
    EXPECT_FALSE(speech::state().engineSpeaking);
}

TEST_F(VoiceDialogTest, SelectVoiceWithoutAModeDoesNothing) {
    // With an empty list there is no mode to select, so not even the enumerator may be called.
    useScriptedEngine(modes({}));
    makeForm();
    form->selectvoice();
    EXPECT_FALSE(speech::state().voiceReady);
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(form->voiceList->count(), 0);
}

// The names in list order, and the row expected to be chosen.
struct JakubCase {
    std::vector<const char*> names;
    int selected;
};

TEST_F(VoiceDialogTest, JakubIsChosenWhereverItStandsElseTheFirst) {
    // Only the exact name counts: "jakub" in lower case and "Jakub " with a space at the end don't
    // match, so row 0 is taken instead.
    const JakubCase cases[] = {
        {{"Alpha", "Beta", "Jakub"}, 2},
        {{"Jakub", "Beta"}, 0},
        {{"Alpha", "jakub"}, 0},
        {{"Alpha", "Jakub ", "Beta"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<TtsModeInfo> m;
        for (const char* n : c.names) m.push_back({std::string("id-") + n, n, ""});
        useScriptedEngine(m);
        // The form is made anew for each case, since creation is what fills the list and chooses
        // the row; the previous one is deleted before makeForm overwrites the pointer.
        delete form;
        makeForm();
        EXPECT_EQ(form->voiceList->count(), static_cast<int>(c.names.size()));
        EXPECT_EQ(form->voiceList->currentRow(), c.selected) << c.names[0];
        // Creation records the chosen mode in the shared state too, without a click.
        EXPECT_EQ(speech::state().mode->modeName, c.names[static_cast<std::size_t>(c.selected)]);
        // A second fill (the voice turned on again) lists each voice once.
        form->fillVoiceList();
        EXPECT_EQ(form->voiceList->count(), static_cast<int>(c.names.size()));
    }
}

TEST_F(VoiceDialogTest, CreationSetsWordDelimitersAndSkipsTheListWhenVoiceIsOff) {
    useScriptedEngine();
    // Has to be off before the form is made, because creation decides whether to fill the list;
    // the word delimiters are set either way.
    speech::state().voiceAllowed = false;
    makeForm();
    EXPECT_EQ(form->voiceList->count(), 0);
    EXPECT_EQ(speech::state().wordDelimiters, (std::set<char>{'\r', ' ', ','}));
    EXPECT_EQ(form->windowTitle(), "Voice Settings");
}

// Starts with "Jakub" in row 1 selected, but with the dialog still hidden: a test calls open()
// when it wants it on the screen. The positions are set after selectvoice, which writes the
// engine's own ranges and values into the bars. The recorder comes last, so none of this
// preparation is heard.
class OpenVoiceDialog : public VoiceDialogTest {
protected:
    void SetUp() override {
        VoiceDialogTest::SetUp();
        useScriptedEngine(modes({"Alpha", "Jakub"}));
        makeForm();
        form->selectvoice();
        form->speedSlider->setValue(200);
        form->pitchSlider->setValue(40);
        form->volumeSlider->setValue(100);
        setRecorder(&said);
    }
};

TEST_F(OpenVoiceDialog, OpeningSaysTitleThenVoiceAndTabVisitsEveryControl) {
    open();
    // Captions are spoken without their accelerator marks, which the engine would read aloud.
    EXPECT_EQ(*said.log, (std::vector<std::string>{"speak:Voice Settings", "speak:Voices Jakub"}));
    EXPECT_TRUE(form->voiceformactive());
    said.log->clear();
    // The order starts after the list, which has the focus on opening, and the sixth Tab comes
    // back to it, so the whole circle is covered.
    const std::vector<std::pair<QWidget*, std::string>> order{
        {form->pitchSlider, "speak:Pitch 40"},    {form->speedSlider, "speak:Speed 200"},
        {form->volumeSlider, "speak:Volume 100"}, {form->selectVoiceButton, "speak:Choose voice"},
        {form->closeButton, "speak:Close"},       {form->voiceList, "speak:Voices Jakub"},
    };
    for (const auto& [widget, text] : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget);
        ASSERT_FALSE(said.log->empty());
        EXPECT_EQ(said.log->back(), text);
    }
    // One text for each Tab: a control that spoke twice would pass the check of the last text but
    // not this one.
    EXPECT_EQ(said.log->size(), order.size());
    form->reject();
    EXPECT_FALSE(form->voiceformactive());
}

TEST_F(OpenVoiceDialog, TrackBarsSendTagsAndSayTheirValueWhileActive) {
    clearCalls();
    form->volumeSlider->setValue(200); // inactive: tag only
    // The volume is scaled by 256 for the tag, so 200 becomes 51200, and 150 below becomes 38400;
    // the pitch is sent as it stands.
    EXPECT_EQ(injects(), std::vector<std::string>{"e1.Inject(\\Vol=51200\\)"});
    EXPECT_TRUE(said.log->empty());
    open();
    said.log->clear();
    clearCalls();
    form->pitchSlider->setFocus();
    // The focus has just made the bar say its name and value, which is not what is measured here.
    said.log->clear();
    QTest::keyClick(form->pitchSlider, Qt::Key_Right);
    form->pitchSlider->setValue(99);
    // The focus is still on the pitch bar: the volume is said all the same, because what counts is
    // that the dialog is active.
    form->volumeSlider->setValue(150);
    EXPECT_EQ(injects(),
              (std::vector<std::string>{"e1.Inject(\\Pit=41\\)", "e1.Inject(\\Pit=99\\)", "e1.Inject(\\Vol=38400\\)"}));
    EXPECT_EQ(*said.log, (std::vector<std::string>{"speak:41", "speak:99", "speak:150"}));
    // Each change silences the engine before its tag.
    EXPECT_EQ(calls->at(0), "e1.AudioReset");
    form->reject();
}

TEST_F(OpenVoiceDialog, PitchTagFollowsThePosition) {
    // A slider clamps its value to its maximum, so the range is widened first; 120 then shows that
    // the tag itself has no limit at 99.
    form->pitchSlider->setMaximum(200);
    clearCalls();
    form->pitchSlider->setValue(120);
    EXPECT_EQ(injects(), std::vector<std::string>{"e1.Inject(\\Pit=120\\)"});
}

TEST_F(OpenVoiceDialog, ClickingAVoiceRecordsItAndSaysItsName) {
    open();
    said.log->clear();
    // Up moves from Jakub in row 1 to Alpha in row 0. Only the name is said, without "Voices", as
    // the focus stays in the list.
    QTest::keyClick(form->voiceList, Qt::Key_Up);
    EXPECT_EQ(speech::state().mode->modeName, "Alpha");
    EXPECT_EQ(*said.log, std::vector<std::string>{"speak:Alpha"});
    form->reject();
}

// Runs the whole menu command, openFromMenu, which returns when the dialog is closed. Loading and
// saving write into the same log as the spoken texts, so a test can check their order against the
// speech.
class VoiceCommand : public OpenVoiceDialog {
protected:
    // The application's ini operations, as far as the command sees them.
    std::function<void()> load = [this] {
        said.log->push_back("load");
        // Loading also selects the voice, so each load counts as one selection in the scripted
        // engine.
        form->selectvoice();
    };
    std::function<void()> save = [this] { said.log->push_back("save"); };
    void closeWith(QPushButton* button) {
        // The timer fires in the event loop that openFromMenu runs, so closeWith must be called
        // before it. If the dialog never becomes active it is rejected, as otherwise the test
        // would wait forever.
        QTimer::singleShot(0, form, [this, button] {
            if (QTest::qWaitForWindowActive(form)) button->click();
            else form->reject();
        });
    }
};

TEST_F(VoiceCommand, OkSavesAppliesThenSaysVoiceSelected) {
    closeWith(form->selectVoiceButton);
    form->openFromMenu(load, save, "game - Vokala Basic Interpreter");
    // The choice is saved before it is loaded and applied, and only then is the confirmation
    // spoken, with the new voice already in place.
    std::vector<std::string> tail(said.log->end() - 3, said.log->end());
    EXPECT_EQ(tail, (std::vector<std::string>{"save", "load", "speak:Voice selected."}));
    EXPECT_EQ(said.log->front(), "load");
    EXPECT_EQ(scripted().selects, 3); // the fixture's, the preparation's, and the one applying the choice
}

TEST_F(VoiceCommand, CancelSaysTheCaptionAndSavesNothing) {
    closeWith(form->closeButton);
    form->openFromMenu(load, save, "game - Vokala Basic Interpreter");
    EXPECT_EQ(said.log->back(), "speak:game - Vokala Basic Interpreter");
    EXPECT_EQ(std::count(said.log->begin(), said.log->end(), "save"), 0);
}

TEST_F(VoiceCommand, FirstOpeningSelectsAndSavesWhenNoVoiceIsReady) {
    speech::state().voiceReady = false;
    // This load selects no voice, so the command still finds none ready after it and has to select
    // one itself and save it; the second load then follows.
    std::function<void()> loadNothing = [this] { said.log->push_back("load"); };
    closeWith(form->closeButton);
    form->openFromMenu(loadNothing, save, "c");
    std::vector<std::string> head(said.log->begin(), said.log->begin() + 3);
    EXPECT_EQ(head, (std::vector<std::string>{"load", "save", "load"}));
    EXPECT_TRUE(speech::state().voiceReady);
}

TEST_F(VoiceCommand, VoiceNotAllowedShowsMessage18Only) {
    speech::state().voiceAllowed = false;
    QString text;
    // The box blocks openFromMenu, so closing it is queued beforehand. If no box appears, the text
    // stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    form->openFromMenu(load, save, "c");
    EXPECT_EQ(text.toStdString(), "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings");
    // Loading and saving are logged here as well, so an empty log means that neither of them ran.
    EXPECT_TRUE(said.log->empty());
}

// Beside a screen reader: which of the dialog's texts each kind of the reader's own speech takes over.
// The engine still follows every change.
TEST_F(OpenVoiceDialog, ScreenReaderTakesOverWhatItSays) {
    using speech::Said;
    // For each set of kinds the reader says, the texts that remain for the program. Focus takes
    // the controls and the list's new item but leaves the value 41, SliderValue takes only that
    // 41, and WindowName only the title; Caret and TypedKey take nothing in this dialog.
    struct Case {
        std::set<Said> says;
        std::vector<std::string> heard;
    } cases[] = {
        {{},
         {"speak:Voice Settings", "speak:Voices Jakub", "speak:Pitch 40", "speak:41", "speak:Speed 200",
          "speak:Volume 100", "speak:Choose voice", "speak:Close", "speak:Voices Jakub", "speak:Alpha"}},
        {{Said::Focus}, {"speak:Voice Settings", "speak:41"}},
        {{Said::WindowName},
         {"speak:Voices Jakub", "speak:Pitch 40", "speak:41", "speak:Speed 200", "speak:Volume 100",
          "speak:Choose voice", "speak:Close", "speak:Voices Jakub", "speak:Alpha"}},
        {{Said::SliderValue},
         {"speak:Voice Settings", "speak:Voices Jakub", "speak:Pitch 40", "speak:Speed 200", "speak:Volume 100",
          "speak:Choose voice", "speak:Close", "speak:Voices Jakub", "speak:Alpha"}},
        {{Said::Caret, Said::TypedKey},
         {"speak:Voice Settings", "speak:Voices Jakub", "speak:Pitch 40", "speak:41", "speak:Speed 200",
          "speak:Volume 100", "speak:Choose voice", "speak:Close", "speak:Voices Jakub", "speak:Alpha"}},
        {{Said::Focus, Said::WindowName, Said::SliderValue, Said::Caret, Said::TypedKey}, {}},
    };
    for (const Case& c : cases) {
        testing_support::FakeReader reader;
        reader.says = c.says;
        testing_support::ReaderScope scope(reader);
        // The case before left the pitch at 41 and the list on Alpha. Both are put back before the
        // logs are cleared, because moving the bar sends a tag of its own.
        form->pitchSlider->setValue(40);
        form->voiceList->setCurrentRow(1);
        said.log->clear();
        clearCalls();
        open();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(form->pitchSlider, Qt::Key_Right);
        // Speed, volume, the two buttons and the list again: five Tabs from the pitch bar.
        for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->voiceList);
        QTest::keyClick(form->voiceList, Qt::Key_Up);
        EXPECT_EQ(*said.log, c.heard) << c.says.size() << " kinds";
        EXPECT_EQ(speech::state().mode->modeName, "Alpha");
        // The engine gets the tag in every case, even where the program says nothing.
        EXPECT_EQ(injects(), std::vector<std::string>{"e1.Inject(\\Pit=41\\)"});
        form->reject();
        QApplication::processEvents();
    }
}

TEST_F(VoiceCommand, ScreenReaderNamesTheMainWindowAfterCancelButVoiceSelectedStaysOurs) {
    testing_support::FakeReader reader;
    // The reader names the window that comes back, so the caption would be heard twice; no reader
    // knows of the confirmation, so the program still says it.
    reader.says = {speech::Said::WindowName, speech::Said::Focus};
    testing_support::ReaderScope scope(reader);
    closeWith(form->closeButton);
    form->openFromMenu(load, save, "game - Vokala Basic Interpreter");
    EXPECT_EQ(std::count(said.log->begin(), said.log->end(), "speak:game - Vokala Basic Interpreter"), 0);
    said.log->clear();
    closeWith(form->selectVoiceButton);
    form->openFromMenu(load, save, "game - Vokala Basic Interpreter");
    EXPECT_EQ(said.log->back(), "speak:Voice selected.");
}

TEST_F(OpenVoiceDialog, EveryControlHasANameAndTheListIsNamedByItsLabel) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Looks only at the dialog's direct children that take the focus. The list sits inside a
        // pane of its own and is skipped here, which is why it is checked by itself below.
        if (w->focusPolicy() == Qt::NoFocus || w->parentWidget() != form) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->voiceList)->text(QAccessible::Name), "Voices");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->pitchSlider)->text(QAccessible::Name), "Pitch");
}

// A screen reader looks for loose labels through the whole dialog at every focus change, but not inside a
// split pane: the list of voices is kept in one, where it looks and behaves as the list alone.
TEST_F(OpenVoiceDialog, TheVoicesAreInASplitPaneOfTheListsOwnSize) {
    open();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->voiceList);
    ASSERT_NE(list->parent(), nullptr);
    EXPECT_EQ(list->parent()->role(), QAccessible::Splitter);
    EXPECT_EQ(list->parent()->parent()->object(), form);
    // The list starts at the pane's corner and has its full size, so the pane shows no edge of its
    // own.
    EXPECT_EQ(form->voiceList->geometry(), QRect(QPoint(0, 0), form->voiceList->parentWidget()->size()));
    form->reject();
}

// With the platform reporting focus changes to assistive technology, a control's text starts only once
// the focus change (and the report that Qt sends right after the focus handlers) is done; a text that the
// next key overtakes before it starts is not said at all.
class FocusReports : public OpenVoiceDialog {
protected:
    void SetUp() override {
        OpenVoiceDialog::SetUp();
        reader.reportsFocus = true;
        speech::setScreenReader(&reader);
    }
    void TearDown() override {
        // The reader is a member of this fixture, so the speech layer must let go of it before it
        // is destroyed.
        speech::setScreenReader(nullptr);
        OpenVoiceDialog::TearDown();
    }
    // Returns what was said and empties the log in one step, so each check sees only what is new.
    std::vector<std::string> take() { return std::exchange(*said.log, {}); }
    std::vector<std::string> takeAfterEvents() {
        // One turn of the event loop lets a queued text start.
        QApplication::processEvents();
        return take();
    }
    testing_support::FakeReader reader;
};

TEST_F(FocusReports, SpeechStartsAfterTheFocusChangeInTheOrderOfTheKeys) {
    open();
    takeAfterEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->pitchSlider);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "nothing is said inside the focus change";
    EXPECT_EQ(takeAfterEvents(), std::vector<std::string>{"speak:Pitch 40"});
    // Two Tabs before the event loop runs: the first text is overtaken by the second.
    QTest::keyClick(form->pitchSlider, Qt::Key_Tab);
    // The focus goes from speed on to volume before "Speed 200" could start, so only the volume is
    // heard.
    QTest::keyClick(form->speedSlider, Qt::Key_Tab);
    EXPECT_EQ(takeAfterEvents(), std::vector<std::string>{"speak:Volume 100"});
    // A key that speaks before the queued text starts cuts it off, as a stop would.
    QTest::keyClick(form->volumeSlider, Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab queues "Speed 200", but the value spoken for the arrow key, 201, comes first and
    // drops it.
    QTest::keyClick(form->speedSlider, Qt::Key_Right);
    EXPECT_EQ(takeAfterEvents(), std::vector<std::string>{"speak:201"});
    form->voiceList->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(take(), std::vector<std::string>{});
    EXPECT_EQ(takeAfterEvents(), std::vector<std::string>{"speak:Voices Jakub"});
    form->reject();
}

} // namespace

// The main window: the text screen, the menu, and the Start, Exit and close commands.
#pragma once

#include "app/atspi_screen_reader.h"
#include "app/program_folder.h"
#include "app/program_host.h"
#include "basic/direct_mode.h"
#include "app/runtime_log.h"
#include "app/session.h"
#include "braille/brlapi_display.h"
#include "input/braille.h"
#include "runtime/commands.h"
#include "runtime/observer.h"
#include "runtime/sound_player.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QPlainTextEdit;
class QMenu;
class QAction;

namespace snd {
class SoundDevice;
class WaveList;
} // namespace snd

class InputDialog;
class EnvironmentDialog;
class VoiceDialog;
class SoundsDialog;
class ScreenReview;
class AboutBox;

// The dialogs of the main window, each made once after it (ui/wiring.h) as its child.
struct Dialogs {
    InputDialog* input = nullptr;
    EnvironmentDialog* environment = nullptr;
    VoiceDialog* voice = nullptr;
    SoundsDialog* sounds = nullptr;
    ScreenReview* review = nullptr;
    AboutBox* about = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QPlainTextEdit* screenView = nullptr;

    QMenu* programMenu = nullptr;
    QAction* startItem = nullptr;
    QAction* stopItem = nullptr;
    QAction* directItem = nullptr;
    QAction* openItem = nullptr;
    QAction* exitItem = nullptr;
    QMenu* settingsMenu = nullptr;
    QAction* brailleKeyboardItem = nullptr;
    QAction* soundsItem = nullptr;
    QAction* voiceDialogItem = nullptr;
    QAction* desktopVoiceItem = nullptr;
    QAction* environmentItem = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* aboutItem = nullptr;

    Dialogs dialogs;
    // The input dialog, the voice dialog and the screen review, made on first use when they have not been
    // made yet.
    InputDialog& inputDialog();
    VoiceDialog& voiceDialog();
    ScreenReview& screenReview();

    // A user's program that Start runs instead of the built-in game, read anew at every Start; empty: the game.
    QString programfile;

    // This window's session: its state, settings, sound device and waves, Braille display and host.
    app::Session& session() { return run_; }
    // The window's own signals (a capital letter's tone, the Braille keyboard's, the review's, the input
    // dialog's clicks), on the session's second wave list: never through the program's runtime.
    vkl::SoundPlayer& sounds() { return sounds_; }

    // While one lives, the user looks elsewhere than at the running program (the review, a menu, a settings
    // dialog): the program waits at its next print, sound, speech or key read, and goes on when the last one
    // ends. Stop and Exit still end the run.
    class LookAway {
    public:
        explicit LookAway(MainWindow& window);
        ~LookAway();
        LookAway(const LookAway&) = delete;
        LookAway& operator=(const LookAway&) = delete;

    private:
        MainWindow& window_;
    };

    // True from the first step of the Start command until the run has ended and the menu is back.
    bool running() const { return running_; }

    // Starts the program on its own thread and returns; runEnded tells when it is over.
    void startItemClick();
    // Stop: the program ends at its next statement, or at once inside a wait, with "Break in line N".
    void stopItemClick();
    // Direct mode: typed lines go into the program in memory or run at once, in the input dialog as the line
    // editor, on the program's thread; Escape on an empty line leaves it.
    void directItemClick();
    // Open...: a program chosen with the file dialog becomes what Start runs and direct mode holds.
    void openItemClick();
    // The window's title: the loaded program's file name when there is one ("quiz.bas - Vokala Basic").
    void showtitle();
    // Direct mode's program in memory (null before direct mode was first opened).
    basic::DirectSession* directSession() const { return session_.get(); }
    void exitItemClick();
    void aboutItemClick();
    void desktopVoiceItemClick();
    void brailleKeyboardItemClick();
    void voiceDialogItemClick();
    void soundsItemClick();
    void environmentItemClick();
    // Alt+F4 (without a window manager, or in the input dialog): the window closes the ordinary way, which
    // ends a run, saves the memory image and frees the sound.
    void saveAndExit();
    // Writes the memory image; a failure is reported and loses the old file's contents nowhere.
    void saveram();
    void showmessage(const QString& text);
    // A read of the settings file at start-up: an unreadable file is reported once, whichever read meets
    // it first, and the read leaves the defaults.
    void readsettings(const std::function<void()>& read);
    // Speech fell back from the system voice: the menu follows, the chosen voice is prepared, the user told.
    void systemvoicelost(const QString& message);

    // Refreshes screenView from the runtime's screen; its caret and the Braille display follow the last print.
    // Only while no program runs: a running program's screen comes as copies (showcopy).
    void showscreen();
    // Shows a copy of the screen (Windows-1250 lines joined by line feeds) with the end of the last print.
    void showcopy(const std::string& text, int row, int column);
    // The screen review (Up or Down during a run), with the Braille display following its caret; afterwards
    // the display shows the last printed line again.
    void showreview();
    // Releases the wave list and the sound device; a failure is ignored.
    void freesound();

signals:
    // The run that Start began has ended and the menu is back (or, after an error, only Exit).
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override; // onClose

private:
    void startUp();
    // Loads the wave bank "sounds.dat" (paths::finddata); without a usable one the process ends.
    void loadsounds();
    void buildMenu();
    void setCaptions();
    void setRunItemsEnabled(bool enabled);
    void setSettingsItemsEnabled(bool enabled);
    // The built-in game, or the user's program when one was given; on the program's thread.
    void runprogram();
    // The program's thread: the run (or direct mode), then "ready"; what ends it early is reported to the window.
    void runthread(bool direct);
    // Starts the program's thread for a run or for direct mode.
    void startthread(bool direct);
    // Direct mode's lines until Escape on an empty line or SYSTEM; on the program's thread.
    void directmode();
    // Direct mode's program saved before the window closes; false when it was not (the window stays).
    bool savesession();
    // The window's side of a run's end: the thread joined, the menu back (unless an error escaped the run).
    void finishrun(const QString& error);
    // Ends a run that is still going (Exit, close) and waits for its thread.
    void endrun();
    // A Braille or key-name table found by paths::finddata; a missing or broken one is reported.
    void loadtable(const std::string& name, const std::function<std::vector<std::string>(const std::string&)>& load);
    // The chosen voice of the voice engine, from the settings file (or the first selection saved there).
    void preparevoice();

    // The caret at the end of the text just printed, and the printed line on the Braille display.
    void followprint();
    // The program's own Braille display serves while the program speaks for itself: with no screen reader.
    void followreader();

    // Where the last print ended.
    struct PrintEnd : vkl::RuntimeObserver {
        int row = 0;
        int column = 0;
        void onPrinted(int r, int c) override {
            row = r;
            column = c;
        }
    };

    app::Session run_{[this](const std::string& problem) { showmessage(QString::fromStdString(problem)); }};
    vkl::SoundPlayer sounds_{[this]() -> snd::WaveList& { return run_.windowwaves(); },
                             [this] {
                                 const vkl::Runtime& r = run_.runtime();
                                 return vkl::SoundPlayer::Settings{r.vokalasounds, r.sndvolume};
                             }};
    int lookingAway_ = 0;                           // LookAway objects alive
    std::unique_ptr<LookAway> menuLook_;            // while a menu of the menu bar is open
    app::ProgramHost* host_ = nullptr;              // the session's host
    std::thread program_;                           // the running program, from Start until finishrun
    std::unique_ptr<app::DiskFolder> folder_;       // where direct mode's LOAD, SAVE and FILES look
    std::unique_ptr<basic::DirectSession> session_; // direct mode's program, kept between its openings
    std::string screenCopy_;                        // the screen as the window shows it (Windows-1250)
    int caretRow_ = 0;                              // where the print that screenCopy_ shows ended
    int caretColumn_ = 0;
    app::RuntimeLog runtimeLog_;
    PrintEnd printEnd_;
    vkl::ObserverList observers_{{&runtimeLog_, &printEnd_}};
    std::unique_ptr<app::AtspiScreenReader> screenReader_;
    braille::BrlapiDisplay* braille_ = nullptr; // the session's Braille display
    bool running_ = false;
};

// The main window's title for an executable: its file name up to the first ".", " - ", string 1.
QString windowtitle(const QString& executablePath);

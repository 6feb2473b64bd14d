// The main window: start-up, the menu, the Start command that runs the built-in program, Exit and close.
#include "ui/main_window.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "ui/environment_dialog.h"
#include "ui/input_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/sounds_dialog.h"
#include "ui/screen_review.h"
#include "ui/about_box.h"
#include "ui/self_voicing.h"
#include "sound/bank_file.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "app/data_files.h"
#include "common/handover.h"
#include "app/console_host.h"
#include "app/guard.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "basic/interpreter.h"
#include "input/keyboard.h"
#include "sound/openal_device.h"
#include "app/settings_window.h"
#include "runtime/observer.h"
#include "app/ini_file.h"
#include "runtime/commands.h"
#include "sound/wave_bank.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QTextDocument>

#include <sys/prctl.h>

#include <algorithm>

namespace {

QString qs(const std::string& cp1250) { return QString::fromStdString(loc::fromCp1250(cp1250)); }

std::string fill(std::string text, const std::string& value) {
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

} // namespace

QString windowtitle(const QString& executablePath) {
    // The file name without its folder, cut before its first ".", so a dot in a folder name does not count.
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0) name = name.left(dot);
    return name + " - " + qs(loc::GetString(1));
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("mainWindow");
    setWindowTitle("Basic interpreter");

    screenView = new QPlainTextEdit(this);
    screenView->setObjectName("screenView");
    screenView->setReadOnly(true);
    screenView->setLineWrapMode(QPlainTextEdit::NoWrap);
    screenView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    screenView->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    screenView->setPlainText("screenView");
    // Lines are replaced as the program prints: nothing to undo, and no history that grows with every print.
    screenView->setUndoRedoEnabled(false);
    setCentralWidget(screenView);

    buildMenu();

    app::ProgramHost::Parts parts;
    parts.window = this;
    parts.waves = [this]() -> snd::WaveList& { return *run_.wavelist(); };
    // The copy is taken on the program's thread, where the screen changes; the window shows it on its own.
    parts.screenChanged = [this]() -> std::function<void()> {
        return [this, text = run_.runtime().screen.text(), row = printEnd_.row, column = printEnd_.column] {
            showcopy(text, row, column);
        };
    };
    parts.inputLine = [this] { return inputDialog().readLine(); };
    parts.editLine = [this](const std::string& initial) { return inputDialog().editLine(initial); };
    parts.speak = [](const std::string& text, std::function<void()> done) { speech::speakthen(text, std::move(done)); };
    parts.stopSpeech = [] { speech::stopspeech(); };
    parts.speakHere = [](const std::string& text) { speech::speak(text); };
    auto host = std::make_unique<app::ProgramHost>(run_.runtime(), std::move(parts));
    host_ = host.get();
    run_.host = std::move(host);
    run_.runtime().sethost(host_);
    run_.runtime().setobserver(&observers_);
    // The dialogs' own speech waits on Qt's event loop of this thread and the steady clock, as the hooks do when
    // left empty; only the capital letter's tone is the window's.
    speech::setHooks({{}, {}, [this] { sounds_.tones({2000}, 20, 1); }, {}});

    speech::setSystemVoiceLostHook([this](const std::string& message) {
        app::guarded(this, [this, &message] { systemvoicelost(QString::fromStdString(message)); });
    });

    startUp();
    // The program's own voice for the menus and dialogs while no screen reader runs, and its greeting.
    new SelfVoicing(this, {screenReader_.get(),
                           [this] {
                               if (!desktopVoiceItem->isChecked()) preparevoice();
                           },
                           [this] { return greeting(startItem, programfile); }});

    // Key preview: the handlers see every key before the screen memo does.
    auto* keys = new input::MainWindowKeyFilter(run_.input(), this);
    keys->onError = [this](const std::exception& e) { app::showError(this, e); };
    installEventFilter(keys);
    screenView->installEventFilter(keys);
    input::setKeyHooks(run_.input(), {[this] { showreview(); }, [this] { saveAndExit(); },
                                      [this] { settings::savesettings(run_.runtime(), run_.input()); }});
    setRunItemsEnabled(true);

    // Wide enough for the 80 columns and high enough for the 24 lines of the screen.
    QFontMetrics fm(screenView->font());
    resize(fm.horizontalAdvance(QString(82, 'M')) + 40, fm.lineSpacing() * 26 + menuBar()->sizeHint().height() + 20);
}

MainWindow::~MainWindow() {
    endrun();
    // The key handlers and the input dialog must not reach a window that has gone.
    input::setKeyHooks(run_.input(), {});
    if (dialogs.input) dialogs.input->hooks = {};
    run_.runtime().setobserver(nullptr);
    speech::setSystemVoiceLostHook({});
    run_.runtime().sethost(nullptr);
    speech::setScreenReader(nullptr);
}

void MainWindow::buildMenu() {
    auto item = [this](QMenu* menu, const char* name, QKeySequence shortcut, void (MainWindow::*handler)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { app::guarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    programMenu = menuBar()->addMenu(QString());
    programMenu->setObjectName("programMenu");
    startItem = item(programMenu, "startItem", QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::startItemClick);
    directItem = item(programMenu, "directItem", QKeySequence(Qt::CTRL | Qt::Key_L), &MainWindow::directItemClick);
    openItem = item(programMenu, "openItem", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::openItemClick);
    // Ctrl+Break: the keyboard's Break is Pause with Ctrl.
    stopItem = item(programMenu, "stopItem", QKeySequence(Qt::CTRL | Qt::Key_Pause), &MainWindow::stopItemClick);
    exitItem = item(programMenu, "exitItem", {}, &MainWindow::exitItemClick);

    settingsMenu = menuBar()->addMenu(QString());
    settingsMenu->setObjectName("settingsMenu");
    brailleKeyboardItem = item(settingsMenu, "brailleKeyboardItem", QKeySequence(Qt::CTRL | Qt::Key_B),
                               &MainWindow::brailleKeyboardItemClick);
    brailleKeyboardItem->setCheckable(true);
    soundsItem = item(settingsMenu, "soundsItem", QKeySequence(Qt::CTRL | Qt::Key_D), &MainWindow::soundsItemClick);
    voiceDialogItem =
        item(settingsMenu, "voiceDialogItem", QKeySequence(Qt::CTRL | Qt::Key_H), &MainWindow::voiceDialogItemClick);
    voiceDialogItem->setEnabled(false);
    desktopVoiceItem =
        item(settingsMenu, "desktopVoiceItem", QKeySequence(Qt::CTRL | Qt::Key_P), &MainWindow::desktopVoiceItemClick);
    desktopVoiceItem->setCheckable(true);
    desktopVoiceItem->setVisible(false);
    environmentItem =
        item(settingsMenu, "environmentItem", QKeySequence(Qt::CTRL | Qt::Key_E), &MainWindow::environmentItemClick);

    helpMenu = menuBar()->addMenu(QString());
    helpMenu->setObjectName("helpMenu");
    aboutItem = item(helpMenu, "aboutItem", {}, &MainWindow::aboutItemClick);

    // An open menu holds the run. It lets go only once the item chosen in it has run (its dialog holds the run
    // on its own) and no other menu has opened meanwhile (an arrow key moves from one menu to the next).
    for (QMenu* menu : {programMenu, settingsMenu, helpMenu}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (!menuLook_) menuLook_ = std::make_unique<LookAway>(*this);
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::activePopupWidget()) menuLook_.reset();
            });
        });
    }
}

void MainWindow::setCaptions() {
    using loc::GetString;
    programMenu->setTitle(qs(GetString(2)));
    startItem->setText(qs(GetString(3)));
    stopItem->setText(qs(GetString(94)));
    directItem->setText(qs(GetString(105)));
    openItem->setText(qs(GetString(106) + "..."));
    exitItem->setText(qs(GetString(33)));
    settingsMenu->setTitle(qs(GetString(4)));
    voiceDialogItem->setText(qs(GetString(38) + "..."));
    desktopVoiceItem->setText(qs(GetString(27)));
    environmentItem->setText(qs(GetString(5) + "..."));
    soundsItem->setText(qs(GetString(20) + "..."));
    brailleKeyboardItem->setText(qs(GetString(46)));
    helpMenu->setTitle(qs(GetString(34)));
    aboutItem->setText(qs(GetString(35)));
}

void MainWindow::startUp() {
    // The language first, as every caption depends on it (an unreadable settings file is reported, and
    // the defaults serve).
    run_.readlanguage();
    // The title and captions in that language.
    setWindowTitle(windowtitle(QCoreApplication::applicationFilePath()));
    setCaptions();
    screenView->setAccessibleName(qs(loc::GetString(26)));
    // The empty screen of 24 lines.
    run_.runtime().screen.clear();
    showscreen();
    // Unit-level state before the settings are read, so that a missing entry leaves its default.
    speech::state().voiceReady = false;
    speech::state().systemVoiceInUse = false;
    run_.input().programStarted = false;
    speech::state().voiceAllowed = false;
    run_.runtime().vokalasounds = true;
    run_.runtime().sndvolume = 0;
    run_.input().brailleKeys = false;
    // The voice engine is listed before the settings are read: on a first start voiceallowed depends on it.
    speech::speechinit();
    desktopVoiceItem->setVisible(true);
    // A settings file that cannot be read or written (a read-only folder) is reported; start-up goes on.
    run_.readsettings(speech::olderInterfaceAvailable);
    settings::showstored(run_.stored, desktopVoiceItem, brailleKeyboardItem);
    // What a running screen reader says, the program leaves to it (the ini file may decide instead).
    app::ReaderMode readerMode = app::ReaderMode::Auto;
    readsettings(
        [&readerMode] { readerMode = app::readerModeFrom(QString::fromStdString(settings::loadscreenreader())); });
    screenReader_ = std::make_unique<app::AtspiScreenReader>(readerMode);
    speech::setScreenReader(screenReader_.get());
    // usesapi5 and voiceready follow the check mark.
    std::string problem = speech::setSystemVoiceInUse(desktopVoiceItem->isChecked());
    if (!problem.empty()) showmessage(QString::fromStdString(problem));
    // The Voice item serves while the voice is allowed and the system voice is not in use.
    voiceDialogItem->setEnabled(speech::state().voiceAllowed && !desktopVoiceItem->isChecked());
    // The memory image.
    run_.readmemory();
    // The sound device and its wave list; the speech audio plays on the same device.
    try {
        run_.opensound(true);
    } catch (const std::exception& e) {
        showmessage(QString::fromUtf8(e.what())); // no sound output at all: nothing can sound or speak
        app::endProcess(1);
        return;
    }
    snd::SoundDevice* device = run_.device();
    speech::setSpeechAudio([device] { return device->createStream(); });
    // The wave bank, without which nothing can sound.
    loadsounds();
    // A screen reader shows the screen on its own Braille display; without one, the program does. Made after
    // the sound device, whose opening changes the environment that the display's thread reads as it connects.
    auto display = std::make_unique<braille::BrlapiDisplay>();
    braille_ = display.get();
    run_.braille = std::move(display);
    connect(screenReader_.get(), &app::AtspiScreenReader::changed, this, [this] { followreader(); });
    followreader();
    followprint();
    // The Braille table and the key names; a broken table is reported and start-up goes on.
    loadtable("czech.vbt",
              [this](const std::string& path) { return input::loadbrailletable(path, run_.input().braille); });
    run_.input().currentPrefix.clear();
    loadtable(loc::GetString(24) + ".vkt",
              [](const std::string& path) { return input::loadkeynames(path, speech::state().keyNames); });
}

void MainWindow::loadtable(const std::string& name,
                           const std::function<std::vector<std::string>(const std::string&)>& load) {
    const paths::Lookup table = paths::finddata(name);
    // Found nowhere after more than one place: say where it was looked for. Otherwise the loader names the
    // file and what is wrong with it.
    if (table.path.empty() && table.looked.size() > 1) {
        showmessage(qs(loc::GetString(42)) + " " + QString::fromStdString(paths::notfound(table, name)));
        return;
    }
    try {
        for (const std::string& warning : load(table.path.empty() ? name : table.path))
            showmessage(QString::fromStdString(warning));
    } catch (const std::exception& e) {
        showmessage(QString::fromStdString(e.what()));
    }
}

void MainWindow::showmessage(const QString& text) { app::errorBox(this, text); }

void MainWindow::readsettings(const std::function<void()>& read) {
    // Start-up reads the file several times; one broken file is one message.
    run_.withsettings(read);
}

void MainWindow::saveram() { run_.savememory(false); }

void MainWindow::loadsounds() {
    try {
        run_.loadbank();
    } catch (const std::exception& e) {
        // The message names the file and where it was looked for, or what is wrong with it.
        showmessage(QString::fromUtf8(e.what()));
        app::endProcess(1);
    }
}

void MainWindow::showscreen() { showcopy(run_.runtime().screen.text(), printEnd_.row, printEnd_.column); }

void MainWindow::showcopy(const std::string& screen, int row, int column) {
    screenCopy_ = screen;
    caretRow_ = row;
    caretColumn_ = column;
    // Only the characters from the first changed one to the last are replaced, in one edit: a screen reader
    // hears of the text a print wrote, not of the whole screen (a scroll still changes every line).
    const QString text = QString::fromStdString(loc::fromCp1250(screen));
    const QString old = screenView->toPlainText();
    if (old != text) {
        qsizetype first = 0;
        const qsizetype shorter = std::min(old.size(), text.size());
        while (first < shorter && old.at(first) == text.at(first)) ++first;
        qsizetype tail = 0;
        while (tail < shorter - first && old.at(old.size() - 1 - tail) == text.at(text.size() - 1 - tail)) ++tail;
        QTextCursor edit(screenView->document());
        edit.setPosition(static_cast<int>(first));
        edit.setPosition(static_cast<int>(old.size() - tail), QTextCursor::KeepAnchor);
        edit.insertText(text.mid(first, text.size() - tail - first));
    }
    followprint();
}

void MainWindow::followprint() {
    // A screen reader's Braille line and its "current line" are the caret's: the line just printed.
    const QTextBlock block = screenView->document()->findBlockByNumber(caretRow_);
    if (!block.isValid()) return;
    const int position = block.position() + std::clamp(caretColumn_, 0, block.length() - 1);
    if (screenView->textCursor().position() != position) {
        QTextCursor caret(screenView->document());
        caret.setPosition(position);
        // A print that starts at the caret leaves it where it is until it is placed after the new text: one
        // caret move per print.
        caret.setKeepPositionOnInsert(true);
        screenView->setTextCursor(caret);
    }
    if (!braille_) return;
    // From the line's start, without the blanks that fill it to 80 columns: panning ends where the text does.
    QString line = block.text();
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    braille_->show(line.toStdU32String(), braille::LineOutput::kNoCursor);
}

void MainWindow::followreader() {
    if (braille_ && screenReader_ && screenReader_->decided()) braille_->setActive(!screenReader_->running());
}

void MainWindow::showreview() {
    {
        LookAway look(*this);
        screenReview().open(braille_, &screenCopy_);
    }
    followprint();
}

MainWindow::LookAway::LookAway(MainWindow& window) : window_(window) {
    if (window_.lookingAway_++ > 0) return;
    // The program's voice is silenced, and its tone; the look then speaks for itself.
    if (window_.running_) speech::stopspeech();
    window_.run_.runtime().holdrun();
}

MainWindow::LookAway::~LookAway() {
    if (--window_.lookingAway_ == 0) window_.run_.runtime().releaserun();
}

void MainWindow::setRunItemsEnabled(bool enabled) {
    startItem->setEnabled(enabled);
    stopItem->setEnabled(!enabled);
    directItem->setEnabled(enabled);
    openItem->setEnabled(enabled);
    desktopVoiceItem->setEnabled(enabled);
    // The settings dialogs and About serve during a run too: the run waits while one is open. The Voice item
    // follows the voice's permission and the interface in use, as at start-up.
    setSettingsItemsEnabled(true);
}

void MainWindow::setSettingsItemsEnabled(bool enabled) {
    soundsItem->setEnabled(enabled);
    environmentItem->setEnabled(enabled);
    voiceDialogItem->setEnabled(enabled && speech::state().voiceAllowed && !desktopVoiceItem->isChecked());
    helpMenu->menuAction()->setEnabled(enabled);
}

void MainWindow::startItemClick() { startthread(false); }

void MainWindow::directItemClick() { startthread(true); }

void MainWindow::startthread(bool direct) {
    if (!startItem->isEnabled() || running_) return;
    running_ = true;
    setRunItemsEnabled(false);
    if (!desktopVoiceItem->isChecked()) preparevoice();
    run_.input().programStarted = true;
    run_.runtime().runreset();
    run_.runtime().clearstop();
    program_ = std::thread([this, direct] { runthread(direct); });
}

void MainWindow::runthread(bool direct) {
    // Tone lengths end on timed waits of this thread: ask the kernel not to defer their wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    app::cleanvectorstate();
    QString error;
    try {
        try {
            if (direct) directmode();
            else runprogram();
        } catch (const vkl::Break&) {
            // Stop outside the interpreter's own statements: the run ends, "ready" still comes (unless the
            // window is closing, which no clearstop forgets).
            run_.runtime().clearstop();
            run_.runtime().checkstop();
        }
        run_.runtime().printtext(loc::GetString(25), 0);
    } catch (const vkl::Break&) {
        // The window is closing: nothing more is said. Or a Stop came as the run was over, while "ready" was
        // said: it silenced that, and there is nothing left to stop.
        run_.runtime().clearstop();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty()) error = QStringLiteral("error");
    }
    QMetaObject::invokeMethod(this, common::handover([this, error] { finishrun(error); }), Qt::QueuedConnection);
}

void MainWindow::directmode() {
    if (!session_) {
        // The folder of the loaded program, else the working folder, as a terminal's would be.
        const QFileInfo loaded(programfile);
        folder_ = std::make_unique<app::DiskFolder>(
            (programfile.isEmpty() ? QDir::currentPath() : loaded.absolutePath()).toStdString());
        session_ = std::make_unique<basic::DirectSession>(run_.runtime(), *folder_);
        if (!programfile.isEmpty()) session_->load(loc::toCp1250(loaded.fileName().toStdString()));
    }
    session_->prompt();
    while (!session_->ended()) {
        const std::string offered =
            session_->offer() == basic::DirectSession::Offer::none ? std::string() : session_->offered();
        const std::optional<std::string> line = host_->editLine(offered);
        if (!line) return;
        try {
            session_->enter(*line);
        } catch (const vkl::Break&) {
            run_.runtime().clearstop();
            run_.runtime().checkstop();
            session_->interrupted();
        }
        // LOAD and SAVE name the program anew.
        QMetaObject::invokeMethod(this, common::handover([this] { showtitle(); }), Qt::QueuedConnection);
    }
    // SYSTEM leaves Vokala Basic.
    QMetaObject::invokeMethod(this, common::handover([this] { close(); }), Qt::QueuedConnection);
}

void MainWindow::finishrun(const QString& error) {
    if (program_.joinable()) program_.join();
    if (!running_) return;
    running_ = false;
    if (error.isEmpty()) {
        setRunItemsEnabled(true);
    } else {
        // An error that escaped the run: the message, and only Exit and the Braille keyboard go on working.
        stopItem->setEnabled(false);
        setSettingsItemsEnabled(false);
        showmessage(error);
    }
    emit runEnded();
}

void MainWindow::stopItemClick() {
    if (!program_.joinable()) return;
    run_.runtime().requeststop();
    // A question the program was asking is no longer asked.
    if (dialogs.input && dialogs.input->isVisible()) dialogs.input->reject();
}

void MainWindow::endrun() {
    if (!program_.joinable()) return;
    run_.runtime().requestclose();
    program_.join();
    // The thread has gone: a close that is then cancelled leaves a window that runs programs again.
    run_.runtime().meeting->closing = false;
    run_.runtime().clearstop();
}

void MainWindow::showtitle() {
    QString name;
    if (session_ && !session_->name().empty()) name = QString::fromStdString(loc::fromCp1250(session_->name()));
    else if (!programfile.isEmpty()) name = QFileInfo(programfile).fileName();
    setWindowTitle(name.isEmpty() ? windowtitle(QCoreApplication::applicationFilePath())
                                  : name + QStringLiteral(" - Vokala Basic"));
}

void MainWindow::openItemClick() {
    const QString start = programfile.isEmpty() ? QDir::currentPath() : QFileInfo(programfile).absolutePath();
    const QString file =
        QFileDialog::getOpenFileName(this, qs(loc::spokencaption(loc::GetString(106))), start, qs(loc::GetString(108)));
    if (file.isEmpty()) return;
    programfile = file;
    // Direct mode takes the opened program at its next opening, unless it holds typed lines not yet saved.
    if (session_ && !session_->unsaved()) {
        session_.reset();
        folder_.reset();
    }
    showtitle();
    speech::speakasync(loc::toCp1250(fill(loc::GetStringUtf8(107), QFileInfo(file).fileName().toStdString())));
}

bool MainWindow::savesession() {
    std::string name = session_->name();
    if (name.empty()) {
        const QString file =
            QFileDialog::getSaveFileName(this, windowTitle(), QDir::currentPath(), qs(loc::GetString(108)));
        if (file.isEmpty()) return false;
        name = loc::toCp1250(file.toStdString());
    }
    return session_->save(name);
}

void MainWindow::runprogram() {
    if (programfile.isEmpty()) {
        basic::rungame(run_.runtime());
        return;
    }
    // Read at every Start, so that a program edited between runs runs as it is now.
    if (std::optional<std::string> bytes = app::readprogramfile(programfile.toStdString()))
        basic::runsource(run_.runtime(), *bytes);
    else run_.runtime().printtext(loc::GetString(42) + " " + loc::toCp1250(programfile.toStdString()), 0);
}

void MainWindow::preparevoice() {
    if (speech::state().voiceAllowed) settings::loadvoicesettings(voiceDialog());
    if (!speech::state().voiceReady && speech::state().voiceAllowed) {
        voiceDialog().selectvoice();
        settings::savevoicesettings(voiceDialog());
        settings::loadvoicesettings(voiceDialog());
    }
}

void MainWindow::systemvoicelost(const QString& message) {
    // The check mark follows the interface in use; the settings file keeps the choice, so the next start
    // tries the system voice again.
    desktopVoiceItem->setChecked(false);
    if (!running_) voiceDialogItem->setEnabled(speech::state().voiceAllowed);
    // The voice is ready before the message box, whose own loop may run handlers that speak.
    preparevoice();
    showmessage(message);
}

void MainWindow::exitItemClick() { close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // A program still running ends first: its thread uses the sound device, the memory image and direct mode's
    // program, which the question below reads and may save.
    endrun();
    // A typed program is never lost without asking.
    if (session_ && session_->unsaved()) {
        speech::stopspeech();
        const auto answer =
            QMessageBox::question(this, windowTitle(), qs(loc::GetString(206)),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes && !savesession()) {
            event->ignore();
            return;
        }
    }
    saveram();
    freesound();
    event->accept();
}

void MainWindow::freesound() {
    try {
        speech::speechshutdown();
        run_.closesound();
    } catch (...) {}
}

void MainWindow::aboutItemClick() {
    LookAway look(*this);
    dialogs.about->exec();
}

void MainWindow::desktopVoiceItemClick() {
    // The item is checkable, so its check mark has already been inverted when this runs.
    bool checked = desktopVoiceItem->isChecked();
    std::string problem = speech::setSystemVoiceInUse(checked);
    voiceDialogItem->setEnabled(!checked);
    settings::savesapi5(checked);
    sounds_.tones({checked ? 400.0 : 600.0}, 50, 3);
    sounds_.tones({checked ? 600.0 : 400.0}, 50, 3);
    if (!problem.empty()) showmessage(QString::fromStdString(problem));
}

void MainWindow::brailleKeyboardItemClick() {
    // The command switches the check mark itself: undo the switch the checkable item has already made.
    brailleKeyboardItem->setChecked(!brailleKeyboardItem->isChecked());
    input::brailleKeyboardItemClick(run_.input(), *brailleKeyboardItem, sounds_);
}

void MainWindow::voiceDialogItemClick() {
    LookAway look(*this);
    VoiceDialog& voice = voiceDialog();
    voice.openFromMenu([&voice] { settings::loadvoicesettings(voice); },
                       [&voice] { settings::savevoicesettings(voice); }, windowTitle().toStdString());
}

void MainWindow::soundsItemClick() {
    LookAway look(*this);
    dialogs.sounds->soundsItemClick();
}

void MainWindow::environmentItemClick() {
    LookAway look(*this);
    dialogs.environment->environmentItemClick();
}

InputDialog& MainWindow::inputDialog() {
    if (!dialogs.input) {
        dialogs.input = new InputDialog(run_.input(), this);
        dialogs.input->sounds = &sounds_;
    }
    return *dialogs.input;
}

VoiceDialog& MainWindow::voiceDialog() {
    if (!dialogs.voice) dialogs.voice = new VoiceDialog(this);
    return *dialogs.voice;
}

ScreenReview& MainWindow::screenReview() {
    if (!dialogs.review) {
        dialogs.review = new ScreenReview(this);
        dialogs.review->sounds = &sounds_;
        dialogs.review->runtime = &run_.runtime();
    }
    return *dialogs.review;
}

void MainWindow::saveAndExit() { close(); }

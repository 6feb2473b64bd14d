// The main window: start-up, the menu, the Start command that runs the built-in program, Exit and close.
#include "ui/main_window.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "ui/environment_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/sounds_dialog.h"
#include "ui/screen_review.h"
#include "ui/about_box.h"
#include "ui/input_dialog.h"
#include "sound/bank_file.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "app/data_files.h"
#include "app/guard.h"
#include "app/paths.h"
#include "app/program_file.h"
#include "basic/interpreter.h"
#include "input/keyboard.h"
#include "sound/openal_device.h"
#include "app/settings.h"
#include "runtime/observer.h"
#include "app/ini_file.h"
#include "runtime/commands.h"
#include "program/builtin_game.h"
#include "sound/wave_bank.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

QString qs(const std::string& cp1250) { return QString::fromStdString(loc::fromCp1250(cp1250)); }

} // namespace

QString windowtitle(const QString& executablePath) {
    // The file name without its folder, cut before its first ".", so a dot in a folder name does not count.
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0) name = name.left(dot);
    return name + " - " + qs(loc::GetString(1));
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    setObjectName("Form1");
    setWindowTitle("Basic interpreter");

    printmemo = new QPlainTextEdit(this);
    printmemo->setObjectName("printmemo");
    printmemo->setReadOnly(true);
    printmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    printmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    printmemo->setPlainText("printmemo");
    setCentralWidget(printmemo);

    buildMenu();

    host_ = std::make_unique<app::QtHost>(
        app::QtHost::Parts{[this]() -> snd::WaveList& { return *wavelist; }, [this] { showscreen(); }, ::inputline});
    vkl::sethost(host_.get());
    vkl::setobserver(&runtimeLog_);
    speech::setHooks({[] { QCoreApplication::processEvents(QEventLoop::AllEvents); },
                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); },
                      [] { vkl::playtones({2000}, 20, 1); },
                      {}}); // the steady clock

    speech::setSystemVoiceLostHook([this](const std::string& message) {
        app::guarded(this, [this, &message] { systemvoicelost(QString::fromStdString(message)); });
    });

    FormCreate();

    // Key preview: the handlers see every key before the screen memo does.
    auto* keys = new input::MainWindowKeyFilter(this);
    keys->onError = [this](const std::exception& e) { app::showError(this, e); };
    installEventFilter(keys);
    printmemo->installEventFilter(keys);
    input::setKeyHooks({[] { showvirtualscreen(); }, [this] { saveAndExit(); }, [] { settings::savesettings(); }});

    // Wide enough for the 80 columns and high enough for the 24 lines of the screen.
    QFontMetrics fm(printmemo->font());
    resize(fm.horizontalAdvance(QString(82, 'M')) + 40, fm.lineSpacing() * 26 + menuBar()->sizeHint().height() + 20);
}

TForm1::~TForm1() {
    vkl::setobserver(nullptr);
    speech::setSystemVoiceLostHook({});
    vkl::sethost(nullptr);
    speech::setScreenReader(nullptr);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildMenu() {
    auto item = [this](QMenu* menu, const char* name, QKeySequence shortcut, void (TForm1::*handler)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { app::guarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    Programmenu = menuBar()->addMenu(QString());
    Programmenu->setObjectName("Programmenu");
    Startsubmenu = Programmenu->addAction(QString());
    Startsubmenu->setObjectName("Startsubmenu");
    Startsubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Queued, so that the run does not nest inside the menu's own handling of the click.
    connect(
        Startsubmenu, &QAction::triggered, this, [this] { app::guarded(this, [this] { StartsubmenuClick(); }); },
        Qt::QueuedConnection);
    exitsubmenu = item(Programmenu, "exitsubmenu", {}, &TForm1::exitsubmenuClick);

    settingsmenu = menuBar()->addMenu(QString());
    settingsmenu->setObjectName("settingsmenu");
    braillekeyboarditem = item(settingsmenu, "braillekeyboarditem", QKeySequence(Qt::CTRL | Qt::Key_B),
                               &TForm1::braillekeyboarditemClick);
    braillekeyboarditem->setCheckable(true);
    soundssubmenu =
        item(settingsmenu, "soundssubmenu", QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::soundssubmenuClick);
    Voicesubmenu = item(settingsmenu, "Voicesubmenu", QKeySequence(Qt::CTRL | Qt::Key_H), &TForm1::VoicesubmenuClick);
    Voicesubmenu->setEnabled(false);
    usesapi5submenu =
        item(settingsmenu, "usesapi5submenu", QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::usesapi5submenuClick);
    usesapi5submenu->setCheckable(true);
    usesapi5submenu->setVisible(false);
    environmentsubmenu =
        item(settingsmenu, "environmentsubmenu", QKeySequence(Qt::CTRL | Qt::Key_E), &TForm1::environmentsubmenuClick);

    helpmenu = menuBar()->addMenu(QString());
    helpmenu->setObjectName("helpmenu");
    aboutsubmenu = item(helpmenu, "aboutsubmenu", {}, &TForm1::aboutsubmenuClick);
}

void TForm1::setCaptions() {
    using loc::GetString;
    Programmenu->setTitle(qs(GetString(2)));
    Startsubmenu->setText(qs(GetString(3)));
    exitsubmenu->setText(qs(GetString(33)));
    settingsmenu->setTitle(qs(GetString(4)));
    Voicesubmenu->setText(qs(GetString(38) + "..."));
    usesapi5submenu->setText(qs(GetString(27)));
    environmentsubmenu->setText(qs(GetString(5) + "..."));
    soundssubmenu->setText(qs(GetString(20) + "..."));
    braillekeyboarditem->setText(qs(GetString(46)));
    helpmenu->setTitle(qs(GetString(34)));
    aboutsubmenu->setText(qs(GetString(35)));
}

void TForm1::FormCreate() {
    // The language first, as every caption depends on it (an unreadable settings file is reported, and
    // the defaults serve).
    readsettings(settings::loadlanguage);
    // The title and captions in that language.
    setWindowTitle(windowtitle(QCoreApplication::applicationFilePath()));
    setCaptions();
    printmemo->setAccessibleName(qs(loc::GetString(26)));
    // The empty screen of 24 lines.
    vkl::clearscreen();
    showscreen();
    // Unit-level state before the settings are read, so that a missing entry leaves its default.
    speech::voiceready = false;
    speech::usesapi5 = false;
    input::programstarted = false;
    speech::voiceallowed = false;
    vkl::vokalasounds = true;
    vkl::sndvolume = 0;
    input::braillekeys = false;
    // The voice engine is listed before the settings are read: on a first start voiceallowed depends on it.
    speech::speechinit();
    usesapi5submenu->setVisible(true);
    // A settings file that cannot be read or written (a read-only folder) is reported; start-up goes on.
    readsettings([this] { settings::loadsettings(usesapi5submenu, braillekeyboarditem); });
    // What a running screen reader says, the program leaves to it (the ini file may decide instead).
    app::ReaderMode readerMode = app::ReaderMode::Auto;
    readsettings([&readerMode] { readerMode = app::readerModeFrom(settings::loadscreenreader()); });
    screenReader_ = std::make_unique<app::AtspiScreenReader>(readerMode);
    speech::setScreenReader(screenReader_.get());
    // usesapi5 and voiceready follow the check mark.
    std::string problem = speech::setSystemVoiceInUse(usesapi5submenu->isChecked());
    if (!problem.empty()) showmessage(QString::fromStdString(problem));
    // The Voice item serves while the voice is allowed and the system voice is not in use.
    Voicesubmenu->setEnabled(speech::voiceallowed && !usesapi5submenu->isChecked());
    // The memory image.
    vkl::ram.fill(0);
    if (QString error = datafiles::loadram(); !error.isEmpty()) showmessage(error);
    // The sound device and its wave list; the speech audio plays on the same device.
    try {
        dxsound = snd::openDefaultDevice();
    } catch (const std::exception& e) {
        showmessage(QString::fromUtf8(e.what())); // no sound output at all: nothing can sound or speak
        app::endProcess(0);
        return;
    }
    wavelist = dxsound->createWaveList();
    snd::SoundDevice* device = dxsound.get();
    speech::setSpeechAudio([device] { return device->createStream(); });
    // The wave bank, without which nothing can sound.
    loadsounds();
    // The Braille table and the key names; a broken table is reported and start-up goes on.
    loadtable("czech.vbt", input::loadbrailletable);
    input::currentprefix.clear();
    loadtable(QString::fromStdString(loc::GetString(24) + ".vkt"), input::loadkeynames);
}

void TForm1::loadtable(const QString& name, std::vector<std::string> (*load)(const std::string&)) {
    const paths::Lookup table = paths::finddata(name);
    // Found nowhere after more than one place: say where it was looked for. Otherwise the loader names the
    // file and what is wrong with it.
    if (table.path.isEmpty() && table.looked.size() > 1) {
        showmessage(qs(loc::GetString(42)) + " " + paths::notfound(table, name));
        return;
    }
    try {
        for (const std::string& warning :
             load(QFile::encodeName(table.path.isEmpty() ? name : table.path).toStdString()))
            showmessage(QString::fromStdString(warning));
    } catch (const std::exception& e) {
        showmessage(QString::fromStdString(e.what()));
    }
}

void TForm1::showmessage(const QString& text) { app::errorBox(this, text); }

void TForm1::readsettings(const std::function<void()>& read) {
    try {
        read();
    } catch (const settings::IniError& e) {
        // Start-up reads the file several times; one broken file is one message.
        const QString text = QString::fromUtf8(e.what());
        if (text != settingsError_) showmessage(text);
        settingsError_ = text;
    }
}

void TForm1::saveram() {
    if (QString error = datafiles::saveram(); !error.isEmpty()) showmessage(error);
}

void TForm1::loadsounds() {
    const paths::Lookup bank = paths::finddata("sounds.dat");
    QString message;
    if (bank.path.isEmpty()) {
        message = qs(loc::GetString(42)) + " " + paths::notfound(bank, "sounds.dat");
    } else {
        try {
            wavelist->load(snd::readBank(QFile::encodeName(bank.path).toStdString()));
            return;
        } catch (const snd::BankError& e) {
            // The message names the file and what is wrong with it.
            message = QString::fromUtf8(e.what());
        }
    }
    showmessage(message);
    app::endProcess(0);
}

void TForm1::showscreen() {
    const QString text = QString::fromStdString(loc::fromCp1250(vkl::screentext()));
    if (printmemo->toPlainText() != text) printmemo->setPlainText(text);
}

void TForm1::setRunItemsEnabled(bool enabled) {
    Startsubmenu->setEnabled(enabled);
    soundssubmenu->setEnabled(enabled);
    environmentsubmenu->setEnabled(enabled);
    // Idle, the Voice item follows the voice's permission and the interface in use, as at start-up.
    Voicesubmenu->setEnabled(enabled && speech::voiceallowed && !usesapi5submenu->isChecked());
    usesapi5submenu->setEnabled(enabled);
    helpmenu->menuAction()->setEnabled(enabled);
}

void TForm1::StartsubmenuClick() {
    if (!Startsubmenu->isEnabled()) return; // a queued click that arrived after the item was disabled
    running_ = true;
    setRunItemsEnabled(false);
    if (!usesapi5submenu->isChecked()) preparevoice();
    datafiles::opendatafile();
    input::programstarted = true;
    vkl::runreset();
    runprogram();
    vkl::printtext(loc::GetString(25), 0);
    datafiles::closedatafile();
    setRunItemsEnabled(true);
    running_ = false;
}

void TForm1::runprogram() {
    if (programfile.isEmpty()) {
        vkl::runprogram();
        return;
    }
    // Read at every Start, so that a program edited between runs runs as it is now.
    if (std::optional<std::string> bytes = app::readprogramfile(programfile)) basic::runsource(*bytes);
    else vkl::printtext(loc::GetString(42) + " " + loc::toCp1250(programfile.toStdString()), 0);
}

void TForm1::preparevoice() {
    if (speech::voiceallowed) settings::loadvoicesettings();
    if (!speech::voiceready && speech::voiceallowed) {
        speech::selectvoice();
        settings::savevoicesettings();
        settings::loadvoicesettings();
    }
}

void TForm1::systemvoicelost(const QString& message) {
    // The check mark follows the interface in use; the settings file keeps the choice, so the next start
    // tries the system voice again.
    usesapi5submenu->setChecked(false);
    if (!running_) Voicesubmenu->setEnabled(speech::voiceallowed);
    // The voice is ready before the message box, whose own loop may run handlers that speak.
    preparevoice();
    showmessage(message);
}

void TForm1::exitsubmenuClick() {
    saveram();
    if (Startsubmenu->isEnabled()) {
        close();
        return;
    }
    freesound();
    app::endProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    saveram();
    freesound();
    event->accept();
    // The window cannot go away under a run that is waiting inside it: end the process instead.
    if (running_) app::endProcess(0);
}

void TForm1::freesound() {
    try {
        speech::speechshutdown();
        dxsound.reset();
        wavelist.reset();
    } catch (...) {}
}

void TForm1::aboutsubmenuClick() { Aboutbox->exec(); }

void TForm1::usesapi5submenuClick() {
    // The item is checkable, so its check mark has already been inverted when this runs.
    bool checked = usesapi5submenu->isChecked();
    std::string problem = speech::setSystemVoiceInUse(checked);
    Voicesubmenu->setEnabled(!checked);
    settings::savesapi5(checked);
    vkl::playtones({checked ? 400.0 : 600.0}, 50, 3);
    vkl::playtones({checked ? 600.0 : 400.0}, 50, 3);
    if (!problem.empty()) showmessage(QString::fromStdString(problem));
}

void TForm1::braillekeyboarditemClick() {
    // The command switches the check mark itself: undo the switch the checkable item has already made.
    braillekeyboarditem->setChecked(!braillekeyboarditem->isChecked());
    input::braillekeyboarditemClick(*braillekeyboarditem);
}

void TForm1::VoicesubmenuClick() {
    ::VoicesubmenuClick(settings::loadvoicesettings, settings::savevoicesettings, windowTitle().toStdString());
}

void TForm1::soundssubmenuClick() { Form5->soundssubmenuClick(); }

void TForm1::environmentsubmenuClick() { Form3->environmentsubmenuClick(); }

void TForm1::saveAndExit() {
    saveram();
    freesound();
    app::endProcess(0);
}

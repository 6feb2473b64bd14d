// The main window: start-up, the menu, the Start command that runs the built-in program, Exit and close.
#include "Unit1.h"

#include "ResourceLocalizer.h"
#include "Speech.h"
#include "TTSVar.h"
#include "cp1250.h"
#include "guard.h"
#include "vklcommands.h"
#include "vklprog.h"
#include "wavebank.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

QString qs(const std::string& cp1250) { return QString::fromStdString(loc::fromCp1250(cp1250)); }

// The executable's file name without its folder, cut before its first ".".
QString programName() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    int dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

} // namespace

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

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { app::guarded(this, [this] { TimerTimer(); }); });

    buildMenu();

    host_ = std::make_unique<app::QtHost>(app::QtHost::Parts{
        Timer, [this]() -> snd::WaveList& { return *wavelist; }, [this] { showscreen(); }});
    vkl::sethost(host_.get());
    speech::setHooks({[] { QCoreApplication::processEvents(QEventLoop::AllEvents); },
                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); },
                      [] { vkl::playtones({2000}, 20, 1); }});

    FormCreate();

    // Wide enough for the 80 columns and high enough for the 24 lines of the screen.
    QFontMetrics fm(printmemo->font());
    resize(fm.horizontalAdvance(QString(82, 'M')) + 40, fm.lineSpacing() * 26 + menuBar()->sizeHint().height() + 20);
}

TForm1::~TForm1() {
    vkl::sethost(nullptr);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildMenu() {
    auto item = [this](QMenu* menu, const char* name, QKeySequence shortcut, void (TForm1::*handler)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { app::guarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    Programmenu = menuBar()->addMenu(QString());
    Programmenu->setObjectName("Programmenu");
    Startsubmenu = Programmenu->addAction(QString());
    Startsubmenu->setObjectName("Startsubmenu");
    Startsubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Queued, so that the run does not nest inside the menu's own handling of the click.
    connect(Startsubmenu, &QAction::triggered, this, [this] { app::guarded(this, [this] { StartsubmenuClick(); }); },
            Qt::QueuedConnection);
    exitsubmenu = item(Programmenu, "exitsubmenu", {}, &TForm1::exitsubmenuClick);

    settingsmenu = menuBar()->addMenu(QString());
    settingsmenu->setObjectName("settingsmenu");
    braillekeyboarditem = item(settingsmenu, "braillekeyboarditem", QKeySequence(Qt::CTRL | Qt::Key_B), nullptr);
    braillekeyboarditem->setCheckable(true);
    soundssubmenu = item(settingsmenu, "soundssubmenu", QKeySequence(Qt::CTRL | Qt::Key_D), nullptr);
    Voicesubmenu = item(settingsmenu, "Voicesubmenu", QKeySequence(Qt::CTRL | Qt::Key_H), nullptr);
    Voicesubmenu->setEnabled(false);
    usesapi5submenu = item(settingsmenu, "usesapi5submenu", QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::usesapi5submenuClick);
    usesapi5submenu->setCheckable(true);
    usesapi5submenu->setVisible(false);
    environmentsubmenu = item(settingsmenu, "environmentsubmenu", QKeySequence(Qt::CTRL | Qt::Key_E), nullptr);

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
    // 1. language (read from the settings file once that exists)
    // 2. title
    setWindowTitle(programName() + " - " + qs(loc::GetString(1)));
    // 3. menu captions
    setCaptions();
    // 4. the empty screen of 24 lines
    vkl::clearscreen();
    showscreen();
    // 5. unit-level state before the settings are read
    speech::voiceready = false;
    speech::usesapi5 = false;
    speech::voiceallowed = false;
    vkl::vokalasounds = true;
    vkl::sndvolume = 0;
    // 7.
    usesapi5submenu->setVisible(true);
    // 9. the interface choice follows its check mark
    speech::usesapi5 = usesapi5submenu->isChecked();
    speech::voiceready = usesapi5submenu->isChecked();
    // 10.
    Voicesubmenu->setEnabled(speech::voiceallowed && !usesapi5submenu->isChecked());
    // 11. the memory image
    vkl::ram.fill(0);
}

void TForm1::showscreen() {
    const QString text = QString::fromStdString(loc::fromCp1250(vkl::screentext()));
    if (printmemo->toPlainText() != text) printmemo->setPlainText(text);
}

void TForm1::setRunItemsEnabled(bool enabled) {
    Startsubmenu->setEnabled(enabled);
    soundssubmenu->setEnabled(enabled);
    environmentsubmenu->setEnabled(enabled);
    Voicesubmenu->setEnabled(enabled);
    usesapi5submenu->setEnabled(enabled);
    helpmenu->menuAction()->setEnabled(enabled);
}

void TForm1::StartsubmenuClick() {
    if (!Startsubmenu->isEnabled()) return; // a queued click that arrived after the item was disabled
    running_ = true;
    setRunItemsEnabled(false);
    vkl::runreset();
    vkl::runprogram();
    vkl::printtext(loc::GetString(25), 0);
    setRunItemsEnabled(true);
    running_ = false;
}

void TForm1::exitsubmenuClick() {
    if (Startsubmenu->isEnabled()) {
        close();
        return;
    }
    freesound();
    app::endProcess();
}

void TForm1::closeEvent(QCloseEvent* event) {
    freesound();
    event->accept();
    // The window cannot go away under a run that is waiting inside it: end the process instead.
    if (running_) app::endProcess();
}

void TForm1::freesound() {
    try {
        // The wave list's buffers belong to the device, so the list goes first.
        wavelist.reset();
        dxsound.reset();
    } catch (...) {
    }
}

void TForm1::aboutsubmenuClick() {}

void TForm1::usesapi5submenuClick() {
    usesapi5submenu->setChecked(!usesapi5submenu->isChecked());
}

void TForm1::TimerTimer() { vkl::endtonewait(); }

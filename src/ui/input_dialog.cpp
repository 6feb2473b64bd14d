// The input dialog: key echo, edge clicks and beeps, Braille typing with a spoken preview, talking focus.
#include "ui/input_dialog.h"

#include "app/guard.h"

#include "ui/self_voicing.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "input/braille.h"
#include "localization/cp1250.h"
#include "input/keyboard.h"
#include "runtime/commands.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace input {

namespace {
QString qs(const std::string& cp1250) { return QString::fromStdString(loc::fromCp1250(cp1250)); }
std::string cp(const QString& text) { return loc::toCp1250(text.toStdString()); }

using speech::leftToReader;
using speech::Said;

// A word reading that starts on a delimiter finds no word and says nothing; a screen reader reads it itself.
void speakword(const std::string& word) {
    if (!word.empty() && !leftToReader(Said::Caret)) speech::speak(word);
}

void speakfield(const std::string& text) { speech::speak(text.empty() ? loc::GetString(29) : text); }

// A speakchar that never hands over the empty text (keys that type nothing are silent), nor what a screen
// reader says itself.
void speakcharof(const std::string& text, Said what) {
    if (!text.empty() && !leftToReader(what)) speech::speakchar(text);
}
} // namespace

} // namespace input

using namespace input;

InputDialog::InputDialog(input::InputState& keys, QWidget* parent) : QDialog(parent), keys_(keys) {
    SelfVoicing::leaveTo(this);
    lineEdit = new QLineEdit(this);
    enterButton = new QPushButton(this);
    exitProgramButton = new QPushButton(this);
    enterButton->setDefault(true);
    enterButton->setAutoDefault(true);
    exitProgramButton->setAutoDefault(false);
    setTabOrder(lineEdit, enterButton);
    setTabOrder(enterButton, exitProgramButton);
    connect(enterButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitProgramButton, &QPushButton::clicked, this,
            [this] { app::guarded(this, onError, [this] { exitProgramButtonClick(); }); });
    for (QWidget* w : {static_cast<QWidget*>(lineEdit), static_cast<QWidget*>(enterButton),
                       static_cast<QWidget*>(exitProgramButton)})
        w->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enterButton);
    buttons->addWidget(exitProgramButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineEdit);
    layout->addLayout(buttons);
    lineEdit->setFocus();

    startUp();
}

void InputDialog::startUp() {
    setWindowTitle(QString::fromStdString(loc::GetStringUtf8(23)));
    // The field has no label of its own: it is named after the dialog, what it asks for.
    lineEdit->setAccessibleName(windowTitle());
    enterButton->setText(QString::fromStdString(loc::GetStringUtf8(7)));
    exitProgramButton->setText(QString::fromStdString(loc::GetStringUtf8(45)));
    savedprefix.clear();
}

void InputDialog::onClose() {
    speakonenter = false;
    keys_.currentPrefix.clear();
}

void InputDialog::done(int result) {
    // Keys still waiting their turn belonged to the line that is now given back.
    deferredKeys_.clear();
    onClose();
    QDialog::done(result);
}

std::string InputDialog::fieldtext() const { return cp(lineEdit->text()); }

int InputDialog::caret() const { return lineEdit->cursorPosition(); }

std::string InputDialog::charat(int position) const {
    const QString text = lineEdit->text();
    if (position < 0 || position >= text.size()) return {};
    return cp(QString(text.at(position)));
}

std::string InputDialog::wordat(int position) const {
    std::string word;
    const QString text = lineEdit->text();
    for (int i = position; i >= 0 && i < text.size(); ++i) {
        const std::string c = cp(QString(text.at(i)));
        if (c.empty() || speech::state().wordDelimiters.count(c[0])) break;
        word += c;
    }
    return word;
}

void InputDialog::saveandend() {
    if (hooks.saveram) hooks.saveram();
    if (hooks.endprocess) hooks.endprocess();
    else std::exit(0);
    // The program has gone with the main window; the dialog goes too, so that nothing keeps the application.
    // (The window may stay: asked whether to save a typed program, the user can cancel.)
    if (!parentWidget() || !parentWidget()->isVisible()) reject();
}

void InputDialog::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (Alt+F4 there): the user ends the program, as with the exit button.
    if (event->spontaneous() && isVisible()) {
        event->ignore();
        saveandend();
        return;
    }
    QDialog::closeEvent(event);
}

void InputDialog::lineEditKeyDown(std::uint16_t key, bool alt, const std::string& typed) {
    speech::stopspeech();
    const int length = static_cast<int>(lineEdit->text().size());
    if (key == vk::Back) {
        click();
        if (caret() > 0) speakcharof(charat(caret() - 1), Said::TypedKey);
        else beep();
    } else if (key == vk::Delete) {
        click();
        if (caret() < length) speakcharof(charat(caret()), Said::TypedKey);
        else beep();
    } else if (key == vk::Up && alt) {
        speakfield(fieldtext());
    } else if (!keys_.brailleKeys) {
        speakcharof(typed, Said::TypedKey);
    }
    if ((key == vk::Up || key == vk::Down) && !alt) {
        if (hooks.showvirtualscreen) hooks.showvirtualscreen();
    } else if (key == vk::F4 && alt) {
        saveandend();
    }
}

char InputDialog::lineEditKeyPress(char key) {
    if (!keys_.brailleKeys) return key;
    brlpending.clear();
    keys_.chord.clear();
    // The dot keys type letters of their own; in Braille mode only control characters reach the field.
    if (static_cast<unsigned char>(key) >= 32) key = '\0';
    chordstep(keys_);
    keys_.currentPrefix = savedprefix;
    brlpending = translatechord(keys_, keys_.chord);
    if (!brlpending.empty()) speech::speakchar(brlpending.substr(0, 1));
    return key;
}

void InputDialog::lineEditKeyUp(std::uint16_t key, bool ctrl) {
    if (keys_.brailleKeys) {
        // The preview translated the same chord under the same prefix, so what is inserted is what was heard.
        keys_.currentPrefix = savedprefix;
        brlpending = translatechord(keys_, keys_.chord);
        savedprefix = keys_.currentPrefix;
        keys_.chord.clear();
        if (!brlpending.empty()) {
            QString text = lineEdit->text();
            const QString piece = qs(brlpending);
            const int at = caret();
            if (at >= text.size()) {
                lineEdit->setText(text + piece);
                lineEdit->setCursorPosition(static_cast<int>(lineEdit->text().size()));
            } else {
                lineEdit->setText(text.insert(at, piece));
                lineEdit->setCursorPosition(at + 1);
            }
            brlpending.clear();
        }
    }
    const int length = static_cast<int>(lineEdit->text().size());
    const int at = caret();
    if (key == vk::Left) {
        if (length == 0) atedge = true;
        else if (ctrl) speakword(wordat(at));
        else speakcharof(charat(at), Said::Caret);
        if (at > 0) atedge = false;
        else if (!atedge) atedge = true;
        else beep();
    } else if (key == vk::Right) {
        if (at < length) {
            if (ctrl) {
                speakword(wordat(at));
            } else {
                atedge = false;
                speakcharof(charat(at), Said::Caret);
            }
        } else if (!atedge) {
            atedge = true;
            click();
        } else {
            click();
            beep();
        }
    } else if (key == vk::Home) {
        speakcharof(charat(at), Said::Caret);
    } else if (key == vk::End) {
        click();
        beep();
    }
}

void InputDialog::lineEditEnter() {
    keys_.currentPrefix.clear();
    if (speakonenter) {
        speech::stopspeech();
        enterSpeech([this] { speakfield(fieldtext()); });
    } else {
        speakonenter = true;
    }
}

void InputDialog::buttonEnter(QPushButton* button) {
    speech::stopspeech();
    speakonenter = true;
    enterSpeech([caption = cp(spokenControl(button))] { speech::speak(caption); });
}

void InputDialog::enterSpeech(std::function<void()> say) {
    if (leftToReader(Said::Focus)) return;
    speech::speakAfterFocus([self = QPointer<InputDialog>(this), say = std::move(say)] {
        if (self) app::guarded(self, self->onError, say);
    });
}

void InputDialog::enterButtonEnter() { buttonEnter(enterButton); }
void InputDialog::exitProgramButtonEnter() { buttonEnter(exitProgramButton); }
void InputDialog::exitProgramButtonClick() { saveandend(); }

bool InputDialog::guardedKey(QObject* watched, QKeyEvent* event) {
    Q_UNUSED(watched);
    // Tab and Enter are the dialog's keys (focus to the next control, the default button): the field's
    // handlers never see them.
    const int qtkey = event->key();
    if (qtkey == Qt::Key_Return || qtkey == Qt::Key_Enter ||
        ((qtkey == Qt::Key_Tab || qtkey == Qt::Key_Backtab) && !(event->modifiers() & Qt::ControlModifier)))
        return false;
    const std::uint16_t key = virtualKey(*event, keys_);
    if (event->type() == QEvent::KeyPress) {
        modifiersAtPress_.pressed(*event);
        const Modifiers mods = modifiersOf(event->modifiers());
        lineEditKeyDown(key, mods.alt, keytochar(*event));
        // Alt with a key is a menu key and types nothing; AltGr (Ctrl+Alt) types.
        const std::string typed = mods.alt && !mods.ctrl ? std::string() : typedText(*event);
        if (typed.empty()) return false;
        // The field inserts the character only when the character event lets it through.
        return lineEditKeyPress(typed[0]) == '\0';
    }
    // A held key's repeated releases are not releases: its caret stops are spoken once it is let go.
    if (!event->isAutoRepeat()) lineEditKeyUp(key, modifiersOf(modifiersAtPress_.released(*event)).ctrl);
    return false;
}

void InputDialog::keyPressEvent(QKeyEvent* event) {
    // The line is given only by OK, the exit button or Alt+F4: Escape is a key like any other here and
    // must not throw the typed line away.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        // In direct mode an empty line has nothing to lose: Escape there leaves.
        if (escapeleaves && lineEdit->text().isEmpty()) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool InputDialog::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    bool eaten = false;
    const bool ok = app::guarded(this, onError, [&] {
        if (watched == lineEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            auto* key = static_cast<QKeyEvent*>(event);
            handled = true;
            if (deferKey(key)) {
                eaten = true;
                return;
            }
            ++keyDepth_;
            try {
                eaten = guardedKey(watched, key);
            } catch (...) {
                --keyDepth_;
                throw;
            }
            if (--keyDepth_ == 0 && !deferredKeys_.empty())
                QMetaObject::invokeMethod(this, &InputDialog::replayDeferredKey, Qt::QueuedConnection);
            return;
        }
        if (event->type() == QEvent::FocusIn) {
            // The focus coming back with the window (after the review, say) is no entry into a control.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (watched == lineEdit) lineEditEnter();
                else if (watched == enterButton) enterButtonEnter();
                else if (watched == exitProgramButton) exitProgramButtonEnter();
            }
        }
    });
    // A handler that failed has used its event up.
    if (!ok) return true;
    if (handled) return eaten;
    return QDialog::eventFilter(watched, event);
}

// A key handler's speech waits and lets events through, so the next key can arrive before the field has
// inserted the current one: handled at once, it would land in front of it ("hello" typed quickly came out
// as "olleh"). Such a key cuts the speech, as every key does, and waits its turn behind the keys before it.
bool InputDialog::deferKey(QKeyEvent* event) {
    if (keyDepth_ == 0 && (deferredKeys_.empty() || replaying_)) return false;
    if (event->type() == QEvent::KeyPress) speech::stopspeech();
    deferredKeys_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
    return true;
}

// Runs once the current key is through: the field has inserted it, so the next key finds it there.
void InputDialog::replayDeferredKey() {
    // A replayed key whose own echo lets a later key in only queues that key behind the rest.
    while (keyDepth_ == 0 && !deferredKeys_.empty()) {
        std::unique_ptr<QKeyEvent> next = std::move(deferredKeys_.front());
        deferredKeys_.pop_front();
        replaying_ = true;
        QCoreApplication::sendEvent(lineEdit, next.get());
        replaying_ = false;
    }
}

std::optional<std::string> InputDialog::editLine(const std::string& initial) {
    lineEdit->setText(qs(initial));
    lineEdit->setFocus();
    lineEdit->end(false);
    // The focus that comes with the window selects the whole field, and the first key would then replace
    // the offered line: the caret goes after it once the dialog is up.
    QTimer::singleShot(0, lineEdit, [this] {
        lineEdit->deselect();
        lineEdit->end(false);
    });
    escapeleaves = true;
    const int result = exec();
    escapeleaves = false;
    if (result != QDialog::Accepted) return std::nullopt;
    return cp(lineEdit->text());
}

std::string InputDialog::readLine() {
    lineEdit->clear();
    lineEdit->setFocus();
    const int result = exec();
    return result == QDialog::Accepted ? cp(lineEdit->text()) : std::string();
}

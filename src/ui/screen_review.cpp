// The virtual screen dialog and its opening: opening signal, review keys, edge clicks, closing signal.
#include "ui/screen_review.h"

#include "ui/self_voicing.h"

#include "app/guard.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "localization/cp1250.h"
#include "runtime/commands.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& cp1250) { return QString::fromStdString(loc::fromCp1250(cp1250)); }

constexpr int kReviewFlagAddress = 50730;

} // namespace

ScreenReview::ScreenReview(QWidget* parent) : QDialog(parent) {
    SelfVoicing::leaveTo(this);
    resize(511, 381);
    reviewText = new QPlainTextEdit(this);
    reviewText->setReadOnly(true);
    // Read-only alone would leave the caret unmovable by keys, and the review is all about moving it.
    reviewText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // One memo line per screen line: the line and column rules depend on it.
    reviewText->setLineWrapMode(QPlainTextEdit::NoWrap);
    reviewText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reviewText->setMinimumSize(500, 304);
    reviewText->installEventFilter(this);
    // Every move of the caret, by whatever key, moves the Braille display with it.
    connect(reviewText, &QPlainTextEdit::cursorPositionChanged, this, [this] { showbraille(); });

    closeButton = new QPushButton(this);
    // Not the default button: Enter is a reviewing key like any other and must not close the review.
    // Escape closes it through the memo's key handler and the dialog's own cancel.
    closeButton->setDefault(false);
    closeButton->setAutoDefault(false);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setMinimumWidth(75); // wider as its caption and the font need
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reviewText, 1);
    layout->addLayout(buttons);

    startUp();
}

void ScreenReview::startUp() {
    setWindowTitle(QString::fromStdString(loc::GetStringUtf8(26)));
    reviewText->setAccessibleName(windowTitle());
    closeButton->setText(QString::fromStdString(loc::GetStringUtf8(17)));
}

void ScreenReview::settext(const std::string& cp1250) {
    reviewText->setPlainText(qs(cp1250));
    reviewText->moveCursor(QTextCursor::Start);
}

void ScreenReview::showbraille() {
    if (!braille) return;
    const QTextCursor caret = reviewText->textCursor();
    braille->show(caret.block().text().toStdU32String(), caret.positionInBlock());
}

int ScreenReview::caretline() const { return reviewText->textCursor().blockNumber(); }

// The memo separates lines by one character where a CR LF text has two, so the column is taken within
// the line itself; it equals the position minus the line's start, plus 1.
int ScreenReview::caretcolumn() const { return reviewText->textCursor().positionInBlock() + 1; }

int ScreenReview::linecount() const {
    const QTextDocument* doc = reviewText->document();
    int n = doc->blockCount();
    if (doc->lastBlock().text().isEmpty()) --n;
    return n;
}

char ScreenReview::charat(int position) const {
    const QString text = reviewText->toPlainText();
    if (position < 0 || position >= text.size()) return '\0';
    const QChar c = text.at(position);
    if (c == QLatin1Char('\n')) return '\r';
    const std::string b = loc::toCp1250(QString(c).toStdString());
    return b.empty() ? '\0' : b[0];
}

void ScreenReview::signal() {
    if (sounds) sounds->tones({300, 450}, 100, 5);
}

void ScreenReview::edgerule(bool atend) {
    if (!atend) {
        atEdge = false;
    } else if (!atEdge) {
        atEdge = true;
    } else {
        if (sounds) sounds->click(16);
    }
}

bool ScreenReview::reviewTextKeyDown(QKeyEvent* event) {
    if (speech::state().voiceReady) {
        speech::stopspeech();
        if (event->key() == Qt::Key_F2) {
            speech::speak(loc::GetString(31) + " " + std::to_string(caretline() + 1) + ", " + loc::GetString(32) + " " +
                          std::to_string(caretcolumn()));
        }
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void ScreenReview::reviewTextKeyUp(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = modifiersAtPress_.released(*event);
    if (!speech::state().voiceReady) return;
    const int key = event->key();
    const int line = caretline();
    // A screen reader reads the caret's line, character or word itself; the edge clicks stay ours.
    const bool speaks = !speech::leftToReader(speech::Said::Caret);
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        edgerule(line == 0 || line >= linecount());
        if (!speaks) return;
        const QString text = reviewText->document()->findBlockByNumber(line).text();
        speech::speak(text.isEmpty() ? loc::GetString(29) : loc::toCp1250(text.toStdString()));
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End) return;

    const int p = reviewText->textCursor().position();
    const int length = static_cast<int>(reviewText->toPlainText().size());
    edgerule(p == 0 || p == length);
    if (length == 0 || !speaks) return;
    if (!(mods & Qt::ControlModifier)) {
        // Past the last character there is nothing to name (a zero character, which is silent).
        if (p < length) speech::speakchar(std::string(1, charat(p)));
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right) return;
    std::string reviewword;
    for (int i = p; i < length; ++i) {
        const char c = charat(i);
        if (speech::state().wordDelimiters.count(c)) break;
        reviewword += c;
    }
    if (!reviewword.empty()) speech::speak(reviewword);
}

bool ScreenReview::eventFilter(QObject* watched, QEvent* event) {
    if (watched != reviewText) return QDialog::eventFilter(watched, event);
    bool eaten = false;
    // A missing click wave or a failing engine ends this handler only; nothing crosses the event loop.
    const bool ok = app::guarded(this, onError, [&] {
        if (event->type() == QEvent::KeyPress) {
            modifiersAtPress_.pressed(*static_cast<QKeyEvent*>(event));
            eaten = reviewTextKeyDown(static_cast<QKeyEvent*>(event));
            return;
        }
        // A held key's repeated releases are not releases: the caret's stops are spoken once it is let go.
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            reviewTextKeyUp(static_cast<QKeyEvent*>(event));
    });
    return !ok || eaten;
}

void ScreenReview::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && isVisible() && parentWidget()) {
        event->ignore();
        parentWidget()->close();
        // The main window may stay (asked whether to save a typed program, the user can cancel). When it has
        // gone, so has the sound: the review closes without its closing signal.
        if (!parentWidget()->isVisible()) {
            endedProgram_ = true;
            reject();
        }
        return;
    }
    QDialog::closeEvent(event);
}

void ScreenReview::open(braille::LineOutput* display, const std::string* screen) {
    if (!runtime || runtime->peek(kReviewFlagAddress) == 1) return;
    runtime->clearkeys();
    settext((screen ? *screen : runtime->screen.text()) + "\n");
    braille = display;
    showbraille();
    reviewText->setFocus();
    // A screen reader names the review as it opens and the main window as the focus comes back to it;
    // the two-tone signals stay ours.
    const bool names = !speech::leftToReader(speech::Said::WindowName);
    signal();
    if (names) speech::speakasync(loc::GetString(26));
    endedProgram_ = false;
    exec();
    braille = nullptr;
    if (endedProgram_) return;
    signal();
    if (names) speech::speak(loc::GetString(30));
}

// The program's own voice for menus and dialogs: what each kind of control says, and when.
#include "ui/self_voicing.h"

#include "app/atspi_screen_reader.h"
#include "app/guard.h"
#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "speech/speech.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>

namespace {

// The property of a window whose own code says its title and controls.
constexpr const char* kOwnVoice = "vokalaSpeaksItself";
// The property of a menu whose highlights the layer already follows.
constexpr const char* kFollowed = "vokalaFollowed";

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }
QString spoken(const QString& caption) { return QString::fromStdString(loc::spokencaption(caption.toStdString())); }

// A menu item's "..." promises a dialog to the eye; read aloud it is only noise.
QString withoutEllipsis(QString caption) {
    if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
    return caption;
}

// Parts joined by commas; a part that ends a sentence is followed by a space only.
QString joined(const QStringList& parts) {
    QString out;
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        if (!out.isEmpty()) out += out.endsWith('.') || out.endsWith('!') || out.endsWith('?') ? " " : ", ";
        out += part;
    }
    return out;
}

bool speaksItself(const QWidget* w) { return w && w->window()->property(kOwnVoice).toBool(); }

// A control's name: a button's caption, its accessible name, or the caption of the label that names it.
QString nameOf(const QWidget* control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(control); button && !button->text().isEmpty())
        return spoken(button->text());
    if (!control->accessibleName().isEmpty()) return control->accessibleName();
    for (const QLabel* label : control->window()->findChildren<QLabel*>())
        if (label->buddy() == control) return spoken(label->text());
    return {};
}

QString checkState(bool checked) { return text(checked ? 87 : 88); }

// The value a control holds, in the words a listener expects after its name.
QString valueOf(const QWidget* control) {
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control)) return QString::number(slider->value());
    if (auto* view = qobject_cast<const QAbstractItemView*>(control)) return view->currentIndex().data().toString();
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text().isEmpty() ? text(93) : edit->text();
    return {};
}

QGroupBox* groupOf(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(w)) return group;
    return nullptr;
}

void guard(const std::function<void()>& f) { app::guarded(QApplication::activeWindow(), f); }

} // namespace

QString spokenControl(const QWidget* control) {
    QStringList parts;
    const QString name = nameOf(control);
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        parts << name << text(86) << checkState(box->isChecked());
    } else if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
        parts << name << text(89) << text(radio->isChecked() ? 90 : 91);
    } else if (qobject_cast<const QAbstractSlider*>(control) || qobject_cast<const QAbstractItemView*>(control)) {
        // A bar or a list is its value: "Pitch 50", "Voices Jakub", as the voice dialog has always said them.
        parts << (name + " " + valueOf(control)).trimmed();
    } else {
        parts << name << valueOf(control);
    }
    if (!control->isEnabled()) parts << text(92);
    return joined(parts);
}

QString spokenMenuItem(const QAction* item) {
    QStringList parts{spoken(withoutEllipsis(item->text()))};
    if (!item->shortcut().isEmpty()) parts << item->shortcut().toString(QKeySequence::NativeText);
    if (item->isCheckable()) parts << checkState(item->isChecked());
    if (!item->isEnabled()) parts << text(92);
    return joined(parts);
}

QString greeting(const QAction* startItem, const QString& programfile) {
    const QString shortcut = startItem->shortcut().toString(QKeySequence::NativeText);
    const QString runs = programfile.isEmpty() ? text(83).arg(shortcut)
                                               : text(84).arg(shortcut, QFileInfo(programfile).completeBaseName());
    return text(1) + ". " + runs;
}

SelfVoicing::SelfVoicing(QWidget* window, Greeting greeting)
    : QObject(window), window_(window), greeting_(std::move(greeting)) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    if (greeting_.reader)
        connect(greeting_.reader, &app::AtspiScreenReader::changed, this, [this] { greetWhenReady(); });
    shown_ = window_->isVisible();
    if (shown_) greetWhenReady();
}

SelfVoicing::~SelfVoicing() { qApp->removeEventFilter(this); }

void SelfVoicing::leaveTo(QWidget* window) { window->setProperty(kOwnVoice, true); }

void SelfVoicing::say(const QString& words, speech::Said what, bool follows) {
    if (words.isEmpty() || speech::leftToReader(what)) return;
    guard([&] {
        if (!follows) speech::stopspeech();
        speech::speakasync(loc::toCp1250(words.toStdString()));
        spokenAt_ = speech::speechGeneration();
    });
}

bool SelfVoicing::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType() || event->spontaneous())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Hide) {
        hidden(watched);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menuShown(menu);
    } else if (widget == window_ && !shown_) {
        shown_ = true;
        // After the show: the greeting may prepare the voice, which may report a problem in a message box.
        QMetaObject::invokeMethod(this, &SelfVoicing::greetWhenReady, Qt::QueuedConnection);
    } else if (widget->isWindow() && qobject_cast<QDialog*>(widget)) {
        windowShown(widget);
    }
    return false;
}

void SelfVoicing::greetWhenReady() {
    // The bus answers a moment after start-up; until then nobody knows whether a screen reader greets.
    if (greeted_ || !shown_ || (greeting_.reader && !greeting_.reader->decided())) return;
    greeted_ = true;
    if (speech::leftToReader(speech::Said::WindowName) || !greeting_.text) return;
    guard([this] {
        if (greeting_.preparevoice) greeting_.preparevoice();
    });
    say(greeting_.text(), speech::Said::WindowName, false);
}

void SelfVoicing::menuShown(QMenu* menu) {
    if (!menu->property(kFollowed).toBool()) {
        menu->setProperty(kFollowed, true);
        connect(menu, &QMenu::hovered, this, [this, menu](QAction* item) { menuHovered(menu, item); });
    }
    const QString title = spoken(menu->title());
    fresh_ = title.isEmpty() ? nullptr : menu;
    speaking_ = menu;
    if (!title.isEmpty()) say(text(85).arg(title), speech::Said::Focus, false);
}

void SelfVoicing::menuHovered(QMenu* menu, QAction* item) {
    if (item->isSeparator() || item->text().isEmpty() || !menu->isVisible()) return;
    const bool follows = fresh_ == menu;
    fresh_ = nullptr;
    speaking_ = menu;
    say(spokenMenuItem(item), speech::Said::Focus, follows);
}

void SelfVoicing::windowShown(QWidget* window) {
    if (speaksItself(window)) return;
    QStringList parts;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // A message box is its message and the buttons that answer it; its title is the program's name.
        parts << box->text() << box->informativeText();
        for (QAbstractButton* button : box->buttons()) parts << spoken(button->text());
    } else {
        parts << window->windowTitle() << window->accessibleDescription();
    }
    fresh_ = window;
    speaking_ = window;
    group_ = nullptr;
    say(joined(parts), speech::Said::WindowName, false);
}

void SelfVoicing::hidden(QObject* what) {
    if (fresh_ == what) fresh_ = nullptr;
    if (speaking_ != what) return;
    speaking_ = nullptr;
    // Closing what is being talked about ends the talk, unless someone else has spoken since.
    if (speech::speechGeneration() == spokenAt_) guard([] { speech::stopspeech(); });
}

void SelfVoicing::focusChanged(QWidget* now) {
    disconnect(stateConnection_);
    focused_ = now;
    if (!now || !qobject_cast<QDialog*>(now->window()) || speaksItself(now)) return;
    // Said once the key that moved the focus has done all it does: an arrow on a radio button moves the
    // focus first and checks the button after.
    focusPending_ = true;
    QMetaObject::invokeMethod(
        this, [this, control = QPointer<QWidget>(now)] { sayFocus(control); }, Qt::QueuedConnection);
}

void SelfVoicing::sayFocus(QPointer<QWidget> control) {
    focusPending_ = false;
    if (!control || control != focused_) return;
    QWidget* window = control->window();
    const bool follows = fresh_ == window;
    fresh_ = nullptr;
    speaking_ = window;
    if (auto* button = qobject_cast<QAbstractButton*>(control.data()); button && button->isCheckable())
        stateConnection_ = connect(button, &QAbstractButton::toggled, this, [this, button] { stateChanged(button); });
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control.data()))
        stateConnection_ =
            connect(slider, &QAbstractSlider::valueChanged, this, [this, slider] { stateChanged(slider); });
    // A message box has just named its buttons.
    if (follows && qobject_cast<QMessageBox*>(window) && qobject_cast<QAbstractButton*>(control.data())) return;
    QStringList parts;
    QGroupBox* group = groupOf(control);
    if (group && group != group_) parts << spoken(group->title());
    group_ = group;
    parts << spokenControl(control);
    say(joined(parts), speech::Said::Focus, follows);
}

void SelfVoicing::stateChanged(QWidget* control) {
    if (focusPending_ || control != focused_ || !control->isVisible()) return;
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        say(QString::number(slider->value()), speech::Said::SliderValue, false);
    else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        // A radio button goes off only as another goes on, which is said as the focus reaches that one.
        if (radio->isChecked()) say(text(90), speech::Said::Focus, false);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        say(checkState(button->isChecked()), speech::Said::Focus, false);
    }
}

// The program's own voice for its menus and dialogs while no screen reader runs: one layer for the whole
// application, fed by Qt's focus changes, the popup menus' highlights and the windows as they are shown.
#pragma once

#include "speech/screen_reader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace app {
class AtspiScreenReader;
} // namespace app

// What a listener hears of a control as the focus reaches it: its label, its value and, for the controls
// whose state is the point (check boxes, radio buttons), its kind and state. No accelerator marks.
QString spokenControl(const QWidget* control);
// A menu item: its text, its shortcut, whether it is on (check items) and whether it is unavailable.
QString spokenMenuItem(const QAction* item);
// The greeting at start-up: the program's name and what the Start item runs, with its shortcut.
QString greeting(const QAction* startItem, const QString& programfile);

class SelfVoicing : public QObject {
    Q_OBJECT
public:
    // What the greeting needs: the screen reader (whose answer may come after start-up), the voice made
    // ready before the first text, and the text itself, asked when it is said.
    struct Greeting {
        const app::AtspiScreenReader* reader = nullptr;
        std::function<void()> preparevoice;
        std::function<QString()> text;
    };

    // Listens to the whole application from now on. The greeting is said once `window` has been shown and
    // the screen reader is known not to run.
    SelfVoicing(QWidget* window, Greeting greeting);
    ~SelfVoicing() override;

    // A window that speaks its own title and controls: the layer leaves it alone (its message boxes are not
    // part of it).
    static void leaveTo(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Says the text unless a screen reader says this kind of speech itself. A new moment silences what was
    // being said first; a text that belongs to the moment just announced (the first item of a menu that
    // opens, the first control of a dialog) follows it.
    void say(const QString& text, speech::Said what, bool follows);
    void greetWhenReady();
    void menuShown(QMenu* menu);
    void menuHovered(QMenu* menu, QAction* item);
    void windowShown(QWidget* window);
    void hidden(QObject* what);
    void focusChanged(QWidget* now);
    void sayFocus(QPointer<QWidget> control);
    void stateChanged(QWidget* control);

    QWidget* window_;
    Greeting greeting_;
    bool shown_ = false;
    bool greeted_ = false;
    // The menu or window whose announcement is the last thing said: its first item or control follows it.
    QPointer<QObject> fresh_;
    // The object whose announcement is being said, and the speech generation right after it: closing it
    // silences the layer's text, and only that.
    QPointer<QObject> speaking_;
    std::uint64_t spokenAt_ = 0;
    // The control with the focus, whose state changes are said as they happen, and the group it is in.
    QPointer<QWidget> focused_;
    QPointer<QWidget> group_;
    QMetaObject::Connection stateConnection_;
    bool focusPending_ = false;
};

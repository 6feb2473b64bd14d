// Errors escaping a handler: shown, never passed into Qt's event loop.
#include "app/guard.h"

#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace app {

std::function<void(int)> endProcess = [](int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
};

std::function<void(QWidget*, const QString&)> errorBox = [](QWidget* parent, const QString& text) {
    QWidget* owner = parent ? parent->window() : nullptr;
    QMessageBox::critical(owner, owner ? owner->windowTitle() : QString(), text);
};

namespace {
void show(QWidget* parent, const QString& text) { errorBox(parent, text); }
} // namespace

// Every error's text is UTF-8: whoever raises an error about a program's own (Windows-1250) text converts it.
void showError(QWidget* parent, const std::exception& e) { show(parent, QString::fromUtf8(e.what())); }

bool guarded(QWidget* parent, const std::function<void()>& f) { return guarded(parent, {}, f); }

bool guarded(QWidget* parent, const std::function<void(const std::exception&)>& onError,
             const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        if (onError) onError(e);
        else showError(parent, e);
    } catch (...) {
        show(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace app

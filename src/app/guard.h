// The one guard around every entry point that Qt calls: an error ends that handler with a message box.
#pragma once

#include <exception>
#include <functional>

class QString;
class QWidget;

namespace app {

// Runs f; an exception that escapes it is shown in a message box (the error's text) and goes no further.
// Returns false when f ended with an error.
bool guarded(QWidget* parent, const std::function<void()>& f);
// The same for a widget whose owner may take its errors instead (a test, the main window): onError, when set,
// receives the error in place of the message box.
bool guarded(QWidget* parent, const std::function<void(const std::exception&)>& onError,
             const std::function<void()>& f);

// Shows an error's text in a message box, as the guard does.
void showError(QWidget* parent, const std::exception& e);

// Shows an error message (a message box; replaced in tests). Global on purpose: a seam that tests replace
// around code that reports errors from deep inside the handlers.
extern std::function<void(QWidget* parent, const QString& text)> errorBox;

// Ends the process at once with the exit code, saving nothing (replaced in tests): 0 for an ending the user
// asked for, 1 for a setting that cannot be honoured. Global on purpose: a seam, so that tests of the paths
// that end the process can go on.
extern std::function<void(int exitCode)> endProcess;

} // namespace app

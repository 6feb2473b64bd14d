// Works a modal dialog in a test: the dialog gets `ondialog` once it is the active modal window, and each
// message box that comes up is recorded and closed. It reacts to the modal window's own event loop, so it
// needs no timing.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ModalDriver {
public:
    ModalDriver(QDialog* dialog, std::function<void()> ondialog) : dialog_(dialog), ondialog_(std::move(ondialog)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(0);
    }
    std::vector<std::string> messages;

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        // The dialog acts once it is active, as when the user works it.
        if (w == dialog_ && dialog_->isActiveWindow() && ondialog_) {
            auto f = std::move(ondialog_);
            ondialog_ = nullptr;
            f();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            messages.push_back(box->text().toStdString());
            box->accept();
        }
    }
    QDialog* dialog_;
    std::function<void()> ondialog_;
    QTimer timer_;
};

} // namespace testing_support

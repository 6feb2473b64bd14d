// The main window: the text screen, the menu, the tone Timer, and the Start, Exit and close commands.
#pragma once

#include "QtHost.h"

#include <QMainWindow>
#include <memory>

class QPlainTextEdit;
class QMenu;
class QAction;

namespace snd {
class SoundDevice;
class WaveList;
} // namespace snd

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QPlainTextEdit* printmemo = nullptr;
    QTimer* Timer = nullptr;

    QMenu* Programmenu = nullptr;
    QAction* Startsubmenu = nullptr;
    QAction* exitsubmenu = nullptr;
    QMenu* settingsmenu = nullptr;
    QAction* braillekeyboarditem = nullptr;
    QAction* soundssubmenu = nullptr;
    QAction* Voicesubmenu = nullptr;
    QAction* usesapi5submenu = nullptr;
    QAction* environmentsubmenu = nullptr;
    QMenu* helpmenu = nullptr;
    QAction* aboutsubmenu = nullptr;

    std::unique_ptr<snd::SoundDevice> dxsound;
    std::unique_ptr<snd::WaveList> wavelist;

    // True from the first step of the Start command until its last.
    bool running() const { return running_; }

    void StartsubmenuClick();
    void exitsubmenuClick();
    void aboutsubmenuClick();
    void usesapi5submenuClick();
    void TimerTimer();

    // Refreshes printmemo from the runtime's screen.
    void showscreen();
    // Releases the wave list and the sound device; a failure is ignored.
    void freesound();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void FormCreate();
    void buildMenu();
    void setCaptions();
    void setRunItemsEnabled(bool enabled);

    std::unique_ptr<app::QtHost> host_;
    bool running_ = false;
};

extern TForm1* Form1;

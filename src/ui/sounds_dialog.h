// The sound settings dialog: allowing the voice, the Vokala sounds and their live volume.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

// What the dialog acts on and calls out to. The sound library sees neither the runtime, the speech layer
// nor the settings file, so the application sets these once; every one must be set before the dialog is
// shown.
struct SoundDialogHooks {
    bool* voiceallowed = nullptr;
    bool* vokalasounds = nullptr;
    std::int32_t* sndvolume = nullptr; // hundredths of a decibel, -10000..0
    std::function<void(const std::vector<double>& tones, double duration, double wave)> playtones;
    // Whether the older speech interface has its engine enumerator.
    std::function<bool()> olderInterfaceAvailable;
    std::function<void()> fillVoiceList;
    // Whether the voice dialog's list has a selected entry.
    std::function<bool()> voiceselected;
    std::function<void()> selectvoice;
    std::function<void()> savevoicesettings;
    std::function<void()> savesettings;
    // The Voice menu item of the main window.
    std::function<void(bool enabled)> setvoicemenuenabled;
};

class SoundsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SoundsDialog(QWidget* parent = nullptr);
    ~SoundsDialog() override;

    SoundDialogHooks hooks;

    QCheckBox* voicecheckbox;
    QCheckBox* soundsCheckBox;
    QSlider* soundVolumeSlider;
    QLabel* soundVolumeLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;

    // The click of the Sounds menu item: fills the dialog from the settings, shows it modally and applies
    // it on OK; any other close puts the volume back and changes nothing else.
    void soundsItemClick();

    // The track bar's 101 positions stand for -10000, -9900, ..., 0 hundredths of a decibel.
    static int positionfromvolume(std::int32_t sndvolume) { return (sndvolume + 10000) / 100; }
    static std::int32_t volumefromposition(int position) { return position * 100 - 10000; }

    // The OK step of soundsItemClick, on its own so it can be run without the modal loop.
    void applyok();

    void soundsCheckBoxClick();
    void soundVolumeSliderChange();

protected:
    // The sample tone sounds only when the user moves the track bar, i.e. while the dialog is active.
    // A hidden dialog can still count as the active window until the focus has moved on.
    virtual bool dialogactive() const { return isVisible() && isActiveWindow(); }
};

// The voice settings dialog: the voice list, pitch, speed and volume track bars, all speaking as they change.
#pragma once

#include "app/settings_window.h"
#include "speech/speech_state.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

class VoiceDialog : public QDialog, public settings::VoiceSettingsView {
    Q_OBJECT
public:
    // The creation: captions, the word delimiters, and the voice list when the voice is allowed.
    explicit VoiceDialog(QWidget* parent = nullptr);
    ~VoiceDialog() override;

    QListWidget* voiceList;
    QSlider* pitchSlider;
    QSlider* speedSlider;
    QSlider* volumeSlider;
    QLabel *voiceLabel, *pitchLabel, *speedLabel, *volumeLabel;
    QPushButton *selectVoiceButton, *closeButton;

    // Fills the list with the engine's modes and picks "Jakub" or else the first, recording it as the mode.
    void fillVoiceList();
    // Records the selected item's mode for the next selectvoice; speaks its name when the dialog is active.
    void voiceListClick();
    // The track bars and their labels, disabled until the first selectvoice.
    void enableTrackBars();
    // Sets a track bar as selectvoice found its attribute: maximum, minimum, position, then tick interval.
    // The position reaches the engine through the bar's change handler.
    void showtrack(QSlider* bar, const speech::TrackSetting& setting);
    // The voice settings the dialog holds.
    speech::VoiceSettings voicesettings() const override;
    // Selects the recorded mode in the engine and shows on the track bars what it found.
    void selectvoice();
    // Selects the named voice (letter case ignored) as a click would and selects it in the engine, then
    // sets pitch, speed and volume in this order, each reaching the engine through its bar. False, with
    // nothing changed, when the list has no such voice.
    bool applyvoicesettings(const speech::VoiceSettings& settings) override;

    bool voiceformactive() const { return voiceformactive_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void onActivate();
    void onClose();
    void trackChange(QSlider* bar, speech::Track track);
    void trackEnter(QSlider* bar);
    void voiceListEnter();
    void buttonEnter(QPushButton* button);
    // The text a control says as the focus reaches it, unless a screen reader says it.
    void enterSpeech(const std::string& text);
    // Silences the engine when the dialog is active, so the newest text wins.
    void silenceIfActive();
    std::string selectedVoiceText() const;

public:
    // The click of the Voice menu item: message 18 when the voice is not allowed; otherwise prepare the
    // engine as the Start command does, show the dialog modally, and save and apply (OK) or say the main
    // window's caption (UTF-8) (Cancel). The two settings operations belong to the application.
    void openFromMenu(const std::function<void()>& loadvoicesettings, const std::function<void()>& savevoicesettings,
                      const std::string& mainWindowCaption);

private:
    bool voiceformactive_ = false;
    bool activating_ = false;
};

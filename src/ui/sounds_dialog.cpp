// The sound settings dialog: controls, the volume mapping, the live sample tone and applying the choices.
#include "ui/sounds_dialog.h"

#include "localization/string_table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }

} // namespace

SoundsDialog::SoundsDialog(QWidget* parent)
    : QDialog(parent), voicecheckbox(new QCheckBox(this)), soundsCheckBox(new QCheckBox(this)),
      soundVolumeSlider(new QSlider(Qt::Horizontal, this)), soundVolumeLabel(new QLabel(this)),
      okButton(new QPushButton(this)), cancelButton(new QPushButton(this)) {
    // This range keeps volumefromposition within its limits: position 0 gives -10000 and position
    // 100 gives 0.
    soundVolumeSlider->setRange(0, 100);
    soundVolumeSlider->setMinimumWidth(150);
    soundVolumeLabel->setBuddy(soundVolumeSlider);
    okButton->setDefault(true);
    // Laid out, not placed: enlarged fonts make the dialog grow instead of clipping its captions.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(48, 32, 48, 32);
    layout->addWidget(voicecheckbox);
    layout->addWidget(soundsCheckBox);
    layout->addWidget(soundVolumeLabel);
    layout->addWidget(soundVolumeSlider);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    setTabOrder(voicecheckbox, soundsCheckBox);
    setTabOrder(soundsCheckBox, soundVolumeSlider);
    setTabOrder(soundVolumeSlider, okButton);
    setTabOrder(okButton, cancelButton);

    setWindowTitle(text(21));
    voicecheckbox->setText(text(22));
    soundsCheckBox->setText(text(39));
    soundVolumeLabel->setText(text(28));
    okButton->setText(text(7));
    cancelButton->setText(text(8));

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal does not come from setChecked, so soundsItemClick has to set the slider's
    // enabled state itself.
    connect(soundsCheckBox, &QCheckBox::clicked, this, [this] { soundsCheckBoxClick(); });
    // Unlike clicked, valueChanged also comes when the program calls setValue, so the handler runs
    // while the dialog is being filled.
    connect(soundVolumeSlider, &QSlider::valueChanged, this, [this] { soundVolumeSliderChange(); });
}

SoundsDialog::~SoundsDialog() {}

void SoundsDialog::soundsCheckBoxClick() { soundVolumeSlider->setEnabled(soundsCheckBox->isChecked()); }

// Writes the volume at once, without waiting for OK: position 85 stores -1500. That is why
// soundsItemClick has to put the old value back on any other close.
void SoundsDialog::soundVolumeSliderChange() {
    *hooks.sndvolume = volumefromposition(soundVolumeSlider->value());
    // Filling the dialog before it is shown also gets here, and the check keeps that silent.
    if (dialogactive()) hooks.playtones({1000}, 100, 1);
}

void SoundsDialog::soundsItemClick() {
    voicecheckbox->setChecked(*hooks.voiceallowed);
    soundsCheckBox->setChecked(*hooks.vokalasounds);
    // Moving the track bar rewrites sndvolume through the change handler (-150 becomes -200), so the value
    // to restore is taken afterwards.
    soundVolumeSlider->setValue(positionfromvolume(*hooks.sndvolume));
    soundVolumeSlider->setEnabled(*hooks.vokalasounds);
    // If the bar already stood at the computed position, no change signal came, and the value
    // remembered here is the unrounded one.
    const std::int32_t remembered = *hooks.sndvolume;

    voicecheckbox->setFocus();
    // Only the volume needs restoring, because the two check boxes reach the settings in applyok
    // alone.
    if (exec() != QDialog::Accepted) {
        *hooks.sndvolume = remembered;
        return;
    }
    applyok();
}

void SoundsDialog::applyok() {
    // Compares with the stored flag, so this must run before the flag is overwritten below; a
    // voice that was already allowed is not set up again.
    if (voicecheckbox->isChecked() && !*hooks.voiceallowed) {
        if (hooks.olderInterfaceAvailable()) {
            hooks.fillVoiceList();
            // With no entry selected the voice still becomes allowed, but nothing is selected or
            // saved for it.
            if (hooks.voiceselected()) {
                hooks.selectvoice();
                hooks.savevoicesettings();
            }
        } else {
            // Clearing the box makes the assignment below store false, while the sounds choice is
            // still applied and saved.
            voicecheckbox->setChecked(false);
            QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text(40), QMessageBox::Ok,
                            parentWidget());
            box.exec();
        }
    }
    *hooks.voiceallowed = voicecheckbox->isChecked();
    hooks.setvoicemenuenabled(*hooks.voiceallowed);
    *hooks.vokalasounds = soundsCheckBox->isChecked();
    // Comes last so that both flags are already written; the slider's handler stored the volume
    // earlier.
    hooks.savesettings();
}

// The sound settings dialog: controls, the volume mapping, the live sample tone and applying the choices.
#include "ui/sounds_dialog.h"

#include "localization/string_table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

namespace {

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }

} // namespace

SoundsDialog::SoundsDialog(QWidget* parent)
    : QDialog(parent), voicecheckbox(new QCheckBox(this)), vokalasoundschk(new QCheckBox(this)),
      sndvoltrackbar(new QSlider(Qt::Horizontal, this)), sndvolstatic(new QLabel(this)),
      okbitbtn(new QPushButton(this)), cancelbitbtn(new QPushButton(this)) {
    setFixedSize(398, 256);
    voicecheckbox->setGeometry(152, 40, 97, 17);
    vokalasoundschk->setGeometry(152, 72, 97, 17);
    sndvoltrackbar->setGeometry(120, 104, 150, 45);
    sndvoltrackbar->setRange(0, 100);
    sndvolstatic->setGeometry(152, 136, 76, 17);
    sndvolstatic->setBuddy(sndvoltrackbar);
    okbitbtn->setGeometry(104, 176, 75, 25);
    okbitbtn->setDefault(true);
    cancelbitbtn->setGeometry(224, 176, 75, 25);
    setTabOrder(voicecheckbox, vokalasoundschk);
    setTabOrder(vokalasoundschk, sndvoltrackbar);
    setTabOrder(sndvoltrackbar, okbitbtn);
    setTabOrder(okbitbtn, cancelbitbtn);

    setWindowTitle(text(21));
    voicecheckbox->setText(text(22));
    vokalasoundschk->setText(text(39));
    sndvolstatic->setText(text(28));
    okbitbtn->setText(text(7));
    cancelbitbtn->setText(text(8));

    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(vokalasoundschk, &QCheckBox::clicked, this, [this] { vokalasoundschkClick(); });
    connect(sndvoltrackbar, &QSlider::valueChanged, this, [this] { sndvoltrackbarChange(); });
}

SoundsDialog::~SoundsDialog() {}

void SoundsDialog::vokalasoundschkClick() { sndvoltrackbar->setEnabled(vokalasoundschk->isChecked()); }

void SoundsDialog::sndvoltrackbarChange() {
    *hooks.sndvolume = volumefromposition(sndvoltrackbar->value());
    if (dialogactive()) hooks.playtones({1000}, 100, 1);
}

void SoundsDialog::soundsItemClick() {
    voicecheckbox->setChecked(*hooks.voiceallowed);
    vokalasoundschk->setChecked(*hooks.vokalasounds);
    // Moving the track bar rewrites sndvolume through the change handler (-150 becomes -200), so the value
    // to restore is taken afterwards.
    sndvoltrackbar->setValue(positionfromvolume(*hooks.sndvolume));
    sndvoltrackbar->setEnabled(*hooks.vokalasounds);
    const std::int32_t remembered = *hooks.sndvolume;

    voicecheckbox->setFocus();
    if (exec() != QDialog::Accepted) {
        *hooks.sndvolume = remembered;
        return;
    }
    applyok();
}

void SoundsDialog::applyok() {
    if (voicecheckbox->isChecked() && !*hooks.voiceallowed) {
        if (hooks.olderInterfaceAvailable()) {
            hooks.fillvoicelist();
            if (hooks.voiceselected()) {
                hooks.selectvoice();
                hooks.savevoicesettings();
            }
        } else {
            voicecheckbox->setChecked(false);
            QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text(40), QMessageBox::Ok,
                            parentWidget());
            box.exec();
        }
    }
    *hooks.voiceallowed = voicecheckbox->isChecked();
    hooks.setvoicemenuenabled(*hooks.voiceallowed);
    *hooks.vokalasounds = vokalasoundschk->isChecked();
    hooks.savesettings();
}

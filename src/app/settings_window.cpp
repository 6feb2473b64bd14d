// The settings in the window: the speech state's switch, the menu's check marks and the voice dialog.
#include "app/settings_window.h"

#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "speech/speech_state.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

namespace settings {

void showstored(const Stored& v, QAction* desktopVoiceItem, QAction* brailleKeyboardItem) {
    speech::state().voiceAllowed = v.voiceallowed;
    if (v.firstStart) return;
    if (desktopVoiceItem) desktopVoiceItem->setChecked(v.sapi5);
    if (brailleKeyboardItem) brailleKeyboardItem->setChecked(v.braillekeys);
}

void savesettings(const vkl::Runtime& runtime, const input::InputState& keys) {
    savestored(runtime, keys, speech::state().voiceAllowed);
}

void loadvoicesettings(VoiceSettingsView& view) {
    if (!speech::state().voiceAllowed) return;
    const speech::VoiceSettings v = readvoicesettings();
    if (v.person.empty()) return;
    // A voice that is gone is told, and Vokala Basic goes on with the list's choice, as the console does:
    // ending here would leave a blind user without any voice to put the settings right with.
    if (!view.applyvoicesettings(v)) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QString::fromStdString(loc::fromCp1250(loc::GetString(43)) + " " + v.person), QMessageBox::Ok);
        box.exec();
    }
}

void savevoicesettings(const VoiceSettingsView& view) { writevoicesettings(view.voicesettings()); }

} // namespace settings

// The settings as the window and its dialogs take and show them: the menu's check marks, the voice dialog,
// and the speech state's voice switch.
#pragma once

#include "app/settings.h"

class QAction;

namespace vkl {
class Runtime;
}
namespace input {
struct InputState;
}

namespace settings {

// The values loadstored read (or the defaults after an unreadable file): the voice switch into the speech
// state, the check marks onto the two menu items. On the first start only the voice switch is set. Either
// item may be null.
void showstored(const Stored& stored, QAction* desktopVoiceItem, QAction* brailleKeyboardItem);
// savestored with the speech state's voice switch.
void savesettings(const vkl::Runtime& runtime, const input::InputState& keys);

// Where the voice settings are shown and chosen: the voice dialog.
class VoiceSettingsView {
public:
    virtual ~VoiceSettingsView() = default;
    // False when the list lacks the voice.
    virtual bool applyvoicesettings(const speech::VoiceSettings& settings) = 0;
    virtual speech::VoiceSettings voicesettings() const = 0;
};
// The same, applied to and taken from the view. Loading does nothing while the voice is not allowed or no
// voice is saved; a saved voice that the list lacks is told in a message, and the list's choice stays.
void loadvoicesettings(VoiceSettingsView& view);
void savevoicesettings(const VoiceSettingsView& view);

} // namespace settings

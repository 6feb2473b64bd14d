// The settings operations: the ini file (see app/paths.h) and the six reads and writes of the settings.
#pragma once

#include "speech/speech_state.h"

#include <QString>

#include <functional>

class QAction;

namespace settings {

// The ini file of the layout in use (app/paths.h): portable, the executable's real path (symbolic links
// resolved) with ".ini" in place of its extension, whatever the working folder is; installed, vokala.ini in
// the user's configuration folder. A path set here replaces it (tests); an empty one restores it.
QString inifilepath();
void setinifilepath(const QString& path);

// environment/language <-> loc::language. Without that entry (or with no number there) the language is the
// locale's (localization/locale_language.h).
void loadlanguage();
void savelanguage();

// Reads voiceallowed, vokalasounds, sndvolume, braillekeys and the two check marks. On the first start
// (no ini file) voiceallowed becomes whether the older speech interface has voices, and writing it
// creates the file. Either action may be null.
void loadsettings(QAction* desktopVoiceItem, QAction* brailleKeyboardItem);
// voiceallowed, vokalasounds, sndvolume, braillekeys, in this order.
void savesettings();

// The chosen voice and its pitch, speed and volume as the file keeps them (missing entries: none, 0, 0, 255).
speech::VoiceSettings readvoicesettings();
void writevoicesettings(const speech::VoiceSettings& settings);
// Where the voice settings are shown and chosen: the voice dialog.
class VoiceSettingsView {
public:
    virtual ~VoiceSettingsView() = default;
    // False when the list lacks the voice.
    virtual bool applyvoicesettings(const speech::VoiceSettings& settings) = 0;
    virtual speech::VoiceSettings voicesettings() const = 0;
};
// The same, applied to and taken from the view. Loading does nothing while the voice is not allowed or no
// voice is saved; a saved voice that the list lacks ends the process after a message.
void loadvoicesettings(VoiceSettingsView& view);
void savevoicesettings(const VoiceSettingsView& view);

// voice/screenreader as written: "auto" (the default), "on" or "off".
QString loadscreenreader();

// The check mark of the SAPI 5 menu item, written as Voice/SAPI5.
void savesapi5(bool checked);
// The same as read (missing: off), for a caller without the menu item.
bool loadsapi5();

// Every operation above lets IniError through: an unreadable file, or a write that could not replace it
// (the file then holds what it held before that write).

} // namespace settings

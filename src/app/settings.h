// The settings operations: the ini file (see app/paths.h) and the reads and writes of the settings.
#pragma once

#include "speech/voice_settings.h"

#include <functional>
#include <string>

namespace vkl {
class Runtime;
}
namespace input {
struct InputState;
}

namespace settings {

// The ini file of the layout in use (app/paths.h): portable, the executable's real path (symbolic links
// resolved) with ".ini" in place of its extension, whatever the working folder is; installed, vokala.ini in
// the user's configuration folder. A path set here replaces it (tests); an empty one restores it.
std::string inifilepath();
void setinifilepath(const std::string& path);

// environment/language <-> loc::language. Without that entry (or with no number there) the language is the
// locale's (localization/locale_language.h).
void loadlanguage();
void savelanguage();

// voiceallowed, vokalasounds, sndvolume, braillekeys and the desktop voice's check mark as the file has them.
struct Stored {
    bool firstStart = false; // there was no file: only voiceallowed is known, the rest keep what they had
    bool voiceallowed = true;
    bool vokalasounds = true;
    int sndvolume = 0;
    bool braillekeys = false;
    bool sapi5 = false;
};
// Reads them and puts the sounds' in use in the runtime and the keyboard's in `keys`. On the first start
// (no ini file) voiceallowed becomes what voicesAvailable says (whether the older speech interface has
// voices), and writing it creates the file. A file that cannot be read puts the defaults in use and throws.
Stored loadstored(vkl::Runtime& runtime, input::InputState& keys, const std::function<bool()>& voicesAvailable);
// voiceallowed, vokalasounds, sndvolume, braillekeys, in this order.
void savestored(const vkl::Runtime& runtime, const input::InputState& keys, bool voiceAllowed);

// The chosen voice and its pitch, speed and volume as the file keeps them (missing entries: none, 0, 0, 255).
speech::VoiceSettings readvoicesettings();
void writevoicesettings(const speech::VoiceSettings& settings);

// voice/screenreader as written: "auto" (the default), "on" or "off".
std::string loadscreenreader();

// The check mark of the desktop voice's menu item, written as Voice/SAPI5.
void savesapi5(bool checked);

// Every operation above lets IniError through: an unreadable file, or a write that could not replace it
// (the file then holds what it held before that write).

} // namespace settings

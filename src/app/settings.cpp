// The settings operations: which ini entries each one reads or writes, and the first-start rule.
#include "app/settings.h"

#include "app/ini_file.h"
#include "app/paths.h"
#include "input/braille.h"
#include "localization/locale_language.h"
#include "localization/string_table.h"
#include "runtime/commands.h"

#include <filesystem>

namespace settings {

namespace {

std::string overriddenPath;

IniFile ini() {
    const std::string path = inifilepath();
    // Installed, the user's configuration folder may not exist yet; when it cannot be made, a write says why.
    if (overriddenPath.empty() && !paths::current().portable)
        paths::makefolder(std::filesystem::path(path).parent_path().string());
    return IniFile(path);
}

void apply(vkl::Runtime& runtime, input::InputState& keys, const Stored& v) {
    runtime.vokalasounds = v.vokalasounds;
    runtime.sndvolume = v.sndvolume;
    keys.brailleKeys = v.braillekeys;
}

} // namespace

std::string inifilepath() {
    if (!overriddenPath.empty()) return overriddenPath;
    return paths::current().inifile;
}

void setinifilepath(const std::string& path) { overriddenPath = path; }

void loadlanguage() {
    // The desktop's language until the file names one; it also stands when the file cannot be read.
    loc::language = loc::localeLanguage();
    loc::language = ini().readInteger("environment", "language", loc::language);
}

void savelanguage() { ini().writeInteger("environment", "language", loc::language); }

Stored loadstored(vkl::Runtime& runtime, input::InputState& keys, const std::function<bool()>& voicesAvailable) {
    IniFile f = ini();
    Stored v;
    if (!f.exists()) {
        v.firstStart = true;
        v.voiceallowed = voicesAvailable();
        f.writeBool("voice", "voiceallowed", v.voiceallowed);
        return v;
    }
    // A file that is there but cannot be read gives every setting its default, as missing keys do, and
    // the error goes on to be reported.
    try {
        v.voiceallowed = f.readBool("voice", "voiceallowed", v.voiceallowed);
        v.vokalasounds = f.readBool("sounds", "vokalasounds", v.vokalasounds);
        v.sndvolume = f.readInteger("sounds", "sndvolume", v.sndvolume);
        v.braillekeys = f.readBool("keyboard", "braillekeys", v.braillekeys);
        v.sapi5 = f.readBool("Voice", "sapi5", v.sapi5);
    } catch (const IniError&) {
        apply(runtime, keys, Stored{});
        throw;
    }
    apply(runtime, keys, v);
    return v;
}

void savestored(const vkl::Runtime& runtime, const input::InputState& keys, bool voiceAllowed) {
    IniFile f = ini();
    f.writeBool("voice", "voiceallowed", voiceAllowed);
    f.writeBool("sounds", "vokalasounds", runtime.vokalasounds);
    f.writeInteger("sounds", "sndvolume", runtime.sndvolume);
    f.writeBool("keyboard", "braillekeys", keys.brailleKeys);
}

std::string loadscreenreader() { return ini().readString("voice", "screenreader", "auto"); }

void savesapi5(bool checked) { ini().writeBool("Voice", "SAPI5", checked); }

speech::VoiceSettings readvoicesettings() {
    IniFile f = ini();
    return {f.readString("Voice", "person", std::string()), f.readInteger("Voice", "pitch", 0),
            f.readInteger("Voice", "speed", 0), f.readInteger("Voice", "volume", 255)};
}

void writevoicesettings(const speech::VoiceSettings& v) {
    IniFile f = ini();
    // With no selected entry the saved voice becomes none, so that the next load leaves the engine as it
    // is instead of ending the program over a voice that cannot be found.
    f.writeString("Voice", "person", v.person);
    f.writeInteger("Voice", "pitch", v.pitch);
    f.writeInteger("Voice", "speed", v.speed);
    f.writeInteger("Voice", "volume", v.volume);
}

} // namespace settings

// The settings operations: which ini entries each one reads or writes, and the first-start rule.
#include "app/settings.h"

#include "app/ini_file.h"
#include "app/paths.h"
#include "localization/locale_language.h"
#include "localization/string_table.h"
#include "localization/cp1250.h"
#include "speech/speech_state.h"
#include "input/braille.h"
#include "runtime/commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdlib>

namespace settings {

namespace {

QString overriddenPath;

IniFile ini() {
    const QString path = inifilepath();
    // Installed, the user's configuration folder may not exist yet; when it cannot be made, a write says why.
    if (overriddenPath.isEmpty() && !paths::current().portable) QDir().mkpath(QFileInfo(path).absolutePath());
    return IniFile(path);
}

} // namespace

QString inifilepath() {
    if (!overriddenPath.isEmpty()) return overriddenPath;
    return paths::current().inifile;
}

void setinifilepath(const QString& path) { overriddenPath = path; }

void loadlanguage() {
    // The desktop's language until the file names one; it also stands when the file cannot be read.
    loc::language = loc::localeLanguage();
    loc::language = ini().readInteger("environment", "language", loc::language);
}

void savelanguage() { ini().writeInteger("environment", "language", loc::language); }

void loadsettings(QAction* desktopVoiceItem, QAction* brailleKeyboardItem) {
    IniFile f = ini();
    if (!f.exists()) {
        speech::state().voiceAllowed = speech::olderInterfaceAvailable();
        f.writeBool("voice", "voiceallowed", speech::state().voiceAllowed);
        return;
    }
    // A file that is there but cannot be read gives every setting its default, as missing keys do, and
    // the error goes on to be reported.
    struct Values {
        bool voiceallowed = true;
        bool vokalasounds = true;
        int sndvolume = 0;
        bool braillekeys = false;
        bool sapi5 = false;
    } v;
    const auto apply = [&](const Values& x) {
        speech::state().voiceAllowed = x.voiceallowed;
        vkl::state().vokalasounds = x.vokalasounds;
        vkl::state().sndvolume = x.sndvolume;
        input::state().brailleKeys = x.braillekeys;
        if (desktopVoiceItem) desktopVoiceItem->setChecked(x.sapi5);
        if (brailleKeyboardItem) brailleKeyboardItem->setChecked(x.braillekeys);
    };
    try {
        v.voiceallowed = f.readBool("voice", "voiceallowed", v.voiceallowed);
        v.vokalasounds = f.readBool("sounds", "vokalasounds", v.vokalasounds);
        v.sndvolume = f.readInteger("sounds", "sndvolume", v.sndvolume);
        v.braillekeys = f.readBool("keyboard", "braillekeys", v.braillekeys);
        v.sapi5 = f.readBool("Voice", "sapi5", v.sapi5);
    } catch (const IniError&) {
        apply(Values{});
        throw;
    }
    apply(v);
}

void savesettings() {
    IniFile f = ini();
    f.writeBool("voice", "voiceallowed", speech::state().voiceAllowed);
    f.writeBool("sounds", "vokalasounds", vkl::state().vokalasounds);
    f.writeInteger("sounds", "sndvolume", vkl::state().sndvolume);
    f.writeBool("keyboard", "braillekeys", input::state().brailleKeys);
}

QString loadscreenreader() { return ini().readString("voice", "screenreader", QStringLiteral("auto")); }

void savesapi5(bool checked) { ini().writeBool("Voice", "SAPI5", checked); }

bool loadsapi5() { return ini().readBool("Voice", "SAPI5", false); }

speech::VoiceSettings readvoicesettings() {
    IniFile f = ini();
    return {f.readString("Voice", "person", QString()).toStdString(), f.readInteger("Voice", "pitch", 0),
            f.readInteger("Voice", "speed", 0), f.readInteger("Voice", "volume", 255)};
}

void writevoicesettings(const speech::VoiceSettings& v) {
    IniFile f = ini();
    // With no selected entry the saved voice becomes none, so that the next load leaves the engine as it
    // is instead of ending the program over a voice that cannot be found.
    f.writeString("Voice", "person", QString::fromStdString(v.person));
    f.writeInteger("Voice", "pitch", v.pitch);
    f.writeInteger("Voice", "speed", v.speed);
    f.writeInteger("Voice", "volume", v.volume);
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

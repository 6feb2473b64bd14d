// The settings operations: which ini entries each one reads or writes, and the first-start rule.
#include "settings.h"

#include "IniFile.h"
#include "ResourceLocalizer.h"
#include "TTSVar.h"
#include "braille.h"
#include "vklcommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSlider>

#include <cstdlib>

namespace settings {

namespace {

QString overriddenPath;
std::function<void()> exithook = [] { std::_Exit(1); };

IniFile ini() { return IniFile(inifilepath()); }

} // namespace

QString inifilepath() {
    if (!overriddenPath.isEmpty()) return overriddenPath;
    QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString real = exe.canonicalFilePath();
    if (!real.isEmpty()) exe = QFileInfo(real);
    // The last extension only: "game.exe" and "vokala" both become "<name>.ini" in the same folder.
    QString name = exe.fileName();
    if (const qsizetype dot = name.lastIndexOf('.'); dot > 0) name.truncate(dot);
    return exe.absolutePath() + "/" + name + ".ini";
}

void setinifilepath(const QString& path) { overriddenPath = path; }

void setexithook(std::function<void()> hook) { exithook = std::move(hook); }

void loadlanguage() { loc::language = ini().readInteger("environment", "language", loc::kCzech); }

void savelanguage() { ini().writeInteger("environment", "language", loc::language); }

void loadsettings(QAction* usesapi5submenu, QAction* braillekeyboarditem) {
    IniFile f = ini();
    if (!f.exists()) {
        speech::voiceallowed = speech::olderInterfaceAvailable();
        f.writeBool("voice", "voiceallowed", speech::voiceallowed);
        return;
    }
    speech::voiceallowed = f.readBool("voice", "voiceallowed", true);
    vkl::vokalasounds = f.readBool("sounds", "vokalasounds", true);
    vkl::sndvolume = f.readInteger("sounds", "sndvolume", 0);
    input::braillekeys = f.readBool("keyboard", "braillekeys", false);
    const bool sapi5 = f.readBool("Voice", "sapi5", false);
    if (usesapi5submenu) usesapi5submenu->setChecked(sapi5);
    if (braillekeyboarditem) braillekeyboarditem->setChecked(input::braillekeys);
}

void savesettings() {
    IniFile f = ini();
    f.writeBool("voice", "voiceallowed", speech::voiceallowed);
    f.writeBool("sounds", "vokalasounds", vkl::vokalasounds);
    f.writeInteger("sounds", "sndvolume", vkl::sndvolume);
    f.writeBool("keyboard", "braillekeys", input::braillekeys);
}

void savesapi5(bool checked) { ini().writeBool("Voice", "SAPI5", checked); }

bool readvoiceallowed() { return ini().readBool("voice", "voiceallowed", true); }

} // namespace settings

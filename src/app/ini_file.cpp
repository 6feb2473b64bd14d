// Our ini file access: parsing, case-insensitive look-up and the atomic rewrite of the whole file.
#include "app/ini_file.h"

#include "app/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace settings {

namespace {

std::string describe(const QString& what, const QString& path, const QString& reason) {
    return (what + " " + QFileInfo(path).absoluteFilePath() + ": " + reason).toStdString();
}

// The name of a section line "[name]", or nothing for any other line.
std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(';') || t.startsWith('#');
}

// The key of a "key=value" line, or nothing.
std::optional<QString> keyName(const QString& line) {
    if (isComment(line) || sectionName(line)) return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return std::nullopt;
    return line.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where a section's lines are: its header line and one past its last line. The first of equal names wins.
struct Span {
    qsizetype header = -1;
    qsizetype end = -1;
};

Span findSection(const QStringList& lines, const QString& section) {
    Span s;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name) continue;
        if (s.header >= 0) {
            s.end = i;
            return s;
        }
        if (same(*name, section)) s.header = i;
    }
    if (s.header >= 0) s.end = lines.size();
    return s;
}

qsizetype findKey(const QStringList& lines, const Span& s, const QString& key) {
    for (qsizetype i = s.header + 1; i < s.end; ++i) {
        const auto k = keyName(lines[i]);
        if (k && same(*k, key)) return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::exists() const {
    const QFileInfo fi(path_);
    return fi.exists() && !fi.isDir();
}

QStringList IniFile::lines() const {
    if (!exists()) return {};
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) throw IniError(describe("Cannot read the settings file", path_, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw IniError(describe("Cannot read the settings file", path_, f.errorString()));
    QStringList result = QString::fromUtf8(bytes).split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
    for (QString& l : result)
        if (l.endsWith('\r')) l.chop(1);
    return result;
}

void IniFile::save(const QStringList& lines) const {
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toUtf8() + '\n';
    if (const QString reason = app::replacefile(path_, bytes); !reason.isEmpty())
        throw IniError(describe("Cannot write the settings file", path_, reason));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const QStringList l = lines();
    const Span s = findSection(l, section);
    if (s.header < 0) return def;
    const qsizetype i = findKey(l, s, key);
    if (i < 0) return def;
    return l[i].mid(l[i].indexOf('=') + 1).trimmed();
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const int v = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break inside a value would split it into lines of its own and change the file's structure.
    QString v = value;
    v.replace('\r', ' ').replace('\n', ' ');
    const QString line = key + "=" + v;

    QStringList l = lines();
    const Span s = findSection(l, section);
    if (s.header < 0) {
        if (!l.isEmpty() && !l.last().trimmed().isEmpty()) l.append(QString());
        l.append("[" + section + "]");
        l.append(line);
    } else if (const qsizetype i = findKey(l, s, key); i >= 0) {
        l[i] = line;
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        qsizetype at = s.end;
        while (at > s.header + 1 && l[at - 1].trimmed().isEmpty()) --at;
        l.insert(at, line);
    }
    save(l);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace settings

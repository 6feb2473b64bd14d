// Whole-file reads and writes for tests of files the program keeps.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The file's bytes, or "<missing>" when it cannot be opened.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The same for the paths the settings and the memory image take.
inline QByteArray readAll(const std::string& path) { return readAll(QString::fromStdString(path)); }
inline QByteArray readAll(const char* path) { return readAll(QString::fromUtf8(path)); }
inline void writeAll(const std::string& path, const QByteArray& bytes) {
    writeAll(QString::fromStdString(path), bytes);
}
inline void writeAll(const char* path, const QByteArray& bytes) { writeAll(QString::fromUtf8(path), bytes); }

} // namespace testing_support

// Writing a whole file so that a failure never leaves half of it: the settings, the memory image, a program.
#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// Writes the bytes to a new file beside the path and renames it into place; the file that was there stays
// whole when anything fails. Empty when written, else the system's reason.
QString replacefile(const QString& path, const QByteArray& bytes);

} // namespace app

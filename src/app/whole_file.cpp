// One way of replacing a file whole, for every file the program writes.
#include "app/whole_file.h"

#include <QSaveFile>

namespace app {

QString replacefile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // Unbuffered: a write error that only a buffered flush inside commit() met would go unnoticed there,
    // and the short file would be renamed into place.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return f.errorString();
    if (f.write(bytes) != bytes.size()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        return reason;
    }
    if (!f.commit()) return f.errorString();
    return {};
}

} // namespace app

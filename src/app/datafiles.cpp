// The memory image and the data file of a run, both named without a folder (found in the working folder).
#include "app/datafiles.h"

#include "runtime/vklcommands.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace datafiles {

namespace {

const QString kRamFile = QStringLiteral("ram.dat");
const QString kDataFile = QStringLiteral("data.dta");

QFile datafile;

// Set while "ram.dat" exists but could not be read: ram then holds zeros instead of the image, and writing
// them back would destroy the image that the user still has on disk.
bool imageunreadable = false;

QString failure(const QString& what, const QString& file, const QString& reason) {
    return what + " " + QFileInfo(file).absoluteFilePath() + ": " + reason;
}

// A folder of that name is not the file.
bool fileexists(const QString& name) {
    const QFileInfo fi(name);
    return fi.exists() && !fi.isDir();
}

} // namespace

QString loadram() {
    vkl::ram.fill(0);
    imageunreadable = false;
    if (!fileexists(kRamFile)) return {};
    QFile f(kRamFile);
    if (!f.open(QIODevice::ReadOnly)) {
        imageunreadable = true;
        return failure("Cannot read the memory image", kRamFile, f.errorString());
    }
    const QByteArray bytes = f.read(static_cast<qint64>(vkl::ram.size()));
    if (f.error() != QFileDevice::NoError) {
        imageunreadable = true;
        return failure("Cannot read the memory image", kRamFile, f.errorString());
    }
    std::copy(bytes.begin(), bytes.end(), vkl::ram.begin());
    return {};
}

QString saveram() {
    if (imageunreadable) return {}; // the failed load has been reported; the file stays as it is
    QSaveFile f(kRamFile);
    // Unbuffered: a write error that only a buffered flush inside commit() met would go unnoticed there,
    // and the short file would be renamed into place.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure("Cannot write the memory image", kRamFile, f.errorString());
    const auto size = static_cast<qint64>(vkl::ram.size());
    if (f.write(reinterpret_cast<const char*>(vkl::ram.data()), size) != size) {
        const QString reason = f.errorString();
        f.cancelWriting();
        return failure("Cannot write the memory image", kRamFile, reason);
    }
    if (!f.commit()) return failure("Cannot write the memory image", kRamFile, f.errorString());
    return {};
}

bool opendatafile() {
    closedatafile();
    if (!fileexists(kDataFile)) return false;
    datafile.setFileName(kDataFile);
    if (!datafile.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(failure("Cannot open the data file", kDataFile, datafile.errorString()).toStdString());
    return true;
}

void closedatafile() {
    if (datafile.isOpen()) datafile.close();
}

bool datafileopen() { return datafile.isOpen(); }

} // namespace datafiles

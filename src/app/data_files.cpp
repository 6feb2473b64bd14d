// The memory image: in the working folder, or, installed, in the user's data folder
// unless the working folder holds it.
#include "app/data_files.h"

#include "app/paths.h"
#include "app/whole_file.h"

#include "runtime/commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace datafiles {

namespace {

const QString kRamFile = QStringLiteral("ram.dat");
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

// Where the image is saved: the file that loadram read, or would have read.
QString imagefile;

} // namespace

QString loadram() {
    vkl::state().ram.fill(0);
    imageunreadable = false;
    imagefile = paths::userfile(kRamFile);
    if (!fileexists(imagefile)) return {};
    QFile f(imagefile);
    if (!f.open(QIODevice::ReadOnly)) {
        imageunreadable = true;
        return failure("Cannot read the memory image", imagefile, f.errorString());
    }
    const QByteArray bytes = f.read(static_cast<qint64>(vkl::state().ram.size()));
    if (f.error() != QFileDevice::NoError) {
        imageunreadable = true;
        return failure("Cannot read the memory image", imagefile, f.errorString());
    }
    std::copy(bytes.begin(), bytes.end(), vkl::state().ram.begin());
    return {};
}

QString saveram() {
    if (imageunreadable) return {}; // the failed load has been reported; the file stays as it is
    const QString file = imagefile.isEmpty() ? paths::userfile(kRamFile) : imagefile;
    // The user's data folder may not exist yet; when it cannot be made, opening says why.
    QFileInfo(file).dir().mkpath(".");
    const auto size = static_cast<qsizetype>(vkl::state().ram.size());
    const QString reason =
        app::replacefile(file, QByteArray(reinterpret_cast<const char*>(vkl::state().ram.data()), size));
    return reason.isEmpty() ? QString() : failure("Cannot write the memory image", file, reason);
}

} // namespace datafiles

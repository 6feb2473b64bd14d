// Direct mode's files: read as the Start command reads a program, written whole.
#include "app/program_folder.h"

#include "app/program_file.h"
#include "app/whole_file.h"

#include <QDir>

namespace app {

DiskFolder::DiskFolder(QString folder) : folder_(folder.isEmpty() ? QDir::currentPath() : std::move(folder)) {}

QString DiskFolder::path(const std::string& name) const { return QDir(folder_).filePath(QString::fromStdString(name)); }

std::optional<std::string> DiskFolder::read(const std::string& name) { return readprogramfile(path(name)); }

std::string DiskFolder::write(const std::string& name, const std::string& bytes) {
    return replacefile(path(name), QByteArray::fromStdString(bytes)).toStdString();
}

std::vector<std::string> DiskFolder::programs() {
    std::vector<std::string> out;
    for (const QString& name : QDir(folder_).entryList({"*.bas"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        out.push_back(name.toStdString());
    return out;
}

} // namespace app

// The interpreter itself reads no file: the program's bytes are read here and handed to it.
#include "app/program_file.h"

#include "app/settings.h"
#include "basic/interpreter.h"
#include "localization/string_table.h"
#include "localization/cp1250.h"

#include <QFile>
#include <cstdio>

namespace app {

std::optional<std::string> readprogramfile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

int checkprogram(const QString& path) {
    settings::loadlanguage();
    std::optional<std::string> bytes = readprogramfile(path);
    if (!bytes) {
        std::fprintf(stderr, "%s %s\n", loc::GetStringUtf8(42).c_str(), path.toLocal8Bit().constData());
        return 2;
    }
    const std::vector<std::string> errors = basic::check(*bytes);
    for (const std::string& e : errors) std::printf("%s\n", loc::fromCp1250(e).c_str());
    return errors.empty() ? 0 : 1;
}

} // namespace app

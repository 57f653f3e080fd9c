#include "launcher/start.h"

#include "launcher/docstart.h"

#include <QProcess>
#include <QStringList>

namespace zephlo {

bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    QStringList list;
    for (size_t i = 1; i < args.size(); ++i) list << QString::fromStdString(args[i]);
    // An absolute path: QProcess searches PATH only for a bare name.
    return QProcess::startDetached(QString::fromStdString(ProgramPath(program, folder)), list,
                                   QString::fromStdString(folder));
}

}  // namespace zephlo

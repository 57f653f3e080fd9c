#include "shell/laeufe.h"

#include "common/ini_file.h"
#include "shell/platform.h"

namespace zephlo {

QString RichtungsPrefix(const QString& base, int d) {
    return (base + QStringLiteral("________")).left(5).append(QString::number(d)).left(8);
}

QString ErgebnisEndung(const TSteuerParameter& p) {
    return p.Stroemung() ? QStringLiteral(".ZWU") : QStringLiteral(".ZWK");
}

void KopiereAnstroemung(const QString& vonLog, const QString& nachLog) {
    const IniFile von(ToPath(vonLog));
    IniFile nach(ToPath(nachLog));
    nach.set_deferred(true);
    const std::string fehlt = ToL1(QStringLiteral("§ § § § "));
    const std::pair<const char*, const char*> keys[] = {
        {"Anstroemung", "Anemometerhoehe"}, {"Anstroemung", "Geschwindigkeit"}, {"Anstroemung", "Stabilitaet"},
        {"Anstroemung", "z0ein"},           {"Konfiguration", "x0"},           {"Konfiguration", "y0"}};
    for (const auto& [section, key] : keys) nach.write_string(section, key, von.read_string(section, key, fehlt));
    nach.update_file();
}

}  // namespace zephlo

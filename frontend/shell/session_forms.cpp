/*
 * Process-wide registry of session forms, filled by static registrations before StartFrontEnd
 * runs. StartFrontEnd creates the main window and then calls each factory in ascending order. The
 * created forms are held in guarded pointers, which SessionForm looks up by class name.
 */
#include "shell/session_forms.h"

#include "shell/main_window.h"
#include "shell/platform.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace zephlo {

namespace {
struct Entry {
    int order;
    QString className;
    SessionFormFactory factory;
    QPointer<QWidget> form;
};
std::vector<Entry>& registry() {
    // A function-local static is built on first use, so registrations made by other files' static
    // initialisers find it ready whatever the initialisation order.
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

SessionFormRegistration::SessionFormRegistration(int order, const char* className, SessionFormFactory factory) {
    auto& r = registry();
    r.push_back({order, QString::fromLatin1(className), std::move(factory), nullptr});
    // The sort is stable, so forms with equal numbers keep their registration order.
    std::stable_sort(r.begin(), r.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

TZEPHLOMain* StartFrontEnd(const QString& programFile) {
    auto* main = new TZEPHLOMain(programFile);
    for (Entry& e : registry()) {
        Guarded("StartFrontEnd", [&] {
            e.form = e.factory(*main);
            // A form left unnamed gets the class name without its first character, e.g.
            // "TLUTDialog" becomes "LUTDialog".
            if (e.form && e.form->objectName().isEmpty()) e.form->setObjectName(e.className.mid(1));
        });
    }
    return main;
}

QWidget* SessionForm(const char* className) {
    for (const Entry& e : registry())
        if (e.className == QLatin1String(className)) return e.form.data();
    return nullptr;
}

QStringList SessionFormNames() {
    QStringList names;
    for (const Entry& e : registry()) names << e.className;
    return names;
}

}  // namespace zephlo

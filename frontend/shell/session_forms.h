#pragma once
// The forms that live for the whole session are created at start, right
// after the main window, in the order of their numbers. A module registers
// its form with a static SessionFormRegistration in its .cpp file, e.g.
//
//   static zephlo::SessionFormRegistration reg(7, "TLUTDialog",
//       [](zephlo::TZEPHLOMain& main) { return new TLUTDialog(&main); });
//
// The factory runs once; the form is parented to the main window (so it is
// freed with it) and should store its own global pointer.
#include <QWidget>
#include <functional>

namespace zephlo {

class TZEPHLOMain;
using SessionFormFactory = std::function<QWidget*(TZEPHLOMain&)>;

struct SessionFormRegistration {
    SessionFormRegistration(int order, const char* className, SessionFormFactory factory);
};

// Creates the main window (running its create handler) and then every
// registered form. programFile as for TZEPHLOMain. The window is not shown.
TZEPHLOMain* StartFrontEnd(const QString& programFile = QString());

// A registered form by its class name, once created (null otherwise).
QWidget* SessionForm(const char* className);
// The class names of the registered forms, in creation order.
QStringList SessionFormNames();

}  // namespace zephlo

#pragma once
// The application object of WinZephlo: sets the title, the fonts and
// catches an exception that an event handler lets through, so that one
// failing command does not end the program.
#include <QApplication>

namespace zephlo {

class ZephloApplication : public QApplication {
public:
    ZephloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zephlo

#pragma once
// The application object of WinZephlo: sets the title, the fonts, loads
// Qt's German translations (so Qt's own dialogs and buttons speak German) and
// catches an exception that an event handler lets through, so that one
// failing command does not end the program.
#include <QApplication>
#include <QTranslator>

namespace zephlo {

class ZephloApplication : public QApplication {
public:
    ZephloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // True when "qtbase_de.qm" was found and installed.
    bool GermanTranslationsLoaded() const { return translationsLoaded_; }

private:
    QTranslator qtTranslator_;
    bool translationsLoaded_ = false;
};

}  // namespace zephlo

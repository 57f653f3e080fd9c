#pragma once
// The session log window "Statusinformation": an MDI child with one read-only
// memo. Every log line of the front end is appended here (SessionLog). Closing
// it only minimises it; at exit its lines are saved as "AUS/~status.log".
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

namespace zephlo {

class TStatusDLG : public QWidget {
    Q_OBJECT
public:
    explicit TStatusDLG(QWidget* parent = nullptr);
    ~TStatusDLG() override;

    void AddLine(const QString& line);
    QStringList Lines() const;
    // Writes the lines (Latin-1, one per line) to the file; throws FileError.
    void SaveToFile(const QString& path) const;

    QPlainTextEdit* Memo1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool amEnde_ = true;  // the memo shows its last line
};

extern TStatusDLG* StatusDLG;

// Appends a line to the session log. Lines logged before the window exists
// are kept and shown when it is created.
void SessionLog(const QString& line);
QStringList SessionLogLines();

}  // namespace zephlo

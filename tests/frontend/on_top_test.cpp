// Dialog windows lent to a window that stays on top: they get their own
// transient parent back when it goes, and none is lent to an on-top window
// that belongs to it, which would make a loop of transient parents.
#include "harness/gui_harness.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWindow>
#include <functional>
#include <memory>

namespace zephlo {
namespace {

// A dialog that stays on top; its window can be destroyed while it lives.
class Oben : public QDialog {
public:
    explicit Oben(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {}
    using QDialog::destroy;
};

class OnTopTest : public test::GuiTest {
protected:
    // Whether the chain of transient parents from window ends (a loop never does).
    static bool ChainEnds(const QWindow* window) {
        for (int k = 0; k < 20 && window; ++k) window = window->transientParent();
        return window == nullptr;
    }
};

// A window that opens while an on-top window is shown is lent to it; when
// that window goes (hidden or deleted), the lent window belongs to its own
// parent again at once.
TEST_F(OnTopTest, LentWindowsComeBackWhenTheOnTopWindowGoes) {
    startMainWindow();
    QWindow* haupt = mainWindow()->windowHandle();
    const std::pair<const char*, std::function<void(std::unique_ptr<Oben>&)>> wege[] = {
        {"hidden", [](std::unique_ptr<Oben>& oben) { oben->hide(); }},
        {"deleted", [](std::unique_ptr<Oben>& oben) { oben.reset(); }},
        {"window destroyed", [](std::unique_ptr<Oben>& oben) { oben->destroy(); }},
    };
    for (const auto& [wie, weg] : wege) {
        SCOPED_TRACE(wie);
        auto oben = std::make_unique<Oben>(mainWindow());
        oben->show();
        QDialog box(mainWindow());
        box.show();
        ASSERT_NE(box.windowHandle(), nullptr);
        EXPECT_EQ(box.windowHandle()->transientParent(), oben->windowHandle());
        weg(oben);
        EXPECT_EQ(box.windowHandle()->transientParent(), haupt);
        // Shown again with no on-top window, it stays the main window's.
        box.hide();
        box.show();
        EXPECT_EQ(box.windowHandle()->transientParent(), haupt);
    }
}

// An on-top window that is a dialog's own (its parent) never gets that
// dialog lent to it: the dialog transient for its own transient child would
// be a loop, in which every modal box hangs.
TEST_F(OnTopTest, NoWindowIsLentToAnOnTopWindowOfItsOwn) {
    startMainWindow();
    QWindow* haupt = mainWindow()->windowHandle();
    QDialog dialog(mainWindow());
    dialog.show();
    QDialog oben(&dialog, Qt::Dialog | Qt::WindowStaysOnTopHint);
    oben.show();
    ASSERT_NE(oben.windowHandle(), nullptr);
    ASSERT_EQ(oben.windowHandle()->transientParent(), dialog.windowHandle());
    // The dialog is shown again while its on-top window is shown.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.windowHandle()->transientParent(), haupt);
    ASSERT_TRUE(ChainEnds(oben.windowHandle()));
    // Also when only the parent widgets say so (the window system's transient
    // parent is set anew when the on-top window is shown again).
    oben.windowHandle()->setTransientParent(nullptr);
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.windowHandle()->transientParent(), haupt);
    oben.hide();
    oben.show();
    ASSERT_TRUE(ChainEnds(oben.windowHandle()));
    ASSERT_TRUE(ChainEnds(dialog.windowHandle()));
    // Or only the window system's transient parents (an on-top window of
    // the main window made transient for the dialog).
    Oben fremd(mainWindow());
    fremd.show();
    fremd.windowHandle()->setTransientParent(dialog.windowHandle());
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.windowHandle()->transientParent(), haupt);
    ASSERT_TRUE(ChainEnds(fremd.windowHandle()));
    fremd.hide();

    // A modal box of the main window opens above the on-top window and takes
    // its answer.
    QWindow* ueber = nullptr;
    whenModal([&](QWidget* m) {
        ueber = m->windowHandle()->transientParent();
        static_cast<QDialog*>(m)->accept();
    });
    QMessageBox frage(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Weiter?"), QMessageBox::Ok,
                      mainWindow());
    EXPECT_EQ(frage.exec(), QDialog::Accepted);
    EXPECT_EQ(ueber, oben.windowHandle());
    EXPECT_EQ(frage.windowHandle()->transientParent(), haupt);
}

}  // namespace
}  // namespace zephlo

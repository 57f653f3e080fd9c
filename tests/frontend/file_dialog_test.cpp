// The real file dialogs and message boxes of the front end (not the scripted
// ones), opened through the menus as the user opens them: every detail column
// within the view, a typed save name taken without trailing blanks, and a
// message naming a long file wrapped inside its box.
#include "editor/konf_dialogs.h"
#include "editor/konfdlg.h"
#include "harness/gui_harness.h"
#include "shell/dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace zephlo::test {
namespace {

class RealFileDialogs : public GuiTest {
protected:
    void SetUp() override {
        // Qt keeps column widths between runs in the user's settings: start
        // from an empty settings folder, without touching the user's own.
        ASSERT_TRUE(qtSettings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings_.path());
        startMainWindow();
        scripted_ = SetDialogs(nullptr);  // dialogs() is now the Qt one
    }
    void TearDown() override {
        SetDialogs(std::move(scripted_));
        GuiTest::TearDown();
    }

private:
    QTemporaryDir qtSettings_;
    std::unique_ptr<Dialogs> scripted_;
};

// Where a column of the dialog's detail view is cut: by the view's right edge
// or by its own width. Empty when all are whole.
QString CutColumns(QTreeView* tree) {
    QHeaderView* h = tree->header();
    const auto* model = tree->model();
    QString cut;
    for (int c = 1; c < h->count(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        if (h->sectionViewportPosition(c) + h->sectionSize(c) > tree->viewport()->width() ||
            h->fontMetrics().horizontalAdvance(caption) >= h->sectionSize(c) ||
            static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c) > h->sectionSize(c))
            cut += caption + QLatin1Char(' ');
    }
    return cut;
}

// The configuration and parameter open dialogs start in the program folder,
// whose parameter files carry long type names ("Einfaches Textdokument").
TEST_F(RealFileDialogs, OpenDialogsShowEveryDetailColumnWhole) {
    env.writeFile("Parameter für Strömung.ini", "x\n");
    env.writeFile("zephlo.ini", "x\n");
    env.writeFile("konf.inp", "x\n");
    for (const char* item : {"&Parameter", "&Konfiguration"}) {
        QString cut = QStringLiteral("not shown");
        whenModal([&cut](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            auto* model = qobject_cast<QFileSystemModel*>(tree->model());
            ASSERT_NE(model, nullptr);
            // Listed with type texts, then given time to settle; whether the
            // columns settled whole is the check below.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const QModelIndex root = tree->rootIndex();
                return model->rowCount(root) >= 3 && !model->index(0, 2, root).data().toString().isEmpty();
            })) << "the folder was not listed with its type texts";
            static_cast<void>(QTest::qWaitFor([&] { return CutColumns(tree).isEmpty(); }, 2000));
            cut = CutColumns(tree);
            d->reject();
        });
        ASSERT_TRUE(trigger(QString::fromUtf8(item), QStringLiteral("&Öffnen ...")));
        EXPECT_EQ(cut, QString()) << item;
    }
}

TEST_F(RealFileDialogs, SaveNameTypedWithTrailingBlanksIsTakenWithoutThem) {
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<TGrenzDLG*>(w);
        ASSERT_NE(d, nullptr);
        d->accept();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("&Neu")));
    auto* konf = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(konf, nullptr);
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("Blank.inp  "));
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("Speichern &unter ...")));
    EXPECT_TRUE(env.exists("EIN/Blank.inp"));
    EXPECT_FALSE(env.exists("EIN/Blank.inp "));
    EXPECT_FALSE(env.exists("EIN/Blank.inp  "));
    EXPECT_EQ(konf->GetKonfName(), env.prgDir() + QStringLiteral("/EIN/Blank.inp"));
}

// A message that names a file of 240 characters wraps inside its box: the
// label shows the whole text, no line of it runs past the label's edge, and
// the box fits on the screen.
TEST_F(RealFileDialogs, MessageNamingALongFileWrapsInsideItsBox) {
    const QString name = env.path(QStringLiteral("EIN/Mein Ordner, Umläute/") + QString(236, QLatin1Char('B')) +
                                  QStringLiteral(".ini"));
    const QString text = name + QStringLiteral(", Zeile 13: s oder ganze Zahl von 60 bis 10800 für abbr "
                                               "(Abbruchkriterium in s) erwartet, gefunden '123456'");
    bool geprueft = false;
    whenModal([&](QWidget* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            EXPECT_EQ(QString(label->text()).remove(QChar(0x200B)), text);
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                                  Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), label->width());
            EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
            geprueft = true;
        }
        static_cast<QDialog*>(box)->accept();
    });
    dialogs().error(text);
    EXPECT_TRUE(geprueft);
}

}  // namespace
}  // namespace zephlo::test

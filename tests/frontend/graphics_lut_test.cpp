// Colour scales: class lookup, equidistant thresholds, the checks of the
// dialog, the scales built on opening, and the ".LUT" files.
#include "common/paths.h"
#include "graphics/lutun.h"
#include "harness/gui_harness.h"
#include "shell/platform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace zephlo {
namespace {

// A value falls into class k when it lies at or above threshold k and below threshold k+1.
// Anything below threshold 2, -5 included, is class 1, and anything from 15 up is class 15.
TEST(ColourScale, ClassLookupAtAndAroundThresholds) {
    TLUT lut = DefaultLUT();  // thresholds 1..15
    const struct {
        long double x;
        int klasse;
    } fifteen[] = {{-5, 1}, {0.5L, 1}, {1.999L, 1}, {2, 2}, {2.5L, 2}, {3, 3}, {14.999L, 14}, {15, 15}, {1000, 15}};
    for (const auto& c : fifteen) {
        int klasse = 0;
        // LUTFarbe returns the colour of the class it finds and also writes that class into
        // klasse.
        EXPECT_EQ(LUTFarbe(c.x, lut, klasse), DefaultFarbe(c.klasse)) << static_cast<double>(c.x);
        EXPECT_EQ(klasse, c.klasse) << static_cast<double>(c.x);
    }
    lut.AnzahlStufen = 5;  // classes 6..15 keep larger thresholds but are not in use
    // With five classes in use, every value from threshold 5 up is class 5.
    for (const auto& [x, klasse] : std::vector<std::pair<long double, int>>{{4.5L, 4}, {5, 5}, {7, 5}, {1000, 5}, {1, 1}})
        EXPECT_EQ(LUTKlasse(x, lut), klasse) << static_cast<double>(x);
}

// NichtMonotonAb returns the first class, from 2 on, whose threshold is not above the one before
// it, or 0 when there is none. Class 1's value of 1000 is not compared against class 2's value of
// 2.
TEST(ColourScale, MonotonicCheckAndEquidistantThresholds) {
    TLUT lut = DefaultLUT();
    lut[1].Wert = 1000;  // class 1 is never checked
    EXPECT_EQ(NichtMonotonAb(lut, 15), 0);
    lut[2].Wert = 10;
    lut[3].Wert = 20;
    lut[4].Wert = 20;
    EXPECT_EQ(NichtMonotonAb(lut, 15), 4);
    EXPECT_EQ(NichtMonotonAb(lut, 3), 0);  // only classes in use count

    lut[2].Wert = 10;
    lut[6].Wert = 50;
    // Aequidistant takes the step from class 2 (10) to class 6 (50), which is 10 per class. It
    // then carries that step on up to class 15, so class k gets 10*(k-1).
    Aequidistant(lut, 6);
    for (int k = 2; k <= 15; ++k) EXPECT_DOUBLE_EQ(static_cast<double>(lut[k].Wert), 10.0 * (k - 1)) << k;
}

TEST(ColourScale, ScalesBuiltOnOpeningKeepColoursAndDecimals) {
    TLUT vorlage = DefaultLUT();
    vorlage[7].Farbe = 0x123456;
    vorlage[7].Nachkomma = 4;
    vorlage.AnzahlStufen = 6;
    // The template's count of 6 is not taken: all 15 classes are used. They run from 0 at class 1
    // up to 28 at class 15 in steps of 28/14 = 2, while each class keeps the template's colour and
    // decimals.
    const TLUT k = KonzentrationsSkala(vorlage, 28);
    EXPECT_EQ(k.AnzahlStufen, 15);
    EXPECT_EQ(k[7].Farbe, 0x123456u);
    EXPECT_EQ(k[7].Nachkomma, 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(k[1].Wert), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(k[2].Wert), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(k[15].Wert), 28);
    // Class 2 gets the minimum -0.5 and class 15 the maximum 0.8, a step of 1.3/13 = 0.1. Class 1
    // lies one step below, at -0.6.
    const TLUT w = WSkala(vorlage, -0.5, 0.8);
    EXPECT_DOUBLE_EQ(static_cast<double>(w[1].Wert), -0.6);
    EXPECT_DOUBLE_EQ(static_cast<double>(w[2].Wert), -0.5);
    EXPECT_NEAR(static_cast<double>(w[15].Wert), 0.8, 1e-15);
}

class LutFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return ToPath(dir.path()) + "/" + name; }
};

TEST_F(LutFileTest, RoundTripWritesAllFifteenClasses) {
    TLUT lut = DefaultLUT();
    for (int i = 1; i <= 15; ++i) {
        lut[i].Farbe = RGBColor(i, 2 * i, 3 * i);
        lut[i].Wert = 0.25L * i - 1;
        lut[i].Nachkomma = static_cast<uint8_t>(i % 5);
    }
    // All 15 classes are written, even though only 7 are in use. Values are written with five
    // decimals and padded in front.
    SaveLUTFile(path("a.lut"), "LUT", lut, 7);
    const std::string text = read_file(path("a.lut"));
    EXPECT_NE(text.find("[LUT]"), std::string::npos);
    EXPECT_NE(text.find("AnzahlFarbstufen=7"), std::string::npos);
    EXPECT_NE(text.find("Value1=  -0.75000"), std::string::npos);
    EXPECT_NE(text.find("Value15=   2.75000"), std::string::npos);
    EXPECT_NE(text.find("Color2=" + std::to_string(RGBColor(2, 4, 6))), std::string::npos);
    // The file name and section are given in other case than when saving, and the file must still
    // be found and read back unchanged.
    const TLUT back = LoadLUTFile(path("A.LUT"), "lut");
    EXPECT_EQ(back.AnzahlStufen, 7);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(back[i].Farbe, lut[i].Farbe);
        EXPECT_EQ(back[i].Wert, lut[i].Wert);
        EXPECT_EQ(back[i].Nachkomma, lut[i].Nachkomma);
    }
}

TEST_F(LutFileTest, MissingKeysTakeDefaultsAndTheCountIsLimited) {
    // The count is held to 3..15: 20 gives 15, 1 gives 3 and 9 stays 9. Each key missing from the
    // file takes the default: 4.0 and one decimal for class 4, and the default colour for class
    // 15.
    for (const auto& [count, expected] : std::vector<std::pair<const char*, int>>{{"20", 15}, {"1", 3}, {"9", 9}}) {
        write_file_atomic(path("b.lut"), std::string("[LUT]\r\nAnzahlFarbstufen=") + count + "\r\nValue3=  7.5\r\n");
        const TLUT lut = LoadLUTFile(path("b.lut"), "LUT");
        EXPECT_EQ(lut.AnzahlStufen, expected) << count;
        EXPECT_EQ(lut[3].Wert, 7.5L);
        EXPECT_EQ(lut[4].Wert, 4.0L);
        EXPECT_EQ(lut[4].Nachkomma, 1);
        EXPECT_EQ(lut[15].Farbe, DefaultFarbe(15));
    }
    // A missing file yields the default scale with all 15 classes.
    EXPECT_EQ(LoadLUTFile(path("none.lut"), "LUT").AnzahlStufen, 15);
}

// The dialog's handlers, driven without showing it.
class LutDialogTest : public ::testing::Test {
protected:
    // env's scripted dialogs record every message the handlers show, so the tests can read them
    // back.
    test::FrontEndEnvironment env;
    TLUTDialog dialog;
    void setEdit(int k, const char* text) { dialog.Edit[k]->setText(QString::fromLatin1(text)); }
};

// Every class row (panel, label, threshold edit) and every control is fully
// visible at the size the dialog opens with: no two visible widgets overlap,
// each lies inside the dialog and each label's text fits its width.
TEST_F(LutDialogTest, LayoutShowsEveryRowOfFifteenClasses) {
    dialog.LUT = DefaultLUT();
    for (int k = 1; k <= kLUTStufen; ++k) dialog.LUT[k].Wert = 12345.678L * k;  // wide thresholds
    dialog.ZeigeSkala();
    dialog.SpinNachkomma->setValue(4);
    dialog.show();
    QApplication::processEvents();
    // When ZEPHLO_LUT_BILD is set, a picture of the dialog is saved to that path.
    if (const QByteArray ziel = qgetenv("ZEPHLO_LUT_BILD"); !ziel.isEmpty()) dialog.grab().save(QString::fromLocal8Bit(ziel));
    QList<QWidget*> sichtbar;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) sichtbar << w;
    auto name = [](const QWidget* w) {
        const auto* l = qobject_cast<const QLabel*>(w);
        return (w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className()) +
                (l ? QLatin1Char(' ') + l->text() : QString())).toStdString();
    };
    for (int k = 1; k <= kLUTStufen; ++k) {
        EXPECT_TRUE(sichtbar.contains(dialog.Panel[k])) << k;
        EXPECT_TRUE(sichtbar.contains(dialog.Zeichen[k])) << k;
        // Class 1 has no threshold edit; its row shows "<" instead.
        EXPECT_EQ(sichtbar.contains(dialog.Edit[k]), k > 1) << k;
    }
    EXPECT_EQ(dialog.Zeichen[1]->text(), QStringLiteral("<"));
    for (QWidget* a : sichtbar) {
        EXPECT_TRUE(dialog.rect().contains(a->geometry())) << name(a);
        for (QWidget* b : sichtbar)
            if (a < b) { EXPECT_FALSE(a->geometry().intersects(b->geometry())) << name(a) << " / " << name(b); }
        if (const auto* l = qobject_cast<const QLabel*>(a)) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << name(a);
        }
        if (const auto* b = qobject_cast<const QPushButton*>(a); b && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << name(a);
        }
        if (const auto* e = qobject_cast<const QLineEdit*>(a)) {
            EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 8) << name(a);
        }
    }
}

TEST_F(LutDialogTest, OkRefusesUnreadableAndNonIncreasingThresholds) {
    dialog.LUT = DefaultLUT();
    dialog.ZeigeSkala();
    setEdit(2, "10");
    setEdit(3, "20");
    setEdit(4, "20");
    // The first click meets 20 after 20 and refuses it as not increasing. The second meets the
    // unreadable "x". Neither click accepts the dialog.
    dialog.OKButtonClick();
    setEdit(4, "x");
    dialog.OKButtonClick();
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Skalierungswerte nehmen nicht monoton zu!"),
                           QStringLiteral("Unzulässiger Skalierungswert!")}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    setEdit(4, "30");
    setEdit(1, "99");  // class 1 is not checked
    // Classes 5..15 get 40..140, so every class in use rises. Class 1's 99 is kept without a
    // check.
    for (int k = 5; k <= 15; ++k) setEdit(k, std::to_string(10 * (k - 1)).c_str());
    dialog.OKButtonClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LUT[4].Wert, 30.0L);
    EXPECT_EQ(dialog.LUT[1].Wert, 99.0L);
}

TEST_F(LutDialogTest, EquidistantCountAndCancel) {
    TLUT given = DefaultLUT();
    dialog.LUT = given;
    dialog.LUTSicherung = given;
    dialog.ZeigeSkala();
    // The count takes effect at once: class 7's edit is hidden.
    dialog.SpinAnzahl->setValue(6);
    EXPECT_EQ(dialog.LUT.AnzahlStufen, 6);
    EXPECT_TRUE(dialog.Edit[7]->isHidden());
    setEdit(2, "10");
    setEdit(6, "50");
    // The thresholds 10 at class 2 and 50 at class 6 spread in steps of 10, so class 3 shows 20.00
    // and class 15 shows 140.00.
    dialog.AequidistantButtonClick();
    EXPECT_EQ(dialog.StufenText(3), QStringLiteral("20.00"));
    EXPECT_EQ(dialog.StufenText(15), QStringLiteral("140.00"));
    setEdit(6, "5");
    dialog.AequidistantButtonClick();
    EXPECT_EQ(env.dialogs().messages().last(),
              QStringLiteral("Größter Skalierungswert ist kleiner als kleinster Skalierungswert!"));
    EXPECT_EQ(dialog.StufenText(6), QStringLiteral("5.00"));  // shown again from the thresholds
    // Setting the decimals to 0 changes every class, class 9 included, which lies outside the six
    // in use.
    dialog.SpinNachkomma->setValue(0);
    EXPECT_EQ(dialog.StufenText(3), QStringLiteral("20"));
    EXPECT_EQ(dialog.LUT[9].Nachkomma, 0);
    // Abbruch brings back LUTSicherung, so the threshold and decimals of class 3 return to those
    // of the default scale.
    dialog.AbbruchButtonClick();
    EXPECT_EQ(dialog.LUT[3].Wert, given[3].Wert);
    EXPECT_EQ(dialog.LUT[3].Nachkomma, 2);
}

// Escape and closing the window cancel like "Abbruch": the caller then takes
// the scale it handed over, not the edits made so far.
TEST_F(LutDialogTest, EscapeAndClosingGiveBackTheScaleItWasGiven) {
    TLUT given = DefaultLUT();
    given[3].Wert = 2.5L;
    for (bool escape : {true, false}) {
        // The zero timer fires only once ShowModal's event loop is running, so the edits and the
        // closing happen inside the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetzeFarbe(4, 0x123456);
            dialog.SpinAnzahl->setValue(5);
            dialog.SpinNachkomma->setValue(0);
            if (escape) QTest::keyClick(&dialog, Qt::Key_Escape);
            else dialog.close();
        });
        // ShowModal must return Rejected, and LUT must equal the scale passed in, whatever the
        // color, count and decimals were set to.
        EXPECT_EQ(dialog.ShowModal(given), QDialog::Rejected);
        EXPECT_EQ(dialog.LUT[4].Farbe, given[4].Farbe) << escape;
        EXPECT_EQ(dialog.LUT.AnzahlStufen, 15) << escape;
        EXPECT_EQ(dialog.LUT[3].Wert, 2.5L) << escape;
        EXPECT_EQ(dialog.LUT[3].Nachkomma, 2) << escape;
    }
}

TEST_F(LutDialogTest, SaveAsksAboutExistingFilesAndTheExtension) {
    const QString existing = env.path(QStringLiteral("AUS/alt.lut"));
    env.writeFile(existing, "[LUT]\r\nAnzahlFarbstufen=4\r\n");
    dialog.LUT = DefaultLUT();
    dialog.ZeigeSkala();
    dialog.SetzeFarbe(5, 0x00ABCD);
    env.dialogs().choose(existing);
    // Because the answer is No, the existing file stays byte for byte as it was.
    env.dialogs().answer(No);  // do not overwrite
    dialog.SichernButtonClick();
    EXPECT_EQ(env.readFile(existing), "[LUT]\r\nAnzahlFarbstufen=4\r\n");

    env.dialogs().choose(env.path(QStringLiteral("AUS/neu.txt")));
    // With Yes, ".txt" is replaced by ".LUT" rather than having ".LUT" added to it, and
    // LUTDateiName takes the new name.
    env.dialogs().answer(Yes);  // change the extension
    dialog.SichernButtonClick();
    EXPECT_TRUE(env.exists(QStringLiteral("AUS/neu.LUT")));
    EXPECT_FALSE(env.exists(QStringLiteral("AUS/neu.txt.LUT")));
    EXPECT_EQ(dialog.LUTDateiName, env.path(QStringLiteral("AUS/neu.LUT")));

    dialog.LUT = DefaultLUT();
    env.dialogs().choose(env.path(QStringLiteral("AUS/neu.LUT")));
    dialog.LadenButtonClick();
    EXPECT_EQ(dialog.LUT[5].Farbe, 0x00ABCDu);
    // Each scripted choice and answer must have been asked for exactly as queued.
    EXPECT_TRUE(env.dialogs().allAnswersUsed());
}

}  // namespace
}  // namespace zephlo

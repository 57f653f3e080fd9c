// The status bar component: bevels, timer switching and click forwarding.
#include "shell/statbaru.h"

#include "shell/platform.h"

#include <QApplication>
#include <QDate>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace zephlo {
namespace {

class ClickRecorder : public QWidget {
public:
    QList<QPointF> clicks;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        clicks << e->position();
        e->accept();
    }
};

void leftClick(QWidget* w, QPointF pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(StatusBar, SectionBevelsFollowTheTable) {
    TEStatusBar bar;
    using B = TBevel;
    const struct { TSectionBevels value; B outer, inner; } table[] = {
        {sbLow, B::bvLowered, B::bvNone},     {sbLowest, B::bvLowered, B::bvLowered},
        {sbHigh, B::bvRaised, B::bvNone},     {sbHighest, B::bvRaised, B::bvRaised},
        {sbIsUpDown, B::bvRaised, B::bvLowered}, {sbIsDownUp, B::bvLowered, B::bvRaised},
        {sbNone, B::bvNone, B::bvNone}};
    // Until set, the bar keeps a panel's default bevels; the sub-panels are lowered.
    EXPECT_EQ(bar.BevelOuter(), B::bvRaised);
    EXPECT_EQ(bar.DatePanel()->BevelOuter(), B::bvLowered);
    EXPECT_EQ(bar.DatePanel()->BevelInner(), B::bvNone);
    for (const auto& row : table) {
        bar.SetSectMainBevel(row.value);
        bar.SetSectDateBevel(row.value);
        bar.SetSectTimeBevel(row.value);
        for (TMyCustomPanel* p : {static_cast<TMyCustomPanel*>(&bar), bar.DatePanel(), bar.TimePanel()}) {
            EXPECT_EQ(p->BevelOuter(), row.outer) << row.value;
            EXPECT_EQ(p->BevelInner(), row.inner) << row.value;
        }
    }
}

TEST(StatusBar, TimerSwitching) {
    TEStatusBar bar;
    EXPECT_FALSE(bar.Enabled());
    EXPECT_FALSE(bar.TimerActive());
    EXPECT_EQ(bar.height(), 25);
    // Setting the interval on a disabled bar enables it.
    bar.SetUpdateInterval(500);
    EXPECT_TRUE(bar.Enabled());
    EXPECT_TRUE(bar.TimerActive());
    EXPECT_EQ(bar.TimerIntervalMs(), 500);
    bar.SetEnabled(false);
    EXPECT_FALSE(bar.TimerActive());
    // 0 (the main window's setting) is half a second, not a busy loop.
    bar.SetUpdateInterval(0);
    EXPECT_TRUE(bar.TimerActive());
    EXPECT_EQ(bar.TimerIntervalMs(), 500);
}

TEST(StatusBar, TickCallsOwnerThenShowsDateAndTime) {
    TEStatusBar bar;
    QString dateAtHook = QStringLiteral("unset");
    QObject::connect(&bar, &TEStatusBar::OnTimer, [&] {
        dateAtHook = bar.DatePanel()->Caption();
        bar.SetCaption(QStringLiteral("Freier Speicher : 1kByte    "));
    });
    bar.Tick();
    EXPECT_EQ(dateAtHook, QString());  // the owner runs first
    // German date and time, whatever the locale of the environment.
    EXPECT_EQ(bar.DatePanel()->Caption(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(bar.TimePanel()->Caption()).hasMatch())
        << bar.TimePanel()->Caption().toStdString();
    EXPECT_EQ(DatumText(QDate(2026, 12, 4)), QStringLiteral("04.12.2026"));
    EXPECT_EQ(ZeitText(QTime(9, 5, 3)), QStringLiteral("09:05:03"));
    EXPECT_EQ(bar.Caption(), QStringLiteral("Freier Speicher : 1kByte    "));
    // A running timer ticks by itself.
    int ticks = 0;
    QObject::connect(&bar, &TEStatusBar::OnTimer, [&] { ++ticks; });
    bar.SetUpdateInterval(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));
}

TEST(StatusBar, LeftClicksReachTheParentWithPanelCoordinates) {
    ClickRecorder parent;
    auto* bar = new TEStatusBar(&parent);
    bar->SetWidthDate(100);
    bar->SetWidthTime(80);
    bar->resize(400, 21);
    // Date then time docked at the left inside the bar's bevel.
    EXPECT_EQ(bar->DatePanel()->geometry().left(), 1);
    EXPECT_EQ(bar->TimePanel()->geometry().left(), 101);
    EXPECT_EQ(bar->TimePanel()->width(), 80);
    leftClick(bar->DatePanel(), QPointF(5, 6));
    leftClick(bar->TimePanel(), QPointF(7, 8));
    leftClick(bar, QPointF(300, 4));
    ASSERT_EQ(parent.clicks.size(), 3);
    EXPECT_EQ(parent.clicks[0], QPointF(5, 6));
    EXPECT_EQ(parent.clicks[1], QPointF(7, 8));
    EXPECT_EQ(parent.clicks[2], QPointF(300, 4));
    // A right click is not passed on.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar->DatePanel(), &right);
    EXPECT_EQ(parent.clicks.size(), 3);
}

}  // namespace
}  // namespace zephlo

/*
 * Paints and lays out the status bar. TMyCustomPanel draws up to two one-pixel shade frames, outer
 * then inner, and its caption inside them. TEStatusBar is such a panel with date and time
 * sub-panels. It docks them along its edges whenever it is resized or their alignment, width or
 * the main bevel changes. On each timer tick it emits OnTimer and then refreshes both captions
 * from the clock.
 */
#include "shell/statbaru.h"

#include "shell/platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace zephlo {

TMyCustomPanel::TMyCustomPanel(QWidget* parent) : QFrame(parent) {}

void TMyCustomPanel::SetBevelOuter(TBevel b) { outer_ = b; update(); }
void TMyCustomPanel::SetBevelInner(TBevel b) { inner_ = b; update(); }
void TMyCustomPanel::SetCaption(const QString& text) {
    // Unchanged text skips the repaint, since the timer sets the same date on most ticks.
    if (text == caption_) return;
    caption_ = text;
    update();
}
void TMyCustomPanel::SetCaptionAlignment(Qt::Alignment a) { captionAlign_ = a; update(); }

int TMyCustomPanel::BevelWidth() const {
    return (outer_ != TBevel::bvNone ? 1 : 0) + (inner_ != TBevel::bvNone ? 1 : 0);
}

void TMyCustomPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    for (TBevel b : {outer_, inner_}) {
        if (b == TBevel::bvNone) continue;
        qDrawShadePanel(&p, r, palette(), b == TBevel::bvLowered, 1);
        // The rect shrinks by one pixel per drawn bevel, so the inner bevel sits inside the outer
        // one and the caption inside both.
        r.adjust(1, 1, -1, -1);
    }
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        // Two pixels of padding on each side; vertical centring is always added to the chosen
        // horizontal alignment.
        p.drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(captionAlign_ | Qt::AlignVCenter), caption_);
    }
}

void TMyCustomPanel::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && parentWidget()) {
        // Positions are copied unchanged rather than mapped into the parent's coordinates.
        QMouseEvent forwarded(event->type(), event->position(), event->globalPosition(), event->button(),
                              event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(parentWidget(), &forwarded);
    }
    event->accept();
}

TEStatusBar::TEStatusBar(QWidget* parent) : TMyCustomPanel(parent) {
    setFixedHeight(25);
    SetCaptionAlignment(Qt::AlignRight);
    date_ = new TMyCustomPanel(this);
    time_ = new TMyCustomPanel(this);
    date_->setObjectName(QStringLiteral("DatePanel"));
    time_->setObjectName(QStringLiteral("TimePanel"));
    for (TMyCustomPanel* p : {date_, time_}) {
        p->setFont(font());
        p->SetBevelOuter(TBevel::bvLowered);
        p->SetBevelInner(TBevel::bvNone);
    }
    // The timer is not started here; the bar stays idle until SetEnabled or SetUpdateInterval.
    connect(&timer_, &QTimer::timeout, this, &TEStatusBar::Tick);
    layoutPanels();
}

void TEStatusBar::applyBevels(TMyCustomPanel* p, TSectionBevels b) {
    // Rows follow the enum order of TSectionBevels, outer then inner; e.g. sbIsUpDown (4) gives
    // raised outside and lowered inside.
    static const TBevel table[][2] = {
        {TBevel::bvLowered, TBevel::bvNone},    {TBevel::bvLowered, TBevel::bvLowered},
        {TBevel::bvRaised, TBevel::bvNone},     {TBevel::bvRaised, TBevel::bvRaised},
        {TBevel::bvRaised, TBevel::bvLowered},  {TBevel::bvLowered, TBevel::bvRaised},
        {TBevel::bvNone, TBevel::bvNone}};
    p->SetBevelOuter(table[b][0]);
    p->SetBevelInner(table[b][1]);
}

// Only the main bevel triggers a relayout, because the bar's own bevel width bounds the rect the
// sub-panels dock into.
void TEStatusBar::SetSectMainBevel(TSectionBevels b) { mainBevel_ = b; applyBevels(this, b); layoutPanels(); }
void TEStatusBar::SetSectDateBevel(TSectionBevels b) { dateBevel_ = b; applyBevels(date_, b); }
void TEStatusBar::SetSectTimeBevel(TSectionBevels b) { timeBevel_ = b; applyBevels(time_, b); }
void TEStatusBar::SetAlignDate(TAlign a) { alignDate_ = a; layoutPanels(); }
void TEStatusBar::SetAlignTime(TAlign a) { alignTime_ = a; layoutPanels(); }
void TEStatusBar::SetWidthDate(int w) { widthDate_ = w; layoutPanels(); }
void TEStatusBar::SetWidthTime(int w) { widthTime_ = w; layoutPanels(); }

void TEStatusBar::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        timer_.start(interval_ == 0 ? kIntervalForZeroMs : interval_);
    else
        timer_.stop();
}

void TEStatusBar::SetUpdateInterval(quint16 ms) {
    interval_ = ms;
    // The timer is left running even if the bar was disabled before.
    timer_.stop();
    SetEnabled(true);
}

void TEStatusBar::Tick() {
    emit OnTimer();
    const QDateTime now = QDateTime::currentDateTime();
    date_->SetCaption(DatumText(now.date()));
    time_->SetCaption(ZeitText(now.time()));
}

void TEStatusBar::resizeEvent(QResizeEvent* event) {
    TMyCustomPanel::resizeEvent(event);
    layoutPanels();
}

// Docks the date panel, then the time panel, at the side each is aligned to,
// inside the bar's bevels; the caption keeps the rest.
void TEStatusBar::layoutPanels() {
    const int b = BevelWidth();
    QRect free = rect().adjusted(b, b, -b, -b);
    auto place = [&free](TMyCustomPanel* p, TAlign a, int w) {
        switch (a) {
        case TAlign::alLeft:
            p->setGeometry(free.left(), free.top(), w, free.height());
            free.setLeft(free.left() + w);
            break;
        case TAlign::alRight:
            // right() is inclusive. With free 2..297 and w 100, the panel covers 198..297 and
            // 2..197 stays free.
            p->setGeometry(free.right() + 1 - w, free.top(), w, free.height());
            free.setRight(free.right() - w);
            break;
        case TAlign::alClient:
            // The free rect is not reduced, so a panel placed after this one overlaps it.
            p->setGeometry(free);
            break;
        default:
            // Other alignments only resize: the position stays, and the height stays unless it is
            // 0.
            p->resize(w, p->height() > 0 ? p->height() : free.height());
            break;
        }
    };
    // The date is placed first, so it sits nearest the edge when both share a side: both alLeft
    // puts the time just right of the date.
    place(date_, alignDate_, widthDate_);
    place(time_, alignTime_, widthTime_);
}

}  // namespace zephlo

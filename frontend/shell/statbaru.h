#pragma once
// The status bar of the main window: a bevelled panel with a right-justified
// caption and two sub-panels showing the date and the time, refreshed by a
// timer whose tick the owner hooks (OnTimer) to fill the caption.
#include <QFrame>
#include <QString>
#include <QTimer>

namespace zephlo {

enum class TBevel { bvNone, bvLowered, bvRaised };
enum TSectionBevels { sbLow, sbLowest, sbHigh, sbHighest, sbIsUpDown, sbIsDownUp, sbNone };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A panel with outer and inner bevel and a caption. A left button press on it
// is handled as usual and then passed on, with the same key state and the
// same coordinates, to its parent widget.
class TMyCustomPanel : public QFrame {
    Q_OBJECT
public:
    explicit TMyCustomPanel(QWidget* parent = nullptr);

    void SetBevelOuter(TBevel b);
    void SetBevelInner(TBevel b);
    TBevel BevelOuter() const { return outer_; }
    TBevel BevelInner() const { return inner_; }
    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }
    void SetCaptionAlignment(Qt::Alignment a);
    Qt::Alignment CaptionAlignment() const { return captionAlign_; }
    int BevelWidth() const;  // pixels taken by the bevels on each side

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBevel outer_ = TBevel::bvRaised;
    TBevel inner_ = TBevel::bvNone;
    QString caption_;
    Qt::Alignment captionAlign_ = Qt::AlignCenter;
};

class TEStatusBar : public TMyCustomPanel {
    Q_OBJECT
public:
    explicit TEStatusBar(QWidget* parent = nullptr);

    void SetSectMainBevel(TSectionBevels b);
    void SetSectDateBevel(TSectionBevels b);
    void SetSectTimeBevel(TSectionBevels b);
    TSectionBevels SectMainBevel() const { return mainBevel_; }
    TSectionBevels SectDateBevel() const { return dateBevel_; }
    TSectionBevels SectTimeBevel() const { return timeBevel_; }
    void SetAlignDate(TAlign a);
    void SetAlignTime(TAlign a);
    void SetWidthDate(int w);
    void SetWidthTime(int w);
    TAlign AlignDate() const { return alignDate_; }
    TAlign AlignTime() const { return alignTime_; }
    // Where the bar lies in its parent; the parent's layout honours it.
    void SetAlign(TAlign a) { align_ = a; }
    TAlign Align() const { return align_; }

    // Starts (true) or stops (false) the timer.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // Sets the interval and (re)starts the timer, which also enables the bar.
    // 0 (the main window's setting) ticks every 500 ms: the display shows
    // whole seconds, and an idle front end should not wake more often.
    void SetUpdateInterval(quint16 ms);
    quint16 UpdateInterval() const { return interval_; }
    bool TimerActive() const { return timer_.isActive(); }
    int TimerIntervalMs() const { return timer_.interval(); }

    TMyCustomPanel* DatePanel() const { return date_; }
    TMyCustomPanel* TimePanel() const { return time_; }

    // One tick: OnTimer, then date and time refreshed.
    void Tick();

    static constexpr int kIntervalForZeroMs = 500;

signals:
    void OnTimer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();
    static void applyBevels(TMyCustomPanel* p, TSectionBevels b);

    TMyCustomPanel* date_;
    TMyCustomPanel* time_;
    TSectionBevels mainBevel_ = sbLow;
    TSectionBevels dateBevel_ = sbLow;
    TSectionBevels timeBevel_ = sbLow;
    TAlign alignDate_ = TAlign::alLeft;
    TAlign alignTime_ = TAlign::alLeft;
    TAlign align_ = TAlign::alBottom;
    int widthDate_ = 100;
    int widthTime_ = 100;
    bool enabled_ = false;
    quint16 interval_ = 0;
    QTimer timer_;
};

}  // namespace zephlo

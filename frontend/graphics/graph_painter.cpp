/*
 * Converts between the packed colour type and QColor, builds the graphics font and a text measure
 * for a paint device, and replays a list of drawing commands on a QPainter. Ausfuehren saves the
 * painter state, draws shapes without antialiasing so their edges land on whole pixels, and
 * restores the state at the end, so the caller's pen, brush and hints are left as they were.
 */
#include "graphics/graph_painter.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace zephlo {

QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

QFont GraphikSchrift(const QPaintDevice* device) {
    QFont font(QStringLiteral("Liberation Sans"));
    // A null device, or one that reports no resolution, falls back to 96 dpi. 8 points is 8/72
    // inch, so at 96 dpi the size is Runde(10.67) = 11 pixels, and it is never below 1.
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPixelSize(std::max(1, Runde(8.0 * dpi / 72)));
    return font;
}

TextMass TextMassFuer(const QFont& font) {
    const QFontMetrics fm(font);
    // The metrics are captured by value in both lambdas, so the measure still works after font is
    // gone. The height ignores the text and returns the font's line height.
    return {[fm](const QString& t) { return fm.horizontalAdvance(t); }, [fm](const QString&) { return fm.height(); }};
}

size_t Ausfuehren(QPainter& p, const std::vector<Zeichenbefehl>& befehle, const std::function<bool()>& weiter) {
    using Art = Zeichenbefehl::Art;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    size_t gezeichnet = 0;
    for (const Zeichenbefehl& z : befehle) {
        // The check runs before the command is counted, so the return value is the number of
        // commands actually drawn.
        if (weiter && !weiter()) break;
        ++gezeichnet;
        QPen pen(ToQColor(z.stift));
        pen.setWidth(z.stiftBreite);
        pen.setCapStyle(Qt::FlatCap);
        switch (z.art) {
            case Art::Flaeche:
                // A QRect built from two points includes its bottom-right corner, hence the -1.
                // The fill covers a.x..b.x-1, as the half-open command requires.
                p.fillRect(QRect(QPoint(z.a.x, z.a.y), QPoint(z.b.x - 1, z.b.y - 1)), ToQColor(z.pinsel));
                break;
            case Art::Rahmen:
                pen.setWidth(1);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(z.a.x, z.a.y, z.b.x - z.a.x, z.b.y - z.a.y));
                break;
            case Art::Linie:
                p.setPen(pen);
                p.drawLine(QPoint(z.a.x, z.a.y), QPoint(z.b.x, z.b.y));
                break;
            case Art::Vieleck: {
                QPolygon poly;
                for (const Punkt& q : z.punkte) poly << QPoint(q.x, q.y);
                p.setPen(pen);
                p.setBrush(ToQColor(z.pinsel));
                p.drawPolygon(poly);
                break;
            }
            case Art::Kreis:
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRect(QPoint(z.a.x, z.a.y), QPoint(z.b.x - 1, z.b.y - 1)));
                break;
            case Art::Text:
                p.setPen(Qt::black);
                // The box is far larger than any line, so the text is neither clipped nor wrapped.
                // Only its top-left corner matters.
                p.drawText(QRect(z.a.x, z.a.y, 100000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                           z.text);
                break;
        }
    }
    p.restore();
    return gezeichnet;
}

}  // namespace zephlo

#pragma once
// Replays the drawing commands of graph_view.h on a QPainter (paint box,
// image, printer) in the font of the graphics: Liberation Sans, 8 points.
#include "graphics/graph_view.h"

#include <QColor>
#include <QFont>
#include <functional>

class QPainter;
class QPaintDevice;

namespace zephlo {

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// The graphics font for a device: Liberation Sans of 8 points at the
// device's resolution, its size set in pixels.
QFont GraphikSchrift(const QPaintDevice* device);
TextMass TextMassFuer(const QFont& font);

// Draws the commands in order. weiter, when given, is called before each
// command; when it returns false the drawing stops there. Returns the number
// of commands drawn.
size_t Ausfuehren(QPainter& painter, const std::vector<Zeichenbefehl>& befehle,
                  const std::function<bool()>& weiter = {});

}  // namespace zephlo

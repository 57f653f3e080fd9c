#pragma once
// A writer of placeable Windows metafiles (".wmf") fed by the drawing
// commands of a level (graph_view.h), so that the metafile holds the same
// drawing as the screen. No widgets: the result is the file's bytes.
#include "graphics/graph_view.h"

#include <string>
#include <vector>

namespace zephlo {

struct WmfFormat {
    int breite = 900;             // width in metafile units
    int hoehe = 600;              // height in metafile units
    int einheitenProZoll = 100;   // units per inch
    QString schrift = QStringLiteral("Arial");
    int schriftHoehe = 11;        // character height in units (8 points at 100 units per inch)
};

// The bytes of a placeable metafile that draws the commands: the placeable
// header with the bounding box 0, 0, breite, hoehe, the metafile header and
// one record per primitive (text in Latin-1 on a transparent background,
// solid fills on an opaque one).
std::string WmfAusZeichenliste(const std::vector<Zeichenbefehl>& befehle, const WmfFormat& format = {});

}  // namespace zephlo

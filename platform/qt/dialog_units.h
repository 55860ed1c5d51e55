// Dialog units to pixels for one font, as a dialog template measures: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height (both in device-independent pixels).
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace platform {

struct DialogUnits {
    int averageCharWidth = 0;  // pixels per 4 horizontal units
    int height = 0;            // pixels per 8 vertical units
};

// The base units of a font, from its real metrics.
DialogUnits DialogUnitsOf(const QFont& font);

// A rectangle in dialog units as pixels; each edge is mapped on its own, so
// rectangles that touch in dialog units touch in pixels.
QRect ToPixels(const DialogUnits& units, int x, int y, int width, int height);

// A size in dialog units as pixels.
QSize ToPixels(const DialogUnits& units, int width, int height);

}  // namespace platform

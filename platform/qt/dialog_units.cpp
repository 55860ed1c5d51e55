// Maps dialog units through the font's integer metrics, rounding each edge.
#include "platform/qt/dialog_units.h"

#include <QFontMetrics>

namespace platform {
namespace {

// Converts dialog units to pixels by scaling edges rather than lengths, with the font's average
// width and height as the bases.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    // Rounded half away from zero.
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor);
}

}  // namespace

DialogUnits DialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return DialogUnits{metrics.averageCharWidth(), metrics.height()};
}

QRect ToPixels(const DialogUnits& units, int x, int y, int width, int height) {
    const int left = Scale(x, units.averageCharWidth, 4);
    const int top = Scale(y, units.height, 8);
    // The far edge is scaled from the sum. With an average width of 7, x 3 and width 3 give edges
    // 5 and 11, and a neighbour at x 6 also starts at 11.
    const int right = Scale(x + width, units.averageCharWidth, 4);
    const int bottom = Scale(y + height, units.height, 8);
    return QRect(left, top, right - left, bottom - top);
}

QSize ToPixels(const DialogUnits& units, int width, int height) {
    return ToPixels(units, 0, 0, width, height).size();
}

}  // namespace platform

// The interface icons of the level (carried items, shotgun shells), drawn from distance functions.

#include <cmath>
#include <string>

#include "canvas.h"
#include "levelgen.h"

namespace lg {

namespace {

// A dark disc behind every item icon, so it reads on any background.
void backdrop(Canvas& c, double size) {
    // The radius stops 2 pixels short of the edge (62 on a 128-pixel icon), which leaves room for
    // the softened rim.
    c.paint([&](double x, double y) { return circle(x, y, size / 2, size / 2, size / 2 - 2); },
            {0.05, 0.07, 0.1, 0.78});
}

}  // namespace

// Each block paints one picture from back to front, since later shapes cover earlier ones, and
// saves it under a name that the HUD's sprite paths repeat.
void WriteIcons(const std::string& dir) {
    const Rgba light{0.88, 0.9, 0.93, 1}, brass{0.85, 0.68, 0.3, 1}, red{0.72, 0.12, 0.09, 1},
        darkred{0.5, 0.08, 0.06, 1};
    {
        Canvas c(128, 128);
        backdrop(c, 128);
        // The absolute value turns the circle's edge into a band: |d - 38| - 6 is negative from 32
        // to 44 pixels out, which makes the wheel's rim.
        c.paint([](double x, double y) { return std::fabs(circle(x, y, 64, 64, 38)) - 6; }, light);
        for (int k = 0; k < 3; ++k) {
            // Gives spokes at 90, 210 and 330 degrees. They end 36 pixels out, inside the rim's
            // band, so no gap shows.
            const double a = k * 2 * 3.14159265358979 / 3 + 3.14159265358979 / 2;
            c.paint(
                [&](double x, double y) {
                    return segment(x, y, 64, 64, 64 + 36 * std::cos(a), 64 + 36 * std::sin(a), 4);
                },
                light);
        }
        c.paint([](double x, double y) { return circle(x, y, 64, 64, 10); }, light);
        c.save(dir + "/wheel.png");
    }
    {
        Canvas c(128, 128);
        backdrop(c, 128);
        c.paint([](double x, double y) { return std::fabs(circle(x, y, 44, 44, 14)) - 4; }, light);
        for (int k = 0; k < 2; ++k) {
            const double ox = k == 0 ? 0 : 10, oy = k == 0 ? 0 : -8, angle = k == 0 ? 0.78 : 0.5;
            // The first key runs from (54, 54) at 0.78 radians, about 45 degrees, to roughly (88,
            // 88). The second starts at (64, 46) with a flatter angle and is painted over the
            // first.
            const double ax = 54 + ox, ay = 54 + oy, bx = ax + 48 * std::cos(angle),
                         by = ay + 48 * std::sin(angle);
            const Rgba col = k == 0 ? brass : light;
            c.paint([&](double x, double y) { return segment(x, y, ax, ay, bx, by, 5); }, col);
            c.paint([&](double x, double y) { return segment(x, y, bx - 8, by - 8, bx - 2, by - 14, 3.5); },
                    col);
            c.paint(
                [&](double x, double y) { return segment(x, y, bx - 18, by - 18, bx - 12, by - 24, 3.5); },
                col);
        }
        c.save(dir + "/keys.png");
    }
    {
        Canvas c(128, 128);
        backdrop(c, 128);
        c.paint([](double x, double y) { return rounded_box(x, y, 62, 70, 30, 36, 8); }, red);
        c.paint([](double x, double y) { return segment(x, y, 42, 46, 80, 84, 3); }, darkred);
        c.paint([](double x, double y) { return segment(x, y, 42, 84, 80, 46, 3); }, darkred);
        c.paint(
            [](double x, double y) {
                // The larger of one distance and the negative of another cuts the second box out
                // of the first: a 32 by 16 block loses an 18 by 6 hole and becomes the handle.
                return std::max(rounded_box(x, y, 52, 30, 16, 8, 4), -rounded_box(x, y, 52, 30, 9, 3, 2));
            },
            red);
        c.paint([](double x, double y) { return segment(x, y, 82, 34, 98, 20, 5); }, {0.15, 0.15, 0.15, 1});
        c.save(dir + "/fuel.png");
    }
    {
        Canvas c(32, 64);
        c.paint([](double x, double y) { return rounded_box(x, y, 16, 24, 11, 22, 4); },
                {0.75, 0.1, 0.08, 1});
        // Painted after the case, the brass covers its lower end, and half a width of 12 against
        // 11 makes it stand out a pixel on each side.
        c.paint([](double x, double y) { return rounded_box(x, y, 16, 52, 12, 9, 2); }, brass);
        c.paint([](double x, double y) { return segment(x, y, 10, 8, 10, 40, 1.5); }, {1, 1, 1, 0.25});
        c.save(dir + "/shell.png");
    }
}

}  // namespace lg

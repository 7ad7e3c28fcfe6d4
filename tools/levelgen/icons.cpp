// The interface icons of the level (carried items, shotgun shells), drawn from distance functions.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "levelgen.h"

namespace lg {

namespace {

struct Rgba {
    double r, g, b, a;
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

    // Paints `colour` where the distance function (in pixels, negative inside) covers the pixel.
    void paint(const std::function<double(double, double)>& dist, Rgba colour) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const double d = dist(x + 0.5, y + 0.5);
                const double cover = std::clamp(0.5 - d, 0.0, 1.0) * colour.a;
                if (cover <= 0) continue;
                Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
                const double a = cover + p.a * (1 - cover);
                if (a <= 0) continue;
                p.r = (colour.r * cover + p.r * p.a * (1 - cover)) / a;
                p.g = (colour.g * cover + p.g * p.a * (1 - cover)) / a;
                p.b = (colour.b * cover + p.b * p.a * (1 - cover)) / a;
                p.a = a;
            }
    }

    void save(const std::string& path) const {
        std::vector<unsigned char> out;
        out.reserve(px_.size() * 4);
        for (const Rgba& p : px_)
            for (double c : {p.r, p.g, p.b, p.a})
                out.push_back(static_cast<unsigned char>(std::lround(std::clamp(c, 0.0, 1.0) * 255)));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!stbi_write_png(path.c_str(), w_, h_, 4, out.data(), w_ * 4))
            throw std::runtime_error(path + ": cannot be written");
        std::printf("  wrote %s\n", path.c_str());
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

double circle(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}

double segment(double x, double y, double ax, double ay, double bx, double by, double r) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - r;
}

double rounded_box(double x, double y, double cx, double cy, double hw, double hh, double r) {
    const double qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// A dark disc behind every item icon, so it reads on any background.
void backdrop(Canvas& c, double size) {
    c.paint([&](double x, double y) { return circle(x, y, size / 2, size / 2, size / 2 - 2); },
            {0.05, 0.07, 0.1, 0.78});
}

}  // namespace

void WriteIcons(const std::string& dir) {
    const Rgba light{0.88, 0.9, 0.93, 1}, brass{0.85, 0.68, 0.3, 1}, red{0.72, 0.12, 0.09, 1},
        darkred{0.5, 0.08, 0.06, 1};
    {
        Canvas c(128, 128);
        backdrop(c, 128);
        c.paint([](double x, double y) { return std::fabs(circle(x, y, 64, 64, 38)) - 6; }, light);
        for (int k = 0; k < 3; ++k) {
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
        c.paint([](double x, double y) { return rounded_box(x, y, 16, 52, 12, 9, 2); }, brass);
        c.paint([](double x, double y) { return segment(x, y, 10, 8, 10, 40, 1.5); }, {1, 1, 1, 0.25});
        c.save(dir + "/shell.png");
    }
}

// The program's icon (the desktop entry's and the window's): a boat under the moon on a night lake.
void WriteAppIcon(const std::string& file) {
    Canvas c(256, 256);
    c.paint([](double x, double y) { return rounded_box(x, y, 128, 128, 124, 124, 40); },
            {0.04, 0.07, 0.13, 1});
    c.paint([](double x, double y) { return std::max(rounded_box(x, y, 128, 128, 124, 124, 40), 150 - y); },
            {0.03, 0.12, 0.17, 1});
    c.paint([](double x, double y) { return circle(x, y, 176, 74, 34); }, {0.93, 0.91, 0.8, 1});
    c.paint([](double x, double y) { return circle(x, y, 162, 66, 30); }, {0.04, 0.07, 0.13, 1});
    // The hull: a box cut by a slanted stern and bow, and a cabin.
    c.paint(
        [](double x, double y) {
            return std::max({rounded_box(x, y, 120, 156, 72, 14, 4), (x - 186) + (y - 142) * 1.2,
                             -(x - 52) + (y - 142) * 0.6});
        },
        {0.55, 0.2, 0.12, 1});
    c.paint([](double x, double y) { return rounded_box(x, y, 104, 128, 26, 16, 3); }, {0.75, 0.73, 0.66, 1});
    c.paint([](double x, double y) { return rounded_box(x, y, 96, 126, 7, 6, 1); }, {0.98, 0.82, 0.38, 1});
    for (int k = 0; k < 3; ++k)
        c.paint(
            [&](double x, double y) {
                return segment(x, y, 48 + 30 * k, 190 + 16 * k, 120 + 40 * k, 190 + 16 * k, 2.5);
            },
            {0.35, 0.5, 0.6, 0.6});
    c.save(file);
}

}  // namespace lg

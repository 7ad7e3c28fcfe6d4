#pragma once
// A small RGBA picture painted from distance functions (in pixels, negative inside), for the
// interface icons the generator writes.

#include <functional>
#include <string>
#include <vector>

namespace lg {

struct Rgba {
    double r, g, b, a;
};

class Canvas {
public:
    Canvas(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    // Paints `colour` where the distance function covers the pixel (anti-aliased over one pixel).
    void paint(const std::function<double(double, double)>& dist, Rgba colour);
    // Blends `colour` over one pixel with the given coverage in [0, 1].
    void blend(int x, int y, Rgba colour, double cover);
    void save(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

double circle(double x, double y, double cx, double cy, double r);
double segment(double x, double y, double ax, double ay, double bx, double by, double r);
double rounded_box(double x, double y, double cx, double cy, double hw, double hh, double r);

}  // namespace lg

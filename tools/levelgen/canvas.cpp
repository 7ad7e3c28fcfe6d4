/*
 * Draws smooth-edged shapes onto a floating-point RGBA image and saves it as a PNG. The shape
 * functions give a distance in pixels, negative inside; paint() turns it into coverage at each
 * pixel's centre and blend() lays the colour over what is there, so later shapes cover earlier
 * ones. The image starts fully transparent.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace lg {

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

void Canvas::blend(int x, int y, Rgba colour, double cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    cover = std::clamp(cover, 0.0, 1.0) * colour.a;
    if (cover <= 0) return;
    Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
    // Colours are stored without alpha multiplied in, so they are weighted by alpha here and
    // divided by the result. Half cover of an opaque colour over an opaque pixel gives a = 0.5 +
    // 0.5 = 1 and an even mix.
    const double a = cover + p.a * (1 - cover);
    if (a <= 0) return;
    p.r = (colour.r * cover + p.r * p.a * (1 - cover)) / a;
    p.g = (colour.g * cover + p.g * p.a * (1 - cover)) / a;
    p.b = (colour.b * cover + p.b * p.a * (1 - cover)) / a;
    p.a = a;
}

// Cover is 1 from half a pixel inside the edge, 0.5 on it and 0 from half a pixel outside.
void Canvas::paint(const std::function<double(double, double)>& dist, Rgba colour) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) blend(x, y, colour, 0.5 - dist(x + 0.5, y + 0.5));
}

void Canvas::save(const std::string& path) const {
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

double circle(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}

double segment(double x, double y, double ax, double ay, double bx, double by, double r) {
    const double dx = bx - ax, dy = by - ay;
    // Clamping to the ends makes them round. The ends must differ, as their squared distance is
    // the divisor.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - r;
}

// The half sizes include the corner radius, so r rounds the box without making it larger.
double rounded_box(double x, double y, double cx, double cy, double hw, double hh, double r) {
    const double qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace lg

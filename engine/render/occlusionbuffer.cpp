#include "engine/render/occlusionbuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// How far inside a face's edges a cell must lie (cells); guards against rounding.
constexpr double kEdgeMargin = 1e-3;
// How much nearer than a box a face's depth must be (of the -1 to 1 range) to hide it: the graphics
// card interpolates depth in its own precision (a 24-bit buffer steps by about 1e-7 of the range),
// and the cells hold depths rounded to floats (by at most 6e-8 within the range).
constexpr double kDepthMargin = 1e-5;
constexpr int kMaxCorners = OcclusionBuffer::kMaxFaceCorners + 1;  // cut by the near plane
constexpr int kMaxPlanes = 6;                                      // a box's faces

double signed_area(const glm::dvec3* p, int n) {
    double area = 0;
    for (int i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return 0.5 * area;
}

// The convex hull of points on the screen, clockwise (y up); returns how many corners.
int clockwise_hull(const glm::dvec3* points, int n, glm::dvec3* out) {
    std::array<glm::dvec3, 8> p;
    std::copy(points, points + n, p.begin());
    std::sort(p.begin(), p.begin() + n, [](const glm::dvec3& a, const glm::dvec3& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto turn = [](const glm::dvec3& o, const glm::dvec3& a, const glm::dvec3& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Andrew's monotone chain keeping right turns: the upper chain left to right, then the lower back.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], p[static_cast<size_t>(i)]) >= 0) --k;
        out[k++] = p[static_cast<size_t>(i)];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(out[k - 2], out[k - 1], p[static_cast<size_t>(i)]) >= 0) --k;
        out[k++] = p[static_cast<size_t>(i)];
    }
    return k - 1;  // the last is the first again
}

// A cell index from a position in cells, kept within 0..last (positions may lie far off the view).
int cell_index(double position, int last) {
    return static_cast<int>(std::clamp(position, -1.0, static_cast<double>(last) + 1.0));
}

}  // namespace

void OcclusionBuffer::begin(const glm::mat4& view_projection, int width, int height) {
    view_projection_ = glm::dmat4(view_projection);
    clip_to_world_ = glm::inverse(view_projection_);
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    cell_ = std::max(1, (height_ + kMaxRows - 1) / kMaxRows);
    columns_ = (width_ + cell_ - 1) / cell_;
    rows_ = (height_ + cell_ - 1) / cell_;
    depth_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_),
                  std::numeric_limits<float>::infinity());
    any_ = false;
}

glm::dvec3 OcclusionBuffer::to_cells(const glm::dvec4& clip) const {
    return {(clip.x / clip.w + 1.0) * 0.5 * width_ / cell_, (clip.y / clip.w + 1.0) * 0.5 * height_ / cell_,
            clip.z / clip.w};
}

bool OcclusionBuffer::depth_plane(const glm::dvec3& normal, const glm::dvec3& point, Plane* out) const {
    // The world plane n.x = n.p in clip space is the row (n, -n.p) times the inverse transform; over
    // the screen (x, y in -1..1) it gives z = -(px x + py y + pw) / pz.
    const glm::dvec4 world(normal, -glm::dot(normal, point));
    glm::dvec4 clip;
    for (int j = 0; j < 4; ++j) clip[j] = glm::dot(world, clip_to_world_[j]);
    // Seen edge on: no depth across the screen.
    if (std::abs(clip.z) <= 1e-12 * (std::abs(clip.x) + std::abs(clip.y) + std::abs(clip.w))) return false;
    const double sx = 0.5 * width_ / cell_, sy = 0.5 * height_ / cell_;
    // x = cx / sx - 1, y = cy / sy - 1 in cells.
    out->gx = -clip.x / (clip.z * sx);
    out->gy = -clip.y / (clip.z * sy);
    out->z0 = -(clip.w - clip.x - clip.y) / clip.z;
    return true;
}

void OcclusionBuffer::fill(const glm::dvec3* outline, int n, const Plane* planes, int plane_count) {
    // Each edge as a distance (cells) that is positive inside: the inside of a clockwise polygon
    // lies to the right of its edges.
    struct Edge {
        double a, b, c, inverse_a;
    };
    std::array<Edge, kMaxCorners> edges{};
    double min_x = outline[0].x, max_x = min_x, min_y = outline[0].y, max_y = min_y;
    for (int i = 0; i < n; ++i) {
        const glm::dvec3& a = outline[i];
        const glm::dvec3& b = outline[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y, length = std::sqrt(ex * ex + ey * ey);
        edges[static_cast<size_t>(i)] =
            length > 0
                ? Edge{ey / length, -ex / length, (ex * a.y - ey * a.x) / length, ey != 0 ? length / ey : 0}
                : Edge{0, 0, 1, 0};
        min_x = std::min(min_x, a.x), max_x = std::max(max_x, a.x);
        min_y = std::min(min_y, a.y), max_y = std::max(max_y, a.y);
    }
    const int row_first = std::max(0, cell_index(std::floor(min_y), rows_));
    const int row_last = std::min(rows_ - 1, cell_index(std::ceil(max_y) - 1, rows_));
    const int column_first = std::max(0, cell_index(std::floor(min_x), columns_));
    const int column_last = std::min(columns_ - 1, cell_index(std::ceil(max_x) - 1, columns_));
    for (int row = row_first; row <= row_last; ++row) {
        // The cells of this row wholly inside every edge: each edge bounds the column from one side
        // at the cell's corner farthest outside it.
        double lo = column_first, hi = column_last;
        for (int i = 0; i < n && lo <= hi; ++i) {
            const Edge& e = edges[static_cast<size_t>(i)];
            const double y = row + (e.b >= 0 ? 0.0 : 1.0);
            const double need = kEdgeMargin - e.c - e.b * y;  // a x >= need at that corner
            if (e.a > 0) {
                lo = std::max(lo, std::ceil(need * e.inverse_a));
            } else if (e.a < 0) {
                hi = std::min(hi, std::floor(need * e.inverse_a) - 1.0);
            } else if (need > 0) {
                hi = lo - 1;
            }
        }
        if (lo > hi) continue;
        // The farthest the surface is across each cell: of each plane at its farthest corner, the
        // farthest (a convex solid's front is the farthest of its front faces' planes there).
        std::array<double, kMaxPlanes> at_row;
        for (int k = 0; k < plane_count; ++k) {
            const Plane& q = planes[k];
            at_row[static_cast<size_t>(k)] =
                q.z0 + q.gy * (row + (q.gy > 0 ? 1.0 : 0.0)) + (q.gx > 0 ? q.gx : 0.0);
        }
        float* cells = &depth_[static_cast<size_t>(row) * static_cast<size_t>(columns_)];
        for (int column = static_cast<int>(lo); column <= static_cast<int>(hi); ++column) {
            double z = at_row[0] + planes[0].gx * column;
            for (int k = 1; k < plane_count; ++k)
                z = std::max(z, at_row[static_cast<size_t>(k)] + planes[k].gx * column);
            const float far_z = static_cast<float>(z);
            float& cell = cells[column];
            if (far_z < cell) cell = far_z, any_ = true;
        }
    }
}

void OcclusionBuffer::add_face(const math::Vec3* corners, int count, bool two_sided) {
    if (count < 3 || count > kMaxFaceCorners || columns_ == 0) return;
    std::array<glm::dvec4, kMaxCorners> in{}, clipped{};
    for (int i = 0; i < count; ++i)
        in[static_cast<size_t>(i)] = view_projection_ * glm::dvec4(glm::dvec3(corners[i]), 1.0);
    // What lies nearer than the near plane (z < -w) is not drawn: the face is cut there.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const glm::dvec4& a = in[static_cast<size_t>(i)];
        const glm::dvec4& b = in[static_cast<size_t>((i + 1) % count)];
        const double da = a.z + a.w, db = b.z + b.w;
        if (da >= 0) clipped[static_cast<size_t>(n++)] = a;
        if ((da >= 0) != (db >= 0)) clipped[static_cast<size_t>(n++)] = a + (b - a) * (da / (da - db));
    }
    if (n < 3) return;
    std::array<glm::dvec3, kMaxCorners> p{};
    for (int i = 0; i < n; ++i) {
        if (clipped[static_cast<size_t>(i)].w <= 0) return;
        p[static_cast<size_t>(i)] = to_cells(clipped[static_cast<size_t>(i)]);
    }
    // The renderer draws the faces wound clockwise on the screen (y up) and culls the others.
    double area = signed_area(p.data(), n);
    if (two_sided && area > 0) {
        std::reverse(p.begin(), p.begin() + n);
        area = -area;
    }
    if (area > -1e-9) return;
    // The face's plane, from the widest corner of its outline.
    glm::dvec3 normal(0.0);
    const glm::dvec3 a(corners[0]);
    for (int i = 1; i + 1 < count; ++i)
        normal += glm::cross(glm::dvec3(corners[i]) - a, glm::dvec3(corners[i + 1]) - a);
    Plane plane;
    if (glm::length(normal) == 0 || !depth_plane(normal, a, &plane)) return;
    fill(p.data(), n, &plane, 1);
}

void OcclusionBuffer::add_box(const Bounds& box, const glm::mat4& model) {
    if (box.empty() || columns_ == 0) return;
    std::array<math::Vec3, 8> world;
    std::array<glm::dvec4, 8> clip;
    bool cut = false;  // by the near plane
    for (int k = 0; k < 8; ++k) {
        world[static_cast<size_t>(k)] = math::Vec3(model * glm::vec4(box.corner(k), 1.0f));
        const glm::dvec4 c = view_projection_ * glm::dvec4(glm::dvec3(world[static_cast<size_t>(k)]), 1.0);
        clip[static_cast<size_t>(k)] = c;
        cut = cut || c.w <= 0 || c.z < -c.w;
    }
    const auto face_corners = [&](const int* face, math::Vec3* out) {
        for (int k = 0; k < 4; ++k) out[k] = world[static_cast<size_t>(face[k])];
    };
    const auto one_by_one = [&] {
        for (const auto& face : kBoxFaces) {
            math::Vec3 c[4];
            face_corners(face, c);
            add_face(c, 4);
        }
    };
    if (cut) return one_by_one();
    // All of it before the eye: its outline on the screen, the hull of its corners, is filled at
    // once, with the farthest of the planes of the faces that are not turned away (no gaps along
    // the edges between its faces).
    std::array<glm::dvec3, 8> p;
    for (int k = 0; k < 8; ++k) p[static_cast<size_t>(k)] = to_cells(clip[static_cast<size_t>(k)]);
    std::array<Plane, kMaxPlanes> planes;
    int plane_count = 0;
    for (const auto& face : kBoxFaces) {
        glm::dvec3 q[4];
        for (int k = 0; k < 4; ++k) q[k] = p[static_cast<size_t>(face[k])];
        const double area = signed_area(q, 4);
        if (area > 1e-9) continue;  // turned away
        math::Vec3 c[4];
        face_corners(face, c);
        const glm::dvec3 a(c[0]);
        const glm::dvec3 normal = glm::cross(glm::dvec3(c[1]) - a, glm::dvec3(c[2]) - a);
        // A face seen edge on, or a flattened box: face by face.
        if (glm::length(normal) == 0 || !depth_plane(normal, a, &planes[static_cast<size_t>(plane_count)]))
            return one_by_one();
        ++plane_count;
    }
    std::array<glm::dvec3, 17> hull;
    const int n = clockwise_hull(p.data(), 8, hull.data());
    if (n < 3 || plane_count == 0) return;
    fill(hull.data(), n, planes.data(), plane_count);
}

void OcclusionBuffer::add_plane(const Bounds& box, const glm::mat4& model) {
    if (box.empty()) return;
    math::Vec3 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = math::Vec3(model * glm::vec4(box.corner(kBoxFaces[kBoxTopFace][k]), 1.0f));
    add_face(c, 4);
}

int OcclusionBuffer::inner_section(PrimitiveType type, const Bounds& mesh_box, int segments, math::Vec3 eye,
                                   math::Vec3* corners) {
    if (type == PrimitiveType::Box || type == PrimitiveType::Plane || mesh_box.empty()) return 0;
    // Round shapes are swept around y, their vertices on a circle of the radius: the polygon
    // around holds the circle through the middles of its sides.
    const int around = std::clamp(segments, 3, 256);
    // The radius: where the first vertex of each ring lies (x), or for a sphere, whose rings need not
    // include the equator, its poles (y).
    const float r = type == PrimitiveType::Sphere ? mesh_box.max.y : mesh_box.max.x;
    const float top = mesh_box.max.y, bottom = mesh_box.min.y;
    const float inside = r * std::cos(math::kPi / static_cast<float>(around));
    // A little less, for rounding.
    constexpr float kShrink = 0.99f;
    // The section holds the axis and lies across the line of sight (a sphere's faces the eye).
    math::Vec3 side(eye.z, 0.0f, -eye.x);
    if (glm::length(side) < 1e-6f * std::max(1.0f, glm::length(eye))) side = math::Vec3(1, 0, 0);
    side = glm::normalize(side);
    math::Vec3 up(0, 1, 0);
    if (type == PrimitiveType::Sphere || type == PrimitiveType::Capsule) {
        // Rounded ends: the ball the rings of each end hold, about its centre.
        const int rings = type == PrimitiveType::Sphere ? std::max(2, around / 2) : std::max(2, around / 4);
        const float step =
            (type == PrimitiveType::Sphere ? math::kPi : 0.5f * math::kPi) / static_cast<float>(rings);
        const float ball = inside * std::cos(0.5f * step) * kShrink;
        const float body = std::max(0.0f, top - r);  // half the straight part
        if (type == PrimitiveType::Sphere && glm::length(eye) > 1e-6f)
            up = glm::normalize(glm::cross(eye, side));
        // Each end's points at 45 degrees and on the axis, joined by the straight part's sides.
        const float d = ball * 0.70710678f;
        const math::Vec2 outline[10] = {{ball, -body},     {ball, body},  {d, body + d},  {0, body + ball},
                                        {-d, body + d},    {-ball, body}, {-ball, -body}, {-d, -body - d},
                                        {0, -body - ball}, {d, -body - d}};
        for (int k = 0; k < 10; ++k) corners[k] = side * outline[k].x + up * outline[k].y;
        return 10;
    }
    const float half = inside * kShrink;
    if (type == PrimitiveType::Cone) {
        // The apex on the axis above the middle of the base.
        corners[0] = side * half + up * bottom * kShrink;
        corners[1] = up * top * kShrink;
        corners[2] = -side * half + up * bottom * kShrink;
        return 3;
    }
    // A cylinder: a rectangle from end to end.
    corners[0] = side * half + up * bottom * kShrink;
    corners[1] = side * half + up * top * kShrink;
    corners[2] = -side * half + up * top * kShrink;
    corners[3] = -side * half + up * bottom * kShrink;
    return 4;
}

void OcclusionBuffer::add_solid(PrimitiveType type, const Bounds& mesh_box, int segments,
                                const glm::mat4& model, math::Vec3 eye) {
    if (type == PrimitiveType::Box) return add_box(mesh_box, model);
    if (type == PrimitiveType::Plane) return add_plane(mesh_box, model);
    const math::Vec3 local_eye(glm::inverse(model) * glm::vec4(eye, 1.0f));
    if (!std::isfinite(local_eye.x) || !std::isfinite(local_eye.y) || !std::isfinite(local_eye.z)) return;
    math::Vec3 corners[kMaxFaceCorners];
    const int count = inner_section(type, mesh_box, segments, local_eye, corners);
    for (int k = 0; k < count; ++k) corners[k] = math::Vec3(model * glm::vec4(corners[k], 1.0f));
    add_face(corners, count, true);
}

bool OcclusionBuffer::hides(const Bounds& box) const {
    if (!any_ || box.empty()) return false;
    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
    double min_y = min_x, max_y = -min_x, nearest = min_x;
    for (int k = 0; k < 8; ++k) {
        const glm::dvec4 c = view_projection_ * glm::dvec4(glm::dvec3(box.corner(k)), 1.0);
        // A box reaching the near plane may fill the view.
        if (c.w <= 0 || c.z < -c.w) return false;
        const glm::dvec3 p = to_cells(c);
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
        // Depth over a box is least at one of its corners.
        nearest = std::min(nearest, p.z);
    }
    const int column_first = std::max(0, cell_index(std::floor(min_x), columns_));
    const int column_last = std::min(columns_ - 1, cell_index(std::floor(max_x), columns_));
    const int row_first = std::max(0, cell_index(std::floor(min_y), rows_));
    const int row_last = std::min(rows_ - 1, cell_index(std::floor(max_y), rows_));
    if (column_first > column_last || row_first > row_last) return false;
    const double limit = nearest - kDepthMargin;
    for (int row = row_first; row <= row_last; ++row) {
        const float* cells = &depth_[static_cast<size_t>(row) * static_cast<size_t>(columns_)];
        for (int column = column_first; column <= column_last; ++column)
            if (!(cells[column] < limit)) return false;
    }
    return true;
}

}  // namespace engine

/*
 * Turns a baked navigation mesh into one block of bytes and back, and hashes a bake's inputs so
 * that a stale file can be recognised. encode() writes the header, layout and tiles through
 * Writer, then a checksum of them. decode() tests magic, version and checksum on the raw bytes,
 * then takes the values through Reader, checking the layout and then each tile as soon as it is
 * read. Later checks index and shift by values that earlier ones have bounded, so their order
 * matters.
 */
#include "engine/nav/navmeshfile.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

constexpr char kMagic[8] = {'N', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kVersion = 1;
constexpr int kMaxVertsPerPoly = 6;  // Detour's limit
// Marks an unused vertex slot of a polygon. check_tile() keeps the vertex count below this value,
// so a real index never equals it.
constexpr uint16_t kNullIndex = 0xffff;
// Top bit of a neighbour entry. An entry with it set, 0xffff included, is not compared with the
// polygon count.
constexpr uint16_t kPortal = 0x8000;

// FNV-1a, 64 bits: enough to tell a changed input or a damaged byte.
struct Hash {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
};

class Writer {
public:
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    template <class T>
    void array(const std::vector<T>& v) {
        value(static_cast<uint32_t>(v.size()));
        if (!v.empty()) out_.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    template <class T>
    bool value(T* v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // at_ never passes the end, so the subtraction cannot wrap. A failed read leaves at_ and
        // *v as they were.
        if (in_.size() - at_ < sizeof(T)) return false;
        std::memcpy(v, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // An array whose length the remaining bytes can hold (so a damaged count allocates nothing).
    template <class T>
    bool array(std::vector<T>* v) {
        uint32_t n = 0;
        // Dividing the remaining bytes instead of multiplying n avoids an overflow. With 10 bytes
        // left and 4-byte values, 10 / 4 = 2, so a count of 3 fails before resize().
        if (!value(&n) || (in_.size() - at_) / sizeof(T) < n) return false;
        v->resize(n);
        if (n) std::memcpy(v->data(), in_.data() + at_, size_t{n} * sizeof(T));
        at_ += size_t{n} * sizeof(T);
        return true;
    }
    bool done() const { return at_ == in_.size(); }

private:
    std::string_view in_;
    size_t at_ = 0;
};

bool finite_within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

std::string check_layout(const NavMeshLayout& l) {
    if (!math::within_world(l.origin)) return "the mesh's origin lies outside the world";
    if (!finite_within(l.tile_width, 1e-3f, 1e6f)) return "the tile width is out of range";
    // Bounded before anything shifts by it: decode() computes 1 << tile_bits and check_tile() 1 <<
    // (22 - tile_bits).
    if (l.tile_bits < 0 || l.tile_bits > 14) return "the tile bits are out of range";
    if (!finite_within(l.agent_height, 0, 1e3f) || !finite_within(l.agent_radius, 0, 1e3f) ||
        !finite_within(l.agent_max_climb, 0, 1e3f))
        return "the agent's sizes are out of range";
    return {};
}

// Indexes polys without testing its size, so check_tile() calls this only after the array sizes
// have matched. Slots after a polygon's first null index are not looked at.
std::string check_polygons(const NavTile& t) {
    const size_t np = t.areas.size(), nvp = static_cast<size_t>(t.verts_per_poly);
    const size_t nverts = t.verts.size() / 3;
    for (size_t i = 0; i < np; ++i) {
        // A polygon takes 2 * nvp entries. With nvp = 6, polygon 2 starts at entry 24 and its
        // neighbours at entry 30.
        const uint16_t* p = &t.polys[i * 2 * nvp];
        size_t n = 0;
        while (n < nvp && p[n] != kNullIndex) ++n;
        if (n < 3) return "polygon " + std::to_string(i) + " has fewer than 3 vertices";
        for (size_t j = 0; j < n; ++j) {
            if (p[j] >= nverts) return "polygon " + std::to_string(i) + " names a missing vertex";
            const uint16_t nei = p[nvp + j];
            if (!(nei & kPortal) && nei >= np)
                return "polygon " + std::to_string(i) + " names a missing neighbour";
        }
    }
    return {};
}

std::string check_detail(const NavTile& t) {
    if (t.detail_meshes.empty()) {
        if (!t.detail_verts.empty() || !t.detail_tris.empty()) return "height detail without its polygons";
        return {};
    }
    const size_t np = t.areas.size(), nvp = static_cast<size_t>(t.verts_per_poly);
    if (t.detail_meshes.size() != 4 * np || t.detail_verts.size() % 3 || t.detail_tris.size() % 4)
        return "the height detail's sizes do not match";
    // Kept in 64 bits like the sums below: a base of 0xffffffff with a count of 1 would wrap to 0
    // in 32 bits and pass the range test.
    const uint64_t nv = t.detail_verts.size() / 3, nt = t.detail_tris.size() / 4;
    for (float v : t.detail_verts)
        if (!finite_within(v, -math::kWorldExtent, math::kWorldExtent))
            return "a height detail vertex lies outside the world";
    for (size_t i = 0; i < np; ++i) {
        const uint32_t* m = &t.detail_meshes[4 * i];
        uint64_t own = 0;  // the polygon's own vertices come first in its detail
        while (own < nvp && t.polys[i * 2 * nvp + own] != kNullIndex) ++own;
        if (m[1] < own || uint64_t{m[0]} + m[1] > nv || uint64_t{m[2]} + m[3] > nt)
            return "polygon " + std::to_string(i) + "'s height detail is out of range";
        // Triangle corners count from the polygon's first detail vertex, hence the comparison with
        // m[1] and not nv. The fourth byte of a triangle is not a vertex index and is left out.
        for (uint64_t k = m[2]; k < uint64_t{m[2]} + m[3]; ++k)
            for (int c = 0; c < 3; ++c)
                if (t.detail_tris[4 * k + c] >= m[1])
                    return "polygon " + std::to_string(i) + "'s height detail names a missing vertex";
    }
    return {};
}

std::string check_tile(const NavTile& t, const NavMeshLayout& l) {
    for (int a = 0; a < 3; ++a)
        if (!finite_within(t.bmin[a], -math::kWorldExtent, math::kWorldExtent) ||
            !finite_within(t.bmax[a], t.bmin[a], math::kWorldExtent))
            return "the tile's box lies outside the world";
    if (std::abs(t.x) > (1 << 14) || std::abs(t.z) > (1 << 14)) return "the tile's place is out of range";
    if (!finite_within(t.cell_size, 1e-3f, 1e3f) || !finite_within(t.cell_height, 1e-3f, 1e3f))
        return "the cell sizes are out of range";
    if (t.verts_per_poly < 3 || t.verts_per_poly > kMaxVertsPerPoly)
        return "the vertices per polygon are out of range";
    const size_t np = t.areas.size();
    // Tile and polygon numbers share 22 bits: 14 tile bits leave 8, so at most 256 polygons a
    // tile, while 4 leave 18, so at most 262144.
    if (np == 0 || np > (size_t{1} << (22 - l.tile_bits))) return "the polygon count is out of range";
    if (t.verts.size() % 3 || t.verts.size() < 9 || t.verts.size() / 3 >= kNullIndex)
        return "the vertex count is out of range";
    if (t.polys.size() != np * 2 * static_cast<size_t>(t.verts_per_poly) || t.flags.size() != np)
        return "the polygon arrays' sizes do not match";
    if (std::string e = check_polygons(t); !e.empty()) return e;
    return check_detail(t);
}

// Reads the fields in the order encode() writes them, so the two must change together. The chain
// stops at the first value that does not fit and leaves the tile partly filled; decode() then
// drops it.
bool read_tile(Reader& r, NavTile* t) {
    return r.value(&t->x) && r.value(&t->z) && r.value(&t->bmin) && r.value(&t->bmax) &&
           r.value(&t->cell_size) && r.value(&t->cell_height) && r.value(&t->verts_per_poly) &&
           r.array(&t->verts) && r.array(&t->polys) && r.array(&t->flags) && r.array(&t->areas) &&
           r.array(&t->detail_meshes) && r.array(&t->detail_verts) && r.array(&t->detail_tris);
}

}  // namespace

// The format version goes in too, so raising it changes the hash of an unchanged scene. Each
// array's count precedes its bytes, so the place where one array ends and the next begins also
// counts.
uint64_t NavMeshFile::inputs_hash(const NavGeometry& g, const NavBakeSettings& s) {
    Hash h;
    h.value(kVersion);
    h.value(g.vertices.size());
    if (!g.vertices.empty()) h.bytes(g.vertices.data(), g.vertices.size() * sizeof(math::Vec3));
    h.value(g.triangles.size());
    if (!g.triangles.empty()) h.bytes(g.triangles.data(), g.triangles.size() * sizeof(int));
    h.value(g.solids.size());
    for (const NavSolidBox& b : g.solids) {
        h.value(b.centre);
        h.value(b.rotation);
        h.value(b.half_extents);
    }
    // Every setting but the thread count, which does not change the result.
    for (float v : {s.cell_size, s.cell_height, s.agent_height, s.agent_radius, s.agent_max_climb,
                    s.agent_max_slope, s.min_region_size, s.merge_region_size, s.edge_max_length,
                    s.edge_max_error, s.detail_sample_distance, s.detail_sample_max_error})
        h.value(v);
    h.value(s.tile_cells);
    return h.h;
}

std::string NavMeshFile::encode(const NavMeshFileData& d) {
    Writer w;
    w.value(kMagic);
    w.value(kVersion);
    w.value(d.inputs);
    const NavMeshLayout& l = d.layout;
    w.value(l.origin);
    w.value(l.tile_width);
    w.value(l.tile_bits);
    w.value(l.agent_height);
    w.value(l.agent_radius);
    w.value(l.agent_max_climb);
    w.value(static_cast<uint32_t>(d.tiles.size()));
    for (const NavTile& t : d.tiles) {
        w.value(t.x);
        w.value(t.z);
        w.value(t.bmin);
        w.value(t.bmax);
        w.value(t.cell_size);
        w.value(t.cell_height);
        w.value(t.verts_per_poly);
        w.array(t.verts);
        w.array(t.polys);
        w.array(t.flags);
        w.array(t.areas);
        w.array(t.detail_meshes);
        w.array(t.detail_verts);
        w.array(t.detail_tris);
    }
    Hash sum;
    // Taken before the sum itself is appended, so decode() has to leave the last 8 bytes out of
    // its own.
    sum.bytes(w.bytes().data(), w.bytes().size());
    w.value(sum.h);
    return std::move(w.bytes());
}

// *out is written only after every check has passed; on failure the caller's data stays as it was.
Status NavMeshFile::decode(std::string_view bytes, const std::string& label, NavMeshFileData* out) {
    auto fail = [&](const std::string& why) { return Status::fail(label + ": " + why); };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a navigation mesh file");
    // At least 8 + 4 + 8 = 20 bytes, which keeps the subtraction and the substr() calls below
    // within the file.
    if (bytes.size() < sizeof kMagic + sizeof(uint32_t) + sizeof(uint64_t)) return fail("cut short");
    uint32_t version = 0;
    // Tested before the checksum, so a file of another version is reported as that and not as
    // damaged.
    std::memcpy(&version, bytes.data() + sizeof kMagic, sizeof version);
    if (version != kVersion)
        return fail("made for another version of the navigation mesh (" + std::to_string(version) + ", not " +
                    std::to_string(kVersion) + ")");
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    Hash sum;
    sum.bytes(body.data(), body.size());
    uint64_t kept = 0;
    std::memcpy(&kept, bytes.data() + body.size(), sizeof kept);
    if (kept != sum.h) return fail("damaged (its checksum does not match)");

    Reader r(body.substr(sizeof kMagic + sizeof version));
    NavMeshFileData d;
    NavMeshLayout& l = d.layout;
    uint32_t count = 0;
    if (!r.value(&d.inputs) || !r.value(&l.origin) || !r.value(&l.tile_width) || !r.value(&l.tile_bits) ||
        !r.value(&l.agent_height) || !r.value(&l.agent_radius) || !r.value(&l.agent_max_climb) ||
        !r.value(&count))
        return fail("cut short");
    if (std::string e = check_layout(l); !e.empty()) return fail(e);
    // With tile_bits = 3, up to 8 tiles pass. As tile_bits is at most 14, this also limits the
    // resize() below to 16384 tiles.
    if (count > (uint32_t{1} << l.tile_bits)) return fail("more tiles than the mesh has room for");
    d.tiles.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!read_tile(r, &d.tiles[i])) return fail("tile " + std::to_string(i) + " is cut short");
        if (std::string e = check_tile(d.tiles[i], l); !e.empty())
            return fail("tile " + std::to_string(i) + ": " + e);
    }
    if (!r.done()) return fail("bytes left over after the last tile");
    *out = std::move(d);
    return Status::ok();
}

}  // namespace engine

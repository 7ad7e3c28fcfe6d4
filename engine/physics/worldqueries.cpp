/*
 * Answers ray and sphere queries by taking candidates from the query grid and testing each
 * collider's own shape exactly. Public calls check their arguments, run ensure_built so that
 * compounds match their records, and then walk the grid. For rays, RayQuery::visit filters each
 * collider, tests it through ray_collider and keeps either the nearest hit or all of them. A grid
 * entry may stand for one collider or for a whole body, and for_each_collider hides that
 * difference. Results are ordered by distance, id or serial, so they do not depend on the order in
 * which the grid is walked.
 */
#include "engine/physics/worldqueries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/geometry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace {

// An axis out of range is clamped, so 5 gives the z axis.
Vec3 axis_vec(int axis) {
    Vec3 v(0.0f);
    v[std::clamp(axis, 0, 2)] = 1.0f;
    return v;
}

// The child transform is relative to the body, so this follows the body as it moves without a
// rebuild.
btTransform pose_of_child(const BodyRec& b, int index) {
    return b.body->getWorldTransform() * b.compound->getChildTransform(index);
}

// The ray is moved into the mesh's space instead of moving the triangles. The mesh's scale is
// already in its vertices and the pose only turns and shifts, so lengths are kept and a fraction
// of the local ray is the same fraction of the world ray. A hit at fraction 0.25 with max_t 40
// gives t = 10.
bool ray_triangles(const ColliderRec& r, const btTransform& pose, Vec3 o, Vec3 d, float max_t,
                   geom::RayResult* out) {
    btTransform inv = pose.inverse();
    btVector3 from = inv * to_bt(o);
    btVector3 to = inv * to_bt(o + d * max_t);
    // Only a mesh that is neither convex nor part of a body has this shape; the cast tells the two
    // cases apart.
    if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(r.bt_shape.get())) {
        struct Cb : btTriangleRaycastCallback {
            Cb(const btVector3& f, const btVector3& t) : btTriangleRaycastCallback(f, t) {}
            btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
                if (fraction < best) {
                    best = fraction;
                    normal = n;
                }
                // Bullet takes the returned fraction as the new end of the ray, so triangles
                // farther away are no longer reported.
                return fraction;
            }
            // Hits lie in 0..1, so 2 stands for no hit.
            btScalar best = 2;
            btVector3 normal;
        } cb(from, to);
        bvh->performRaycast(&cb, from, to);
        if (cb.best > 1) return false;
        out->t = cb.best * max_t;
        out->normal = glm::normalize(to_vec(pose.getBasis() * cb.normal));
        return true;
    }
    // Convex hull of a body's mesh: test its triangles one by one.
    Vec3 lo = to_vec(from), ld = to_vec(to - from);
    float best = 2;
    Vec3 best_n(0.0f);
    // Three floats for each vertex, with the mesh scale applied by build_shape. These are the
    // mesh's own triangles, not the hull's faces, so a ray can enter a hollow that the hull closes
    // for collisions.
    const auto& v = r.mesh_vertices;
    for (size_t i = 0; i + 2 < r.mesh_indices.size(); i += 3) {
        auto at = [&](int k) { return Vec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]); };
        Vec3 a = at(r.mesh_indices[i]), b = at(r.mesh_indices[i + 1]), c = at(r.mesh_indices[i + 2]);
        Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(ld, e2);
        float det = glm::dot(e1, pv);
        // The ray runs along the triangle's plane or the triangle has no area; dividing by this
        // would give a meaningless u, w and t.
        if (std::abs(det) < 1e-12f) continue;
        float inv_det = 1.0f / det;
        Vec3 tv = lo - a;
        float u = glm::dot(tv, pv) * inv_det;
        // u and w are the weights of b and c at the hit point. The point is inside the triangle
        // when neither is negative and their sum is at most 1.
        if (u < 0 || u > 1) continue;
        Vec3 qv = glm::cross(tv, e1);
        float w = glm::dot(ld, qv) * inv_det;
        if (w < 0 || u + w > 1) continue;
        // ld spans the whole ray and is not normalised, so t is a fraction of its length, as in
        // the Bullet branch.
        float t = glm::dot(e2, qv) * inv_det;
        if (t >= 0 && t < best) {
            best = t;
            best_n = glm::normalize(glm::cross(e1, e2));
            // Triangles are hit from both sides, and the normal is turned to face the ray's origin
            // whichever way the triangle is wound.
            if (glm::dot(best_n, ld) > 0) best_n = -best_n;
        }
    }
    if (best > 1) return false;
    out->t = best * max_t;
    out->normal = glm::normalize(to_vec(pose.getBasis() * to_bt(best_n)));
    return true;
}

// Tests the sizes in r.shape, not the Bullet shape, so the minimum sizes and margins set in
// build_shape do not affect boxes, spheres and capsules here. d must be of unit length for out->t
// to be a distance.
bool ray_collider(const ColliderRec& r, const btTransform& pose, Vec3 o, Vec3 d, float max_t,
                  geom::RayResult* out) {
    const ColliderShape& s = r.shape;
    Vec3 c = to_vec(pose.getOrigin());
    math::Quat q = to_quat(pose.getRotation());
    switch (s.kind) {
        case ShapeKind::Box:
            return geom::ray_box(o, d, max_t, c, q, s.half_extents, out);
        case ShapeKind::Sphere:
            return geom::ray_sphere(o, d, max_t, c, s.radius, out);
        case ShapeKind::Capsule: {
            // The offset from the centre to one end of the core segment. With axis 1, half_segment
            // 0.5 and no rotation, the ends are 0.5 above and below c.
            Vec3 axis = q * axis_vec(s.axis) * s.half_segment;
            return geom::ray_capsule(o, d, max_t, c - axis, c + axis, s.radius, out);
        }
        case ShapeKind::Mesh:
            // A mesh without usable triangles has no indices and an empty Bullet shape, and is
            // never hit.
            return !r.mesh_indices.empty() && ray_triangles(r, pose, o, d, max_t, out);
    }
    return false;
}

bool sphere_touches_collider(const ColliderRec& r, const btTransform& pose, Vec3 centre, float radius) {
    const ColliderShape& s = r.shape;
    Vec3 c = to_vec(pose.getOrigin());
    math::Quat q = to_quat(pose.getRotation());
    switch (s.kind) {
        case ShapeKind::Box:
            return geom::sphere_overlaps_box(centre, radius, c, q, s.half_extents);
        case ShapeKind::Sphere:
            return geom::sphere_overlaps_sphere(centre, radius, c, s.radius);
        case ShapeKind::Capsule: {
            Vec3 axis = q * axis_vec(s.axis) * s.half_segment;
            return geom::sphere_overlaps_capsule(centre, radius, c - axis, c + axis, s.radius);
        }
        case ShapeKind::Mesh: {
            // The pose keeps lengths, so the radius holds in mesh space as it is.
            Vec3 local = to_vec(pose.inverse() * to_bt(centre));
            const auto& v = r.mesh_vertices;
            auto at = [&](int k) { return Vec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]); };
            if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(r.bt_shape.get())) {
                struct Cb : btTriangleCallback {
                    Vec3 c;
                    float r;
                    bool found = false;
                    void processTriangle(btVector3* t, int, int) override {
                        // processAllTriangles cannot be stopped from the callback, so once a
                        // triangle is found the remaining ones are passed over cheaply.
                        if (!found)
                            found = geom::sphere_overlaps_triangle(c, r, to_vec(t[0]), to_vec(t[1]),
                                                                   to_vec(t[2]));
                    }
                } cb;
                cb.c = local;
                cb.r = radius;
                bvh->processAllTriangles(&cb, to_bt(local - Vec3(radius)), to_bt(local + Vec3(radius)));
                return cb.found;
            }
            for (size_t i = 0; i + 2 < r.mesh_indices.size(); i += 3)
                if (geom::sphere_overlaps_triangle(local, radius, at(r.mesh_indices[i]),
                                                   at(r.mesh_indices[i + 1]), at(r.mesh_indices[i + 2])))
                    return true;
            return false;
        }
    }
    return false;
}

// Calls fn(rec, pose) for every collider of a broadphase object.
template <class Fn>
void for_each_collider(const btCollisionObject* obj, Fn&& fn) {
    if (obj->getUserIndex() == kTagCollider) {
        fn(*static_cast<const ColliderRec*>(obj->getUserPointer()), obj->getWorldTransform());
    } else if (obj->getUserIndex() == kTagBody) {
        const auto* b = static_cast<const BodyRec*>(obj->getUserPointer());
        // The index in solids is also the child's index in the compound. That holds only after a
        // rebuild, which is why the queries call ensure_built first.
        for (size_t i = 0; i < b->solids.size(); ++i)
            fn(*b->solids[i], pose_of_child(*b, static_cast<int>(i)));
    }
}

// For a collider that belongs to a body, the hit's transform is the body's and not the collider's.
// rr.t serves as the distance because the callers pass a unit direction.
RaycastHit make_hit(const ColliderRec& r, Vec3 o, Vec3 d, const geom::RayResult& rr) {
    RaycastHit h;
    h.collider = r.collider;
    h.rigidbody = r.body ? r.body->rb : nullptr;
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &r.collider->transform();
    h.point = o + d * rr.t;
    h.normal = rr.normal;
    h.distance = rr.t;
    return h;
}

}  // namespace

namespace detail {

// Tests the colliders of one grid entry; returns the nearest hit distance so far.
float RayQuery::visit(const GridEntry& e) {
    for_each_collider(
        static_cast<const btCollisionObject*>(e.object), [&](const ColliderRec& r, const btTransform& pose) {
            // With exclude set, triggers are skipped whatever the triggers flag says.
            if (r.trigger && (!triggers || exclude)) return;
            if (!mask.contains(r.collider->game_object().layer())) return;
            if (mover && (&r == mover || r.collider->transform().is_child_of(mover->collider->transform())))
                return;
            if (exclude && r.collider->transform().is_child_of(*exclude)) return;
            geom::RayResult rr;
            // A mesh's hit distance is worked out from the ray's length: raycast_all's order needs
            // the distance its full-length rays give.
            float limit = (all || !hit || exclude) ? max_t : best.distance;
            // In a plain nearest query the limit shrinks with each better hit, so a shape behind
            // the best one fails here.
            if (!ray_collider(r, pose, o, d, limit, &rr)) return;
            // Collecting leaves hit and best untouched, so hit stays false even when the list has
            // entries.
            if (all) {
                all->push_back(make_hit(r, o, d, rr));
            } else if (!hit || rr.t < best.distance ||
                       (exclude && rr.t == best.distance && r.collider->id() < best.collider->id())) {
                // With exclude set, equal distances go to the lower id: of colliders 12 and 7,
                // both at 5.0, 7 wins in whatever order they are visited.
                best = make_hit(r, o, d, rr);
                hit = true;
            }
        });
    // Without a nearest hit to report, the value lies beyond the ray's end (21 for a max_t of 10),
    // so it cannot be taken for a hit on the ray.
    return (hit && !all) ? best.distance : max_t * 2 + 1;
}

void RayQuery::run(QueryGrid& grid) {
    grid.ray(o, d, max_t, [this](const GridEntry& e) { return visit(e); });
}

}  // namespace detail

namespace {

// Runs a ray query; `all` collects every hit instead of the nearest. False for a zero direction or
// length.
bool run_ray(PhysicsWorld::Impl& im, Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
             bool triggers, RaycastHit* nearest, std::vector<RaycastHit>* all) {
    Vec3 d = math::normalized(direction);
    // Written as a negated comparison so that a NaN length is refused too.
    if (d == Vec3(0.0f) || !(max_distance > 0)) return false;
    // A body whose colliders changed may still list old ones in solids until it is rebuilt, so
    // this has to come before the walk.
    im.ensure_built();
    // The cap turns an infinite length into a finite one; the mesh test multiplies by the length
    // and needs that.
    RayQuery q(origin, d, std::min(max_distance, 1e5f));
    q.mask = mask;
    q.triggers = triggers;
    q.all = all;
    q.run(im.grid);
    // On a miss the caller's hit is left as it was.
    if (q.hit && nearest) *nearest = q.best;
    return q.hit;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, LayerMask mask) {
    return run_ray(*impl_, origin, direction, max_distance, mask, queries_hit_triggers_, hit, nullptr);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  LayerMask mask) {
    std::vector<RaycastHit> out;
    run_ray(*impl_, origin, direction, max_distance, mask, queries_hit_triggers_, nullptr, &out);
    // Ordering equal distances by collider id makes the list the same whatever order the grid gave
    // the hits in.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->id() < b.collider->id();
    });
    return out;
}

// Unlike raycast, this ignores the world's setting for triggers and never reports one. Tests run
// at the full ray length so that ties come out as in raycast_all.
bool PhysicsWorld::raycast_solid(Vec3 origin, Vec3 direction, float max_distance, const Transform& exclude,
                                 RaycastHit* hit, LayerMask mask) {
    Vec3 d = math::normalized(direction);
    if (d == Vec3(0.0f) || !(max_distance > 0)) return false;
    impl_->ensure_built();
    RayQuery q(origin, d, std::min(max_distance, 1e5f));
    q.mask = mask;
    q.triggers = false;
    q.exclude = &exclude;
    q.run(impl_->grid);
    if (q.hit && hit) *hit = q.best;
    return q.hit;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 centre, float radius, LayerMask mask) {
    std::vector<Collider*> out;
    // Refuses negative and NaN radii; zero is allowed and tests a point.
    if (!(radius >= 0)) return out;
    impl_->ensure_built();
    bool triggers = queries_hit_triggers_;
    std::vector<const ColliderRec*> found;
    Vec3 ext(radius);
    // The cube around the sphere only picks candidates. One near a corner of the cube can still
    // miss the sphere, so each collider gets the exact test.
    impl_->grid.box(centre - ext, centre + ext, [&](const GridEntry& e) {
        for_each_collider(static_cast<const btCollisionObject*>(e.object),
                          [&](const ColliderRec& rec, const btTransform& pose) {
                              if (rec.trigger && !triggers) return;
                              if (!mask.contains(rec.collider->game_object().layer())) return;
                              if (sphere_touches_collider(rec, pose, centre, radius)) found.push_back(&rec);
                          });
    });
    // Serials rise as colliders are added, so the result comes in that order and not in the
    // grid's.
    std::sort(found.begin(), found.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
    for (const ColliderRec* r : found) out.push_back(r->collider);
    return out;
}

}  // namespace engine

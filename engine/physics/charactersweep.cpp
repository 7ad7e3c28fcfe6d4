#include "engine/physics/charactersweep.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/geometry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"
#include "engine/physics/worldqueries.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace {

bool in_own_hierarchy(const ColliderRec& self, const btCollisionObject* obj) {
    const Transform& mine = self.collider->transform();
    if (obj->getUserIndex() == kTagCollider)
        return static_cast<const ColliderRec*>(obj->getUserPointer())
            ->collider->transform()
            .is_child_of(mine);
    if (obj->getUserIndex() == kTagBody)
        return static_cast<const BodyRec*>(obj->getUserPointer())->rb->transform().is_child_of(mine);
    return false;
}

bool mover_meets(const ColliderRec& self, const btBroadphaseProxy* proxy) {
    if (!(proxy->m_collisionFilterGroup & kSolidGroups)) return false;
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return obj != self.object.get() && !in_own_hierarchy(self, obj);
}

// The mover's capsule swept straight up, down or sideways against a box that stands upright (turned
// about y only) is a flat problem with an exact answer; this is nearly every sweep in a level of
// floors, walls and crates. Returns false when the case is not one of those (Bullet's general sweep
// decides then); true with t < 0 for a miss.
bool sweep_upright_box(const ColliderRec& self, const btCollisionObject& obj, Vec3 from, Vec3 dir, float len,
                       float* t, Vec3* normal, Vec3* point) {
    if (obj.getUserIndex() != kTagCollider) return false;
    const auto& rec = *static_cast<const ColliderRec*>(obj.getUserPointer());
    if (rec.shape.kind != ShapeKind::Box) return false;
    const btTransform& tf = obj.getWorldTransform();
    const btMatrix3x3& m = tf.getBasis();
    if (std::abs(m[1][1]) < 0.99999f) return false;  // tilted
    float r = self.shape.radius, hh = self.shape.half_segment;
    Vec3 c = to_vec(tf.getOrigin());
    Vec3 half = rec.shape.half_extents;
    // The box's x and z axes in the world's ground plane.
    math::Vec2 ax(m[0][0], m[2][0]), az(m[0][2], m[2][2]);
    auto local = [&](Vec3 v) { return math::Vec2(v.x * ax.x + v.z * ax.y, v.x * az.x + v.z * az.y); };
    auto world_dir = [&](math::Vec2 v) {
        return glm::normalize(Vec3(ax.x * v.x + az.x * v.y, 0, ax.y * v.x + az.y * v.y));
    };
    if (dir.x == 0 && dir.z == 0 && std::abs(dir.y) == 1) {
        // Vertical: the lowest (highest) point of the capsule meets the top (bottom) face, provided
        // the cap's centre is over the face; otherwise an edge may come first.
        bool down = dir.y < 0;
        Vec3 cap = from + Vec3(0, down ? -hh : hh, 0);
        math::Vec2 lp = local(cap - c);
        if (std::abs(lp.x) > half.x || std::abs(lp.y) > half.z) return false;
        float face = down ? c.y + half.y : c.y - half.y;
        float gap = down ? (cap.y - r) - face : face - (cap.y + r);
        if (gap < 0) return false;  // already overlapping: the general sweep decides
        if (gap > len) {
            *t = -1;
            return true;
        }
        *t = gap;
        *normal = Vec3(0, down ? 1.0f : -1.0f, 0);
        *point = Vec3(cap.x, face, cap.z);
        return true;
    }
    if (dir.y != 0) return false;
    // Sideways: when the box spans part of the capsule's straight section, the capsule meets it as
    // a circle meets a rectangle.
    float lo = from.y - hh, hi = from.y + hh;
    if (c.y + half.y <= lo + 1e-4f || c.y - half.y >= hi - 1e-4f) return false;
    math::Vec2 lp = local(from - c);
    math::Vec2 ld = glm::normalize(local(dir));
    float tt;
    math::Vec2 n2;
    switch (geom::circle_sweep_rect(lp, ld, len, math::Vec2(half.x, half.z), r, &tt, &n2)) {
        case geom::SweepResult::Inside:
            return false;
        case geom::SweepResult::Miss:
            *t = -1;
            return true;
        case geom::SweepResult::Hit:
            break;
    }
    *t = tt;
    *normal = world_dir(n2);
    Vec3 centre = from + dir * tt;
    *point = centre - *normal * r;
    return true;
}

}  // namespace

SweepHit PhysicsWorld::Impl::sweep(const ColliderRec& self, const btConvexShape& shape, Vec3 from, Vec3 dir,
                                   float distance) {
    struct Cb : btCollisionWorld::ConvexResultCallback {
        const PhysicsWorld::Impl* impl;
        const ColliderRec* self;
        btVector3 dir;
        SweepHit hit;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return mover_meets(*self, proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world_normal) override {
            btVector3 n = world_normal
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Touches that do not oppose the motion (sliding along, moving away) do not stop it.
            if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            hit.hit = true;
            hit.normal = to_vec(n.normalized());
            hit.point = to_vec(r.m_hitPointLocal);
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = impl->rec_of(r.m_hitCollisionObject, child);
            hit.collider = rec ? rec->collider : nullptr;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = this;
    cb.self = &self;
    cb.dir = to_bt(dir);
    if (distance <= 0) return cb.hit;
    btTransform a(btQuaternion::getIdentity(), to_bt(from));
    btTransform b(btQuaternion::getIdentity(), to_bt(from + dir * distance));
    // Candidates from the query grid (the swept box), each swept against on its own.
    btVector3 mn0, mx0, mn1, mx1;
    shape.getAabb(a, mn0, mx0);
    shape.getAabb(b, mn1, mx1);
    mn0.setMin(mn1);
    mx0.setMax(mx1);
    // No padding: a floor the skin's gap below a sideways sweep is no candidate at all.
    grid.box(to_vec(mn0), to_vec(mx0), [&](const GridEntry& e) {
        auto* obj = const_cast<btCollisionObject*>(static_cast<const btCollisionObject*>(e.object));
        if (!obj->getBroadphaseHandle() || !mover_meets(self, obj->getBroadphaseHandle())) return;
        float t;
        Vec3 n, point;
        if (sweep_upright_box(self, *obj, from, dir, distance, &t, &n, &point)) {
            if (t < 0) return;  // misses
            float fraction = t / distance;
            if (fraction < cb.m_closestHitFraction) {
                cb.m_closestHitFraction = fraction;
                cb.hit.hit = true;
                cb.hit.normal = n;
                cb.hit.point = point;
                cb.hit.collider = static_cast<ColliderRec*>(obj->getUserPointer())->collider;
            }
            return;
        }
        btCollisionWorld::objectQuerySingle(&shape, a, b, obj, obj->getCollisionShape(),
                                            obj->getWorldTransform(), cb, 0);
    });
    if (cb.hit.hit) cb.hit.distance = cb.m_closestHitFraction * distance;
    return cb.hit;
}

Vec3 PhysicsWorld::Impl::penetration(const ColliderRec& self, const btConvexShape& shape, Vec3 at) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(at)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const ColliderRec* self;
        const btCollisionObject* probe;
        btScalar deepest = 0;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override { return mover_meets(*self, proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            btScalar d = cp.getDistance();
            if (d < deepest) {
                deepest = d;
                normal = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            }
            return 0;
        }
    } cb;
    cb.self = &self;
    cb.probe = &probe;
    // Only colliders whose box overlaps the capsule's can overlap it: standing on a floor with the
    // skin's gap below costs nothing here.
    btVector3 mn, mx;
    shape.getAabb(probe.getWorldTransform(), mn, mx);
    grid.box(to_vec(mn), to_vec(mx), [&](const GridEntry& e) {
        auto* obj = const_cast<btCollisionObject*>(static_cast<const btCollisionObject*>(e.object));
        if (!obj->getBroadphaseHandle() || !mover_meets(self, obj->getBroadphaseHandle())) return;
        world.contactPairTest(&probe, obj, cb);
    });
    if (cb.deepest > -1e-4f) return Vec3(0.0f);
    return to_vec(cb.normal) * static_cast<float>(-cb.deepest);
}

bool PhysicsWorld::Impl::known_clear(const ColliderRec& self, Vec3 at) const {
    return self.clear && self.clear_at == at && self.clear_hierarchy == GameObject::hierarchy_version();
}

void PhysicsWorld::Impl::note_clear(ColliderRec& self, const btConvexShape& shape, Vec3 at) {
    btVector3 mn, mx;
    shape.getAabb(btTransform(btQuaternion::getIdentity(), to_bt(at)), mn, mx);
    if (!self.clear) clear_movers.push_back(&self);
    self.clear = true;
    self.clear_at = at;
    self.clear_lo = to_vec(mn);
    self.clear_hi = to_vec(mx);
    self.clear_hierarchy = GameObject::hierarchy_version();
}

void PhysicsWorld::Impl::forget_clear(ColliderRec& self) {
    if (!self.clear) return;
    self.clear = false;
    clear_movers.erase(std::remove(clear_movers.begin(), clear_movers.end(), &self), clear_movers.end());
}

void PhysicsWorld::Impl::disturb_clear(const GridEntry& placed, Vec3 lo, Vec3 hi) {
    std::erase_if(clear_movers, [&](ColliderRec* r) {
        if (&r->grid == &placed) return false;
        bool overlaps = lo.x <= r->clear_hi.x && hi.x >= r->clear_lo.x && lo.y <= r->clear_hi.y &&
                        hi.y >= r->clear_lo.y && lo.z <= r->clear_hi.z && hi.z >= r->clear_lo.z;
        if (overlaps) r->clear = false;
        return overlaps;
    });
}

void PhysicsWorld::Impl::place_controller(ColliderRec& r, Vec3 centre) {
    auto* body = btRigidBody::upcast(r.object.get());
    if (!body) return;
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
    world.updateSingleAabb(body);
    grid_put(r.grid, *body);
}

bool PhysicsWorld::Impl::solid_ray(const ColliderRec& self, Vec3 origin, Vec3 dir, float length,
                                   Vec3* normal) {
    RayQuery q(origin, dir, length);
    q.mask = LayerMask::everything();
    q.triggers = false;
    q.mover = &self;
    q.run(grid);
    if (q.hit && normal) *normal = q.best.normal;
    return q.hit;
}

}  // namespace engine

#pragma once
// What the renderer's steps measure of a mesh in a view: the primitive it shows, how far its box
// lies from a point and how big it is on the screen.

#include "engine/render/drawlist.h"

namespace engine {

struct Primitive;

// The primitive a draw shows, on its own or as a model's part.
const Primitive* primitive_of(const DrawMesh& d);
// The primitive a draw shows, when it is one whose roundness has segments (a sphere, capsule,
// cylinder or cone).
const Primitive* round_primitive(const DrawMesh& d);
// Whether a draw is a primitive whose faces are all flat (a box or a plane).
bool flat_faced(const DrawMesh& d);
// How far the nearest and the farthest point of a box lie from a point (units; 0 inside it).
float nearest_distance(const Bounds& b, math::Vec3 p);
float farthest_distance(const Bounds& b, math::Vec3 p);
// How big a mesh is on the screen: its box's half diagonal in pixels.
float screen_radius(const DrawMesh& d, float pixels_per_unit_at_one, float distance);
// The segments a round primitive is drawn with when its box's half diagonal spans `radius_px`
// pixels on the screen (see MeshDetail): its own, or fewer.
int detail_segments(const Primitive& p, float radius_px);

}  // namespace engine

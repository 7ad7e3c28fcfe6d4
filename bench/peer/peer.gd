# The peer workload in this engine: the scene of our BM_PeerWorkload, read from the JSON that
# the benchmark writes (NS_PEER_SCENE), stepped by the engine's own loop at a fixed 60 Hz
# (--fixed-fps 60: one physics step a frame, no waiting for the clock). Each physics frame: the
# capsule walks the loop, the agent asks for a full new path and follows it, one ray and one
# sphere query. At the end it prints the same results as ours and the play time per second.
extends Spatial

const STATIC_LAYER = 1
const MOVING_LAYER = 2
const TRIGGER_LAYER = 4

var scene = {}
var hz = 60
var frames_wanted = 0
var loop_radius = 30.0
var walk_speed = 4.0

var walker
var nav
var bodies = []
var trigger_enters = 0
var sphere_query
var sphere_shape  # kept: the query holds only the shape's id

var agent_pos = Vector3()
var agent_vel = Vector3()
var agent_speed = 3.5
var agent_accel = 8.0

var physics_frames = 0
var idle_frames = 0
var play_time = 0.0
var path_length = 0.0
var paths = 0
var ray_hits = 0
var sphere_found = 0
var t_setup = 0
var t_first = 0
var material


func vec(a):
	return Vector3(a[0], a[1], a[2])


func basis_of(q):
	return Basis(Quat(q[0], q[1], q[2], q[3]))


func read_scene():
	var path = OS.get_environment("NS_PEER_SCENE")
	var f = File.new()
	if path == "" or f.open(path, File.READ) != OK:
		printerr("peer: set NS_PEER_SCENE to the scene file BM_PeerWorkload writes (", path, ")")
		return false
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK:
		printerr("peer: ", path, " line ", parsed.error_line, ": ", parsed.error_string)
		return false
	scene = parsed.result
	return true


func box_shape(b):
	var s = BoxShape.new()
	s.extents = vec(b["size"]) * 0.5
	var cs = CollisionShape.new()
	cs.shape = s
	return cs


func add_static_box(b):
	var body = StaticBody.new()
	body.transform = Transform(basis_of(b["rotation_xyzw"]), vec(b["position"]))
	body.collision_layer = STATIC_LAYER
	body.collision_mask = 0
	body.physics_material_override = material
	body.add_child(box_shape(b))
	add_child(body)


func add_trigger(b):
	var area = Area.new()
	area.transform = Transform(basis_of(b["rotation_xyzw"]), vec(b["position"]))
	area.collision_layer = TRIGGER_LAYER
	area.collision_mask = MOVING_LAYER
	area.add_child(box_shape(b))
	area.connect("body_entered", self, "_on_trigger_entered")
	add_child(area)


# Our drag is the share of the velocity lost per second; this engine's damping is the physics
# library's coefficient, so it gets the same per-step loss.
func damping_for(drag, dt):
	if drag <= 0.0:
		return 0.0
	var keep = 1.0 - drag * dt
	if keep <= 0.0:
		return 1.0
	return 1.0 - pow(keep, 1.0 / dt)


func add_body(b):
	var body = RigidBody.new()
	body.translation = vec(b["position"])
	body.mass = b["mass"]
	body.linear_damp = damping_for(b["drag"], 1.0 / hz)
	body.angular_damp = damping_for(b["angular_drag"], 1.0 / hz)
	body.collision_layer = MOVING_LAYER
	body.collision_mask = STATIC_LAYER | MOVING_LAYER
	body.physics_material_override = material
	var cs
	if b["shape"] == "box":
		cs = box_shape(b)
	else:
		var s = SphereShape.new()
		s.radius = b["radius"]
		cs = CollisionShape.new()
		cs.shape = s
	body.add_child(cs)
	add_child(body)
	bodies.append(body)


func add_walker(w):
	walker = KinematicBody.new()
	walker.translation = vec(w["position"])
	walker.collision_layer = MOVING_LAYER
	walker.collision_mask = STATIC_LAYER | MOVING_LAYER
	var s = CapsuleShape.new()
	s.radius = w["radius"]
	# The capsule's height here is its middle part only, and it lies along z unless turned.
	s.height = w["height"] - 2.0 * w["radius"]
	var cs = CollisionShape.new()
	cs.shape = s
	cs.translation = vec(w["center"])
	cs.rotation_degrees = Vector3(90, 0, 0)
	walker.add_child(cs)
	add_child(walker)


# Our baked polygons (the same bake settings, one tile), wound the way this engine's mesh wants.
func add_nav(n):
	var mesh = NavigationMesh.new()
	var verts = PoolVector3Array()
	for v in n["vertices"]:
		verts.append(vec(v))
	mesh.set_vertices(verts)
	for p in n["polygons"]:
		var idx = PoolIntArray()
		for i in range(p.size()):
			idx.append(int(p[i]))
		mesh.add_polygon(idx)
	mesh.set("cell/size", n["cell_size"])
	mesh.set("cell/height", n["cell_height"])
	mesh.set("agent/radius", n["agent_radius"])
	mesh.set("agent/height", n["agent_height"])
	mesh.set("agent/max_climb", n["agent_max_climb"])
	mesh.set("agent/max_slope", n["agent_max_slope"])
	nav = Navigation.new()
	var inst = NavigationMeshInstance.new()
	inst.navmesh = mesh
	nav.add_child(inst)
	add_child(nav)


func _ready():
	t_setup = OS.get_ticks_usec()
	if not read_scene():
		get_tree().quit(2)
		return
	hz = int(scene["hz"])
	frames_wanted = int(scene["seconds"]) * hz
	# A shorter run for trying the project out (the comparison uses the scene's own length).
	if OS.get_environment("NS_PEER_SECONDS") != "":
		frames_wanted = int(OS.get_environment("NS_PEER_SECONDS")) * hz
	loop_radius = scene["loop_radius"]
	walk_speed = scene["walk_speed"]
	if Engine.iterations_per_second != hz:
		printerr("peer: the project steps physics at ", Engine.iterations_per_second, " Hz, not ", hz)
		get_tree().quit(2)
		return
	material = PhysicsMaterial.new()
	material.friction = 0.5  # the physics library's default, which ours keeps
	material.bounce = 0.0
	add_static_box(scene["floor"])
	for b in scene["boxes"]:
		add_static_box(b)
	for t in scene["triggers"]:
		add_trigger(t)
	for b in scene["bodies"]:
		add_body(b)
	add_walker(scene["walker"])
	add_nav(scene["nav"])
	for q in scene["reference_paths"]:
		var p = nav.get_simple_path(vec(q["from"]), vec(q["to"]), true)
		print("peer_path to=%s ours=%.3f peer=%.3f" % [str(vec(q["to"])), q["length"], path_len(p)])
	agent_pos = vec(scene["agent"]["position"])
	agent_speed = scene["agent"]["speed"]
	agent_accel = scene["agent"]["acceleration"]
	sphere_query = PhysicsShapeQueryParameters.new()
	sphere_shape = SphereShape.new()
	sphere_shape.radius = 3.0
	sphere_query.set_shape(sphere_shape)
	sphere_query.collision_mask = STATIC_LAYER | MOVING_LAYER | TRIGGER_LAYER
	sphere_query.collide_with_areas = true
	sphere_query.collide_with_bodies = true


func _on_trigger_entered(_body):
	trigger_enters += 1


func path_len(path):
	var plen = 0.0
	for i in range(1, path.size()):
		plen += path[i - 1].distance_to(path[i])
	return plen


# As our agent steers: towards the path's next corner at its speed, braking into the last one,
# its velocity turning at most `acceleration` a second, and kept on the mesh.
func steer_agent(path, remaining, dt):
	var desired = Vector3()
	if path.size() > 1 and remaining > 1e-3:
		var to = path[1] - agent_pos
		to.y = 0
		var spd = agent_speed
		if path.size() == 2:
			spd = min(spd, sqrt(2.0 * agent_accel * remaining))
		if to.length() > 0:
			desired = to.normalized() * spd
	var dv = desired - agent_vel
	var max_dv = agent_accel * dt
	if dv.length() > max_dv:
		dv = dv.normalized() * max_dv
	agent_vel += dv
	var step = agent_vel * dt
	if path.size() > 1 and step.length() > remaining and step.length() > 0:
		step *= remaining / step.length()
	if step.length() > 0:
		agent_pos = nav.get_closest_point(agent_pos + step)


func _process(_delta):
	idle_frames += 1


func _physics_process(delta):
	if frames_wanted == 0:
		return
	if physics_frames == 0:
		t_first = OS.get_ticks_usec()
	var frame = physics_frames
	var t = float(frame) / hz
	var a = walk_speed * t / loop_radius
	# Our walk is a move of (tangent, down) * speed * dt; this engine's mover takes a velocity.
	walker.move_and_slide(Vector3(-sin(a), -0.5, cos(a)) * walk_speed, Vector3.UP, true, 4, deg2rad(45))

	var leg = (frame / (10 * hz)) % 4
	var target = Vector3(50.0 if leg == 0 or leg == 3 else -50.0, 0, 50.0 if leg < 2 else -50.0)
	var path = nav.get_simple_path(agent_pos, target, true)
	if path.size() > 0:
		var plen = path_len(path)
		path_length += plen
		paths += 1
		steer_agent(path, plen, delta)

	var space = get_world().direct_space_state
	var ra = 0.37 * frame
	var from = Vector3(0, 1, 0)
	var hit = space.intersect_ray(
		from, from + Vector3(cos(ra), 0, sin(ra)) * 60.0, [], STATIC_LAYER | MOVING_LAYER | TRIGGER_LAYER, true, true
	)
	if not hit.empty():
		ray_hits += 1
	sphere_query.transform = Transform(Basis(), walker.translation)
	sphere_found += space.intersect_shape(sphere_query, 64).size()

	play_time += delta
	physics_frames += 1
	if physics_frames == frames_wanted:
		report()
		frames_wanted = 0
		get_tree().quit(0)


func report():
	var t_end = OS.get_ticks_usec()
	var sum = 0.0
	var sq = 0.0
	for b in bodies:
		var y = b.translation.y
		sum += y
		sq += y * y
	var mean = sum / bodies.size()
	var spread = sqrt(max(0.0, sq / bodies.size() - mean * mean))
	var loop_s = (t_end - t_first) / 1e6
	var all_s = (t_end - t_setup) / 1e6
	print("peer_result play_s_per_s=%.1f play_s_per_s_with_setup=%.1f wall_s=%.3f" % [play_time / loop_s, play_time / all_s, all_s])
	print("peer_result physics_frames=%d idle_frames=%d play_time_s=%.3f physics_hz=%d" % [physics_frames, idle_frames, play_time, Engine.iterations_per_second])
	print("peer_result path_len=%.4f paths=%d body_y_mean=%.4f body_y_spread=%.4f" % [path_length / max(1, paths), paths, mean, spread])
	print("peer_result trigger_enters=%d ray_hits=%d sphere_found=%d" % [trigger_enters, ray_hits, sphere_found])

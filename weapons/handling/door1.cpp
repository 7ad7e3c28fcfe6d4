/*
 * Slides a door between two local positions. on_trigger_stay() only flips `opendoor`; update()
 * moves the door toward the matching end and runs the moving sound from the distance it covered. A
 * press in mid-move turns the door back from where it is.
 */
#include "weapons/handling/door1.h"

#include "engine/input/input.h"

NS_REGISTER(door1) {
    c.field("door", &door1::door);
    c.field("myAudioSource", &door1::myAudioSource);
    c.field("myAudioSource2", &door1::myAudioSource2);
    c.field("moveSound", &door1::moveSound);
    c.field("actionsound", &door1::actionsound);
    c.field("canOpen", &door1::canOpen);
    c.field("speed", &door1::speed);
    c.field("moveposition", &door1::moveposition);
}

void door1::start() {
    if (!door) return;
    // All three start equal, so the first frame measures no movement.
    startposition = currentposition = oldposition = door->local_position();
}

void door1::update() {
    if (!door) return;
    currentposition = door->local_position();
    // This is the distance moved by the previous update, not divided by time: 0.04 for speed 2 and
    // a 0.02 s frame. The sound therefore follows the door by one frame.
    doorvelocity = engine::math::distance(currentposition, oldposition);
    const engine::math::Vec3 target = opendoor ? startposition + moveposition : startposition;
    door->set_local_position(
        engine::math::move_towards(currentposition, target, speed * engine::Time::delta_time()));
    if (myAudioSource) {
        if (doorvelocity == 0) {
            myAudioSource->stop();
        } else if (!myAudioSource->is_playing()) {
            myAudioSource->set_clip(moveSound);
            myAudioSource->loop = true;
            myAudioSource->play();
        }
    }
    // Keeps the position from before this frame's move, so the next frame can measure that move.
    oldposition = currentposition;
}

void door1::on_trigger_stay(engine::Collider& other, float) {
    if (!other.game_object().compare_tag("Player") || !canOpen || !engine::Input::get_button_down("Action"))
        return;
    // One press turns the door once, however many physics steps the frame has.
    const int64_t frame = engine::Time::frame_count();
    if (toggled_frame_ == frame) return;
    toggled_frame_ = frame;
    if (myAudioSource2 && actionsound) myAudioSource2->play_one_shot(actionsound);
    opendoor = !opendoor;
}

#pragma once
// A recording of a run: everything its outcome depends on, so that a replay gives the same trace.
//
// The file: "NSREC" and a format number, then chunks (a type byte, a 32-bit length, the payload and
// a CRC-32 of type and payload). The header chunk ("H") is JSON: the game version, the command
// line, the seed, the stored keys and the files the run read at start. Frame chunks ("F") carry
// about a second of frames each: the frame's time step and what the platform handed the game before
// it (keys, buttons, pointer moves, touches, sticks, screen size, pause and resume, quit), and what
// other threads and the system clock gave it during the frame. An end chunk ("E") closes a finished
// recording; one cut short (the game was killed) still replays up to its last whole chunk.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace engine {

struct RecordedEvent {
    enum class Kind : uint8_t {
        Key = 1,      // name, alt (the key by its place, tried when the layout's name is not bound), on
        MouseButton,  // id = button (1 left, 2 middle, 3 right, ...), on, x, y (window coordinates)
        MouseMove,    // x, y: where the mouse is; z, w: how far it moved (window coordinates)
        TouchDown,    // id = finger, x, y (fractions of the window)
        TouchMove,    // id, x, y
        TouchUp,      // id, x, y
        Stick,        // id (0 left, 1 right), x, y
        Trigger,      // name, x
        PadButton,    // name, on
        PadReset,     // a gamepad went away
        ReleaseAll,   // the window lost the focus: every key and mouse button let go
        Screen,       // id = width, x = height (drawable pixels); y, z: pixels per window coordinate
        Pause,        // on: the application went to the background (or came back)
        Quit,         // the window was closed
        Delivery,     // id = ticket, value = unscaled time of the frame that ran it
        SourceRead,   // on = read well, text = the answer or the failure
        WallClock,    // value = what the game read as the local time
        Probe,        // x, y, z: the player's position after the previous frame
    };
    Kind kind = Kind::Key;
    std::string name;
    std::string alt;
    std::string text;
    bool on = false;
    int64_t id = 0;
    float x = 0, y = 0, z = 0, w = 0;
    double value = 0;

    bool operator==(const RecordedEvent&) const = default;
};

struct RecordedFrame {
    std::vector<RecordedEvent> events;  // before the step (and, for a frame that never ran, the last ones)
    bool stepped = true;
    double dt = 0;  // unscaled seconds of the step
};

// Encodes frames as a run goes, without keeping them: a frame's events are added as they happen,
// then the frame itself; take() hands over a chunk's worth. A few bytes a frame, no allocation once
// its buffers have grown.
class FrameEncoder {
public:
    FrameEncoder();
    ~FrameEncoder();
    void event(const RecordedEvent& e);
    // Closes the frame the events so far belong to: a step of `dt` seconds, or (not stepped) the
    // last events of a run that ended before another step.
    void frame(double dt, bool stepped = true);
    size_t frames() const { return frames_; }
    // Events added since the last frame.
    bool has_events() const;
    // The frames since the last take(), as one chunk of the file.
    std::string take();

private:
    struct Buffers;
    std::unique_ptr<Buffers> b_;
    size_t frames_ = 0;
};

class Recording {
public:
    static constexpr uint16_t kFormat = 1;
    // Frames in one chunk: a killed game loses at most about this much of its recording.
    static constexpr size_t kFramesPerChunk = 60;

    nlohmann::json header = nlohmann::json::object();  // "version" and what the run started with
    std::vector<RecordedFrame> frames;
    bool complete = false;  // the end chunk was there

    // The whole file.
    std::string encode() const;
    // The parts, for writing as the run goes: the start, one chunk of frames, the end.
    static std::string encode_start(const nlohmann::json& header);
    static std::string encode_frames(const std::vector<RecordedFrame>& frames);
    static std::string encode_end(uint64_t frame_count);

    // Reads a file's bytes; `file` names it in the message. A different format, a damaged chunk
    // or a header that is not JSON fails; a recording cut short between chunks is read whole.
    static Status decode(const std::string& bytes, const std::string& file, Recording* out);
    static Status load(const std::string& path, Recording* out);
};

}  // namespace engine

/*
 * Writes a run to disk while it is played. Events noted on the game thread go straight into the
 * frame encoder, and those from other threads wait in a locked list until the next step or the
 * end. before_step closes a frame over the events gathered so far, after_step may add a probe and
 * writes a chunk once enough frames are in, and finish stops the listening before it writes the
 * remainder and the end.
 */
#include "engine/automation/runrecorder.h"

#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/sdk/remoteconfig.h"

namespace engine {

std::unique_ptr<RunRecorder> RunRecorder::start(const std::string& path, const nlohmann::json& header,
                                                const std::string& probed, Status* error) {
    std::unique_ptr<RunRecorder> r(new RunRecorder());
    r->file_ = std::fopen(path.c_str(), "wb");
    if (!r->file_) {
        *error = Status::fail(path + ": the recording cannot be written");
        return nullptr;
    }
    r->path_ = path;
    r->probed_ = probed;
    // The thread that calls start() counts as the game thread, and note() encodes without a lock
    // only there.
    r->game_thread_ = std::this_thread::get_id();
    const std::string start = Recording::encode_start(header);
    if (std::fwrite(start.data(), 1, start.size(), r->file_) != start.size() || std::fflush(r->file_) != 0) {
        *error = Status::fail(path + ": the recording cannot be written");
        return nullptr;
    }
    return r;
}

RunRecorder::~RunRecorder() {
    finish();
    if (file_) std::fclose(file_);
}

// The callbacks hold a bare this, so they must be cleared before the recorder dies; finish(),
// which the destructor also calls, does that.
void RunRecorder::attach(Engine& engine) {
    engine_ = &engine;
    engine.dispatcher().set_delivery_observer([this](Dispatcher::Ticket t, double now) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Delivery;
        e.id = static_cast<int64_t>(t);
        e.value = now;
        note(e);
    });
    WallClock::set_tap([this](double v) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::WallClock;
        e.value = v;
        note(e);
        return v;
    });
    RemoteConfig::set_source_tap([this](const auto& read, std::string* text) {
        Status s = read(text);
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::SourceRead;
        e.on = s.is_ok();
        e.text = s ? *text : s.message();
        note(e);
        return s;
    });
}

void RunRecorder::note(const RecordedEvent& e) {
    if (std::this_thread::get_id() == game_thread_) {
        encoder_.event(e);
        return;
    }
    std::lock_guard lock(mu_);
    from_workers_.push_back(e);
    workers_pending_ = true;
}

void RunRecorder::take_workers_events() {
    // The flag spares a lock on frames without such events. One that arrives just after this check
    // waits for the next frame.
    if (!workers_pending_) return;
    std::lock_guard lock(mu_);
    for (const RecordedEvent& e : from_workers_) encoder_.event(e);
    from_workers_.clear();
    workers_pending_ = false;
}

void RunRecorder::before_step(double dt) {
    // Must come before frame(), which closes the frame these events belong to.
    take_workers_events();
    encoder_.frame(dt);
    ++chunk_frames_;
    ++frames_;
}

void RunRecorder::after_step(Engine&) {
    // before_step has already counted this frame, so probes follow frames 60, 120 and so on. The
    // event is encoded after its frame was closed and thus belongs to the next one.
    if (frames_ % kProbeEvery == 0) {
        if (GameObject* o = ScriptCommands::find_object(probed_)) {
            const auto p = o->transform().position();
            RecordedEvent e;
            e.kind = RecordedEvent::Kind::Probe;
            e.x = p.x;
            e.y = p.y;
            e.z = p.z;
            encoder_.event(e);
        }
    }
    if (chunk_frames_ >= Recording::kFramesPerChunk) flush_chunk();
}

void RunRecorder::flush_chunk() {
    chunk_frames_ = 0;
    // Taken even when the file is gone, so that the encoder does not go on gathering frames.
    const std::string bytes = encoder_.take();
    if (!file_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        Log::error(path_ + ": the recording could not be written on; it ends here");
        std::fclose(file_);
        file_ = nullptr;
    }
}

void RunRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (engine_) {
        engine_->dispatcher().set_delivery_observer(nullptr);
        engine_ = nullptr;
    }
    WallClock::set_tap(nullptr);
    RemoteConfig::set_source_tap(nullptr);
    take_workers_events();
    // What came after the last step (the window closing) is a last frame that never ran.
    uint64_t total = frames_;
    if (encoder_.has_events()) {
        encoder_.frame(0, false);
        ++chunk_frames_;
        // With 130 steps and a trailing event the chunks hold 60, 60 and 11 frames, and the end
        // chunk says 131.
        ++total;
    }
    if (chunk_frames_) flush_chunk();
    if (!file_) return;
    const std::string end = Recording::encode_end(total);
    std::fwrite(end.data(), 1, end.size(), file_);
    std::fflush(file_);
}

}  // namespace engine

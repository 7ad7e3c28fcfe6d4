/*
 * Writes a run to a file as it happens: a start block with the header, chunks of frames, then an
 * end block with the frame count. Events from the engine's hooks and from device() collect in
 * pending_; before_step() moves them into a new frame in chunk_, and after_step() writes the chunk
 * out once it is full. Call attach() before the first step, then before_step() and after_step()
 * around each one, and finish() at the end.
 */
#include "app/runrecorder.h"

#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/sdk/remoteconfig.h"

namespace app {

using engine::RecordedEvent;

std::unique_ptr<RunRecorder> RunRecorder::start(const std::string& path, const nlohmann::json& header,
                                                engine::Status* error) {
    std::unique_ptr<RunRecorder> r(new RunRecorder());
    r->file_ = std::fopen(path.c_str(), "wb");
    if (!r->file_) {
        *error = engine::Status::fail(path + ": the recording cannot be written");
        return nullptr;
    }
    r->path_ = path;
    const std::string start = engine::Recording::encode_start(header);
    // Flushed at once, so an unwritable file is found before the run begins and the header is on
    // its way to disk early.
    if (std::fwrite(start.data(), 1, start.size(), r->file_) != start.size() || std::fflush(r->file_) != 0) {
        *error = engine::Status::fail(path + ": the recording cannot be written");
        return nullptr;
    }
    return r;
}

RunRecorder::~RunRecorder() {
    finish();
    if (file_) std::fclose(file_);
}

// The three hooks capture `this`, so finish() has to remove them before the recorder goes away.
// The two taps pass on the value or status they saw, so recording does not alter what the run
// receives.
void RunRecorder::attach(engine::Engine& engine) {
    engine_ = &engine;
    engine.dispatcher().set_delivery_observer([this](engine::Dispatcher::Ticket t, double now) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Delivery;
        e.id = static_cast<int64_t>(t);
        e.value = now;
        note(std::move(e));
    });
    engine::WallClock::set_tap([this](double v) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::WallClock;
        e.value = v;
        note(std::move(e));
        return v;
    });
    engine::RemoteConfig::set_source_tap([this](const auto& read, std::string* text) {
        engine::Status s = read(text);
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::SourceRead;
        e.on = s.is_ok();
        e.text = s ? *text : s.message();
        note(std::move(e));
        return s;
    });
}

void RunRecorder::note(RecordedEvent e) {
    std::lock_guard lock(mu_);
    pending_.push_back(std::move(e));
}

void RunRecorder::device(const RecordedEvent& e) {
    note(e);
}

void RunRecorder::before_step(double dt) {
    std::lock_guard lock(mu_);
    engine::RecordedFrame f;
    // Whatever was noted since the previous call goes into this frame, so an event noted during a
    // step is stored with the frame after it.
    f.events = std::move(pending_);
    pending_.clear();
    f.dt = dt;
    chunk_.push_back(std::move(f));
    ++frames_;
}

void RunRecorder::after_step(engine::Engine& engine) {
    // before_step() has already counted this step. The probe is noted like other events and so
    // travels with the next frame.
    if (frames_ % kProbeEvery == 0) {
        if (engine::GameObject* o = engine::ScriptCommands::find_object(kProbed)) {
            const auto p = o->transform().position();
            RecordedEvent e;
            e.kind = RecordedEvent::Kind::Probe;
            e.x = p.x;
            e.y = p.y;
            e.z = p.z;
            note(std::move(e));
        }
    }
    if (chunk_.size() >= engine::Recording::kFramesPerChunk) flush_chunk();
    (void)engine;
}

void RunRecorder::flush_chunk() {
    std::vector<engine::RecordedFrame> frames;
    {
        // The lock covers only the swap; encoding and writing happen outside it, so note() is not
        // held up by the disk.
        std::lock_guard lock(mu_);
        frames.swap(chunk_);
    }
    if (frames.empty() || !file_) return;
    const std::string bytes = engine::Recording::encode_frames(frames);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        engine::Log::error(path_ + ": the recording could not be written on; it ends here");
        std::fclose(file_);
        // With no file, later chunks are dropped and the run itself carries on.
        file_ = nullptr;
    }
}

// Runs once, though the destructor calls it again. An attached engine must still exist at the
// first call, because its dispatcher is reached here.
void RunRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (engine_) {
        engine_->dispatcher().set_delivery_observer(nullptr);
        engine_ = nullptr;
    }
    engine::WallClock::set_tap(nullptr);
    engine::RemoteConfig::set_source_tap(nullptr);
    {
        // What came after the last step (the window closing) is a last frame that never ran.
        std::lock_guard lock(mu_);
        if (!pending_.empty()) {
            engine::RecordedFrame f;
            f.events = std::move(pending_);
            f.stepped = false;
            chunk_.push_back(std::move(f));
        }
    }
    // Counted before flush_chunk() empties chunk_: 100 steps with events left over give 101,
    // without them 100.
    const uint64_t total = frames_ + ((!chunk_.empty() && !chunk_.back().stepped) ? 1 : 0);
    flush_chunk();
    if (!file_) return;
    const std::string end = engine::Recording::encode_end(total);
    std::fwrite(end.data(), 1, end.size(), file_);
    std::fflush(file_);
}

}  // namespace app

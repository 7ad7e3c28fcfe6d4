#include "engine/audio/openalbackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/audioclip.h"
#include "engine/audio/oggstream.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Opening a device that is not there makes the sound libraries print several lines of their own;
// the engine says it once, in its log. Standard error is closed for the duration of the attempt.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        // Flushing first sends text that is already buffered to the real standard error; the
        // destructor flushes again so that text written meanwhile goes to the null device.
        std::fflush(stderr);
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        // The redirection happens only if a copy of the old descriptor was saved, since without it
        // the destructor could not restore standard error.
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// A streamed voice keeps this many buffers queued, each this long: two seconds ahead of the
// listener, so a frame that stalls (a scene loading) does not run it dry.
constexpr int kStreamBuffers = 4;
constexpr double kStreamBufferSeconds = 0.5;

// A streamed voice: its decoder and the buffers it cycles through its source.
struct Stream {
    std::unique_ptr<OggStream> decoder;
    ALuint buffers[kStreamBuffers] = {};
    ALenum format = AL_FORMAT_MONO16;
    int rate = 0;
    int channels = 1;
    size_t frames = 0;  // the clip's length; the decoder is not read past it
    size_t at = 0;      // frames decoded since the start or the last wrap
    bool loop = false;
    bool paused = false;
    bool ended = false;  // nothing more will be queued
    int pass = 0;        // how many times a loop went back to its start
    // What is queued on the source, oldest first: where in the clip each buffer starts, and in
    // which pass (a buffer never holds two).
    struct Piece {
        ALuint buffer;
        size_t start, frames;
        int pass;
    };
    std::deque<Piece> queued;
    std::vector<int16_t> scratch;
};

// OpenAL's frame is right-handed with -z forward; the engine's is left-handed with +z forward.
void to_al(math::Vec3 v, ALfloat* out) {
    // Only z changes sign: the engine's (1, 2, 3) becomes (1, 2, -3).
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
}  // namespace

struct OpenALBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
    std::unordered_map<uint64_t, ALuint> buffers;  // by clip id
    std::unordered_map<VoiceId, ALuint> voices;
    std::vector<std::pair<VoiceId, ALuint>> released;  // running out by themselves
    std::vector<ALuint> free_sources;
    std::vector<ALuint> orphans;                  // buffers of released clips still attached to a source
    std::unordered_map<VoiceId, Stream> streams;  // of voices live or released
    VoiceId next_id = 1;
    bool warned_full = false;
    int release_listener = 0;

    ~Impl() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [id, src] : voices) alSourceStop(src);
            for (auto& [id, src] : released) alSourceStop(src);
            for (auto& [id, src] : voices) alDeleteSources(1, &src);
            for (auto& [id, src] : released) alDeleteSources(1, &src);
            for (auto& [id, st] : streams) alDeleteBuffers(kStreamBuffers, st.buffers);
            if (!free_sources.empty())
                alDeleteSources(static_cast<ALsizei>(free_sources.size()), free_sources.data());
            for (auto& [id, buf] : buffers) alDeleteBuffers(1, &buf);
            if (!orphans.empty()) alDeleteBuffers(static_cast<ALsizei>(orphans.size()), orphans.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    void current() {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // The source of a live voice, with the context made current; 0 for a voice that is gone.
    ALuint source_of(VoiceId voice) {
        auto it = voices.find(voice);
        if (it == voices.end()) return 0;
        current();
        return it->second;
    }

    ALuint buffer_for(const AudioClip& clip) {
        // A failed upload is remembered as buffer 0, so the warning comes once per clip and later
        // starts give up at once instead of trying again with samples that were dropped.
        auto it = buffers.find(clip.id());
        if (it != buffers.end()) return it->second;
        ALuint buf = 0;
        // Reading the error clears it, so the check below reports only what happened in these
        // calls.
        alGetError();
        alGenBuffers(1, &buf);
        ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        const auto& s = clip.samples();
        alBufferData(buf, format, s.data(), static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.rate());
        // OpenAL holds its own copy now.
        clip.drop_samples();
        if (alGetError() != AL_NO_ERROR) {
            if (buf) alDeleteBuffers(1, &buf);
            Log::warning("audio: clip '" + clip.name() + "' could not be handed to OpenAL");
            buf = 0;
        }
        buffers.emplace(clip.id(), buf);
        return buf;
    }

    // A clip the assets let go of: its buffer goes too, once no source holds it.
    void forget(const AudioClip& clip) {
        auto it = buffers.find(clip.id());
        if (it == buffers.end()) return;
        const ALuint buf = it->second;
        // The entry goes first, so that the id no longer leads to a buffer that is about to be
        // deleted. The buffer itself may have to wait among the orphans while a voice still plays
        // it.
        buffers.erase(it);
        if (!buf) return;
        current();
        orphans.push_back(buf);
        delete_orphans();
    }

    // Tries each buffer and lets OpenAL decide: deletion fails while a source holds the buffer,
    // and then it stays for a later attempt. After a success the last entry moves into place i, so
    // i stays put to examine it.
    void delete_orphans() {
        for (size_t i = 0; i < orphans.size();) {
            alGetError();
            alDeleteBuffers(1, &orphans[i]);
            if (alGetError() == AL_NO_ERROR) {
                orphans[i] = orphans.back();
                orphans.pop_back();
            } else {
                ++i;
            }
        }
    }

    // Reuses the sources of voices that have run out.
    void reclaim() {
        for (size_t i = 0; i < released.size();) {
            ALint state = AL_STOPPED;
            alGetSourcei(released[i].second, AL_SOURCE_STATE, &state);
            auto st = streams.find(released[i].first);
            // A stream that ran dry before its end is started again by pump(), not reclaimed.
            const bool dry = st != streams.end() && !st->second.ended;
            if ((state == AL_STOPPED || state == AL_INITIAL) && !dry) {
                alSourcei(released[i].second, AL_BUFFER, 0);
                if (st != streams.end()) end_stream(st);
                free_sources.push_back(released[i].second);
                released[i] = released.back();
                released.pop_back();
            } else {
                ++i;
            }
        }
        if (!orphans.empty()) delete_orphans();
    }

    ALuint acquire() {
        reclaim();
        if (!free_sources.empty()) {
            ALuint s = free_sources.back();
            free_sources.pop_back();
            return s;
        }
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() == AL_NO_ERROR) return s;
        if (!warned_full) {
            warned_full = true;
            Log::warning("audio: every OpenAL voice is in use; further sounds are silent until one ends");
        }
        return 0;
    }

    void apply(ALuint src, const VoiceParams& p) {
        ALfloat pos[3] = {0, 0, 0};
        // OpenAL does not blend between 2D and 3D, so the value is cut at one half: 0.4 plays at
        // the listener, 0.5 in the world. For the first case the position is relative and stays
        // (0, 0, 0), so it follows the listener.
        bool world = p.spatial_blend >= 0.5f;
        if (world) to_al(p.position, pos);
        alSourcei(src, AL_SOURCE_RELATIVE, world ? AL_FALSE : AL_TRUE);
        alSourcefv(src, AL_POSITION, pos);
        alSourcef(src, AL_REFERENCE_DISTANCE, std::max(p.min_distance, 0.0001f));
        alSourcef(src, AL_MAX_DISTANCE, std::max(p.max_distance, p.min_distance));
        // OpenAL needs a positive pitch; a pitch of 0 holds the voice instead.
        alSourcef(src, AL_PITCH, p.pitch > 0 ? p.pitch : 1.0f);
        alSourcef(src, AL_GAIN, p.gain);
        alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }

    // A streamed voice loops by going back in its decoder: its queue must not loop.
    void apply_stream(ALuint src, Stream& st, const VoiceParams& p) {
        apply(src, p);
        alSourcei(src, AL_LOOPING, AL_FALSE);
        st.paused = p.paused || p.pitch <= 0;
        if (st.loop && !p.loop)
            stop_looping(src, st);
        else
            st.loop = p.loop;
    }

    // --- streamed voices ---

    void end_stream(std::unordered_map<VoiceId, Stream>::iterator st) {
        alDeleteBuffers(kStreamBuffers, st->second.buffers);
        streams.erase(st);
    }

    // Decodes the next piece into `buf`; false when the stream has nothing more.
    bool fill(Stream& st, ALuint buf) {
        const size_t piece = static_cast<size_t>(kStreamBufferSeconds * st.rate);
        const size_t ch = static_cast<size_t>(st.channels);
        st.scratch.resize(piece * ch);
        size_t have = 0, start = st.at;
        int pass = st.pass;
        bool wrapped = false;
        while (have < piece && !st.ended) {
            const size_t want = std::min(piece - have, st.frames - std::min(st.frames, st.at));
            const size_t got = want ? st.decoder->read(st.scratch.data() + have * ch, want) : 0;
            if (got > 0) {
                if (have == 0) start = st.at, pass = st.pass;
                have += got;
                st.at += got;
                continue;
            }
            // The clip's end (or a damaged file's). A loop goes back to its start in the next
            // buffer, unless a whole pass just gave nothing.
            if (have > 0 && st.loop && !st.decoder->failed()) break;
            if (!st.loop || wrapped || st.decoder->failed() || !st.decoder->seek(0)) {
                st.ended = true;
                break;
            }
            st.at = 0;
            ++st.pass;
            wrapped = true;
        }
        if (have == 0) return false;
        alBufferData(buf, st.format, st.scratch.data(), static_cast<ALsizei>(have * ch * sizeof(int16_t)),
                     st.rate);
        st.queued.push_back({buf, start, have, pass});
        return true;
    }

    void queue_ahead(ALuint src, Stream& st, const ALuint* bufs, int n) {
        for (int i = 0; i < n; ++i) {
            if (!fill(st, bufs[i])) break;
            alSourceQueueBuffers(src, 1, &bufs[i]);
        }
    }

    // From `offset` seconds in: drops what is queued and queues afresh.
    void restart_stream(ALuint src, Stream& st, double offset) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        st.queued.clear();
        size_t frame = static_cast<size_t>(std::max(0.0, offset) * st.rate);
        if (st.loop && st.frames > 0) frame %= st.frames;
        st.at = std::min(frame, st.frames);
        // Past the end of a clip that does not loop, or a file that cannot seek: nothing to play.
        st.ended = st.at >= st.frames || !st.decoder->seek(st.at);
        queue_ahead(src, st, st.buffers, kStreamBuffers);
        alSourcePlay(src);
        if (st.paused) alSourcePause(src);
    }

    void pump_stream(ALuint src, Stream& st) {
        ALint done = 0;
        alGetSourcei(src, AL_BUFFERS_PROCESSED, &done);
        for (ALint i = 0; i < done; ++i) {
            ALuint buf = 0;
            alSourceUnqueueBuffers(src, 1, &buf);
            if (!st.queued.empty()) st.queued.pop_front();
            if (!st.ended) queue_ahead(src, st, &buf, 1);
        }
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
        // Ran dry (a long frame): it goes on with what is queued now.
        if (state == AL_STOPPED && queued > 0 && !st.paused) alSourcePlay(src);
    }

    // A loop told to end finishes the pass that is heard. When the decoder is already into the next
    // one, what it queued of it is dropped: the voice goes on from where it is, to the clip's end.
    void stop_looping(ALuint src, Stream& st) {
        if (!st.loop) return;
        st.loop = false;
        ALint offset = 0;
        alGetSourcei(src, AL_SAMPLE_OFFSET, &offset);
        size_t rest = static_cast<size_t>(std::max(offset, 0));
        for (size_t i = 0; i < st.queued.size(); ++i) {
            const Stream::Piece& p = st.queued[i];
            if (rest >= p.frames && i + 1 < st.queued.size()) {
                rest -= p.frames;
                continue;
            }
            const bool later = std::any_of(st.queued.begin() + static_cast<long>(i), st.queued.end(),
                                           [&](const Stream::Piece& q) { return q.pass > p.pass; });
            if (later)
                restart_stream(src, st, static_cast<double>(p.start + std::min(rest, p.frames)) / st.rate);
            return;
        }
    }

    void pump() {
        for (auto& [id, src] : voices)
            if (auto st = streams.find(id); st != streams.end()) pump_stream(src, st->second);
        for (auto& [id, src] : released)
            if (auto st = streams.find(id); st != streams.end()) pump_stream(src, st->second);
    }

    // Acts only on a real change of state. Playing a source that already plays would restart it
    // from the beginning, and a stopped one must not be revived by an ordinary update.
    void set_paused(ALuint src, bool paused) {
        ALint state = AL_STOPPED;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(src);
        if (!paused && state == AL_PAUSED) alSourcePlay(src);
    }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    // The callback holds the plain Impl pointer, which stays valid because the Impl lives on the
    // heap and is owned by this backend until its destructor has removed the callback.
    Impl* p = impl_.get();
    p->release_listener = Assets::on_release<AudioClip>([p](const AudioClip& clip) { p->forget(clip); });
}

OpenALBackend::~OpenALBackend() {
    // Must come before impl_ is destroyed, or a clip released later would call into freed memory.
    Assets::remove_release_listener<AudioClip>(impl_->release_listener);
}

Result<std::unique_ptr<OpenALBackend>> OpenALBackend::open() {
    auto impl = std::make_unique<Impl>();
    {
        QuietStderr quiet;
        impl->device = alcOpenDevice(nullptr);
    }
    if (!impl->device) {
        return Status::fail("no audio output device could be opened");
    }
    return finish_open(std::move(impl), nullptr);
}

Result<std::unique_ptr<OpenALBackend>> OpenALBackend::finish_open(std::unique_ptr<Impl> impl,
                                                                  const int* attrs) {
    // No effect sends (the game uses no effects): OpenAL sets aside mixing memory for every send of
    // every voice it may mix.
    std::vector<ALCint> with_voices{ALC_MAX_AUXILIARY_SENDS, 0};
    for (const int* a = attrs; a && *a; a += 2) with_voices.insert(with_voices.end(), {a[0], a[1]});
    with_voices.push_back(0);
    impl->context = alcCreateContext(impl->device, with_voices.data());
    if (!impl->context) {
        return Status::fail("the audio device refused a context");
    }
    alcMakeContextCurrent(impl->context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

Result<std::unique_ptr<OpenALBackend>> OpenALBackend::open_loopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return Status::fail("OpenAL has no loopback devices (ALC_SOFT_loopback)");
    }
    auto open_device = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->render_samples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = open_device ? open_device(nullptr) : nullptr;
    if (!impl->device || !impl->render_samples) {
        return Status::fail("the OpenAL loopback device did not open");
    }
    if (supported && !supported(impl->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        return Status::fail("the OpenAL loopback device cannot render stereo float at " +
                            std::to_string(rate));
    }
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,
                      rate,
                      ALC_HRTF_SOFT,
                      ALC_FALSE,
                      0};
    return finish_open(std::move(impl), attrs);
}

void OpenALBackend::render(float* out, int frames) {
    if (!impl_->render_samples) return;
    impl_->current();
    impl_->render_samples(impl_->device, out, frames);
}

size_t OpenALBackend::voices_in_use() const {
    impl_->current();
    // Voices that ran out since the last call are collected first, so they are not counted.
    impl_->reclaim();
    return impl_->voices.size() + impl_->released.size();
}

VoiceId OpenALBackend::start(const AudioClip& clip, double offset, const VoiceParams& params) {
    impl_->current();
    if (clip.streamed()) return start_stream(clip, offset, params);
    ALuint buf = impl_->buffer_for(clip);
    if (!buf) return 0;
    ALuint src = impl_->acquire();
    if (!src) return 0;
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
    impl_->apply(src, params);
    alSourcef(src, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    alSourcePlay(src);
    if (params.paused || params.pitch <= 0) alSourcePause(src);
    VoiceId id = impl_->next_id++;
    impl_->voices.emplace(id, src);
    return id;
}

VoiceId OpenALBackend::start_stream(const AudioClip& clip, double offset, const VoiceParams& params) {
    Stream st;
    st.decoder = std::make_unique<OggStream>(clip.encoded());
    const Status opened = st.decoder->open();
    if (!opened || st.decoder->channels() != clip.channels() || st.decoder->rate() != clip.rate()) {
        Log::warning("audio: clip '" + clip.name() + "' cannot be streamed" +
                     (opened ? "" : ": " + opened.message()));
        return 0;
    }
    st.channels = clip.channels();
    st.format = st.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    st.rate = clip.rate();
    st.frames = clip.frames();
    ALuint src = impl_->acquire();
    if (!src) return 0;
    alGetError();
    alGenBuffers(kStreamBuffers, st.buffers);
    if (alGetError() != AL_NO_ERROR) {
        impl_->free_sources.push_back(src);
        Log::warning("audio: clip '" + clip.name() + "' could not be handed to OpenAL");
        return 0;
    }
    alSourcei(src, AL_BUFFER, 0);
    impl_->apply_stream(src, st, params);
    impl_->restart_stream(src, st, offset);
    VoiceId id = impl_->next_id++;
    impl_->voices.emplace(id, src);
    impl_->streams.emplace(id, std::move(st));
    return id;
}

size_t OpenALBackend::streams_in_use() const {
    return impl_->streams.size();
}

void OpenALBackend::pump() {
    if (impl_->streams.empty()) return;
    impl_->current();
    impl_->pump();
}

void OpenALBackend::update(VoiceId voice, const VoiceParams& params) {
    if (ALuint src = impl_->source_of(voice)) {
        if (auto st = impl_->streams.find(voice); st != impl_->streams.end()) {
            impl_->apply_stream(src, st->second, params);
            impl_->set_paused(src, st->second.paused);
            return;
        }
        impl_->apply(src, params);
        impl_->set_paused(src, params.paused || params.pitch <= 0);
    }
}

void OpenALBackend::seek(VoiceId voice, double offset) {
    ALuint src = impl_->source_of(voice);
    if (!src) return;
    if (auto st = impl_->streams.find(voice); st != impl_->streams.end())
        impl_->restart_stream(src, st->second, offset);
    else
        alSourcef(src, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
}

void OpenALBackend::stop(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    impl_->current();
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    if (auto st = impl_->streams.find(voice); st != impl_->streams.end()) impl_->end_stream(st);
    impl_->free_sources.push_back(it->second);
    impl_->voices.erase(it);
}

void OpenALBackend::release(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    impl_->current();
    // A looping voice would never run out by itself.
    alSourcei(it->second, AL_LOOPING, AL_FALSE);
    if (auto st = impl_->streams.find(voice); st != impl_->streams.end())
        impl_->stop_looping(it->second, st->second);
    impl_->released.emplace_back(voice, it->second);
    impl_->voices.erase(it);
}

void OpenALBackend::set_listener(math::Vec3 position, math::Quat rotation, float gain) {
    impl_->current();
    ALfloat pos[3];
    to_al(position, pos);
    alListenerfv(AL_POSITION, pos);
    // OpenAL takes the forward vector and then the up vector in one array. With no rotation they
    // come out as (0, 0, -1) and (0, 1, 0).
    ALfloat orient[6];
    to_al(rotation * math::Vec3(0, 0, 1), orient);
    to_al(rotation * math::Vec3(0, 1, 0), orient + 3);
    alListenerfv(AL_ORIENTATION, orient);
    alListenerf(AL_GAIN, gain);
}

}  // namespace engine

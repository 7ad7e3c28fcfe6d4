// Signal-processing building blocks for the sound generator: random numbers,
// sample buffers, envelopes, oscillators, filters and a reverb. Everything is
// deterministic: the same seed gives the same samples on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace sg {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// splitmix64: small, fast and good enough for audio noise.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ^ 0x9e3779b97f4a7c15ULL) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double bi() { return uni() * 2.0 - 1.0; }                                   // [-1, 1)
    double range(double a, double b) { return a + (b - a) * uni(); }
    int below(int n) { return int(uni() * n); }
    double gauss() {
        double u1 = std::max(uni(), 1e-12), u2 = uni();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
    }
    Rng fork() { return Rng(next()); }

private:
    uint64_t state_;
};

// FNV-1a of a name: each sound draws its own seed from its name.
inline uint64_t hashName(std::string_view s) {
    uint64_t h = 1469598103934665603ULL;
    for (char c : s) {
        h ^= uint8_t(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// A mono buffer of samples at a given rate (nominal range [-1, 1]).
struct Sound {
    int rate = 22050;
    std::vector<double> x;

    Sound() = default;
    Sound(int r, double seconds) : rate(r), x(size_t(std::max(0.0, seconds) * r + 0.5), 0.0) {}
    size_t size() const { return x.size(); }
    double seconds() const { return double(x.size()) / rate; }
    double t(size_t i) const { return double(i) / rate; }
    size_t index(double sec) const { return size_t(std::max(0.0, sec) * rate + 0.5); }
    double& operator[](size_t i) { return x[i]; }
    double operator[](size_t i) const { return x[i]; }
};

// Adds src into dst starting at time `at`, growing dst when src runs past its end.
inline void mix(Sound& dst, const Sound& src, double at, double gain = 1.0) {
    size_t o = dst.index(at);
    if (dst.x.size() < o + src.x.size()) dst.x.resize(o + src.x.size(), 0.0);
    for (size_t i = 0; i < src.x.size(); ++i) dst.x[o + i] += gain * src.x[i];
}

// Adds src into a loop buffer, wrapping around its end, so that events that
// cross the loop point continue at its start.
inline void mixWrap(Sound& dst, const Sound& src, double at, double gain = 1.0) {
    size_t n = dst.x.size();
    if (n == 0) return;
    long long start = std::llround(at * dst.rate);
    start %= (long long)n;
    if (start < 0) start += (long long)n;
    for (size_t i = 0; i < src.x.size(); ++i) dst.x[(size_t(start) + i) % n] += gain * src.x[i];
}

inline void scale(Sound& s, double g) {
    for (double& v : s.x) v *= g;
}

inline double peakOf(const Sound& s) {
    double p = 0.0;
    for (double v : s.x) p = std::max(p, std::fabs(v));
    return p;
}

inline double rmsOf(const Sound& s) {
    double e = 0.0;
    for (double v : s.x) e += v * v;
    return s.x.empty() ? 0.0 : std::sqrt(e / double(s.x.size()));
}

inline double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
inline double gainToDb(double g) {
    return g > 0.0 ? 20.0 * std::log10(g) : -999.0;
}

inline void normalize(Sound& s, double peakDb) {
    double p = peakOf(s);
    if (p > 0.0) scale(s, dbToGain(peakDb) / p);
}

// Raised-cosine fades.
inline void fadeIn(Sound& s, double sec) {
    size_t n = std::min(s.x.size(), s.index(sec));
    for (size_t i = 0; i < n; ++i) s.x[i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(n));
}
inline void fadeOut(Sound& s, double sec) {
    size_t n = std::min(s.x.size(), s.index(sec));
    size_t b = s.x.size() - n;
    for (size_t i = 0; i < n; ++i) s.x[b + i] *= 0.5 + 0.5 * std::cos(kPi * double(i + 1) / double(n));
}

// Cuts the end once the signal has stayed below `db` (relative to its peak),
// keeping `keep` seconds past the last louder sample.
inline void trimTail(Sound& s, double db, double keep) {
    double thr = peakOf(s) * dbToGain(db);
    size_t last = 0;
    for (size_t i = 0; i < s.x.size(); ++i)
        if (std::fabs(s.x[i]) > thr) last = i;
    size_t n = std::min(s.x.size(), last + s.index(keep));
    s.x.resize(n);
}

inline double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
inline double lerp(double a, double b, double u) {
    return a + (b - a) * u;
}
inline double smoothstep(double u) {
    u = clamp01(u);
    return u * u * (3.0 - 2.0 * u);
}

// Soft saturation with unit gain for small signals.
inline double softClip(double v, double drive) {
    return std::tanh(v * drive) / std::tanh(drive);
}

// ---------------------------------------------------------------- envelopes

// Linear attack then exponential decay with time constant `tau`.
inline double envAD(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Piecewise-linear curve through (time, value) points; flat outside them.
class Env {
public:
    Env() = default;
    Env(std::initializer_list<std::pair<double, double>> pts) : p_(pts) {}
    explicit Env(std::vector<std::pair<double, double>> pts) : p_(std::move(pts)) {}
    double operator()(double t) const {
        if (p_.empty()) return 0.0;
        if (t <= p_.front().first) return p_.front().second;
        for (size_t i = 1; i < p_.size(); ++i) {
            if (t <= p_[i].first) {
                double span = p_[i].first - p_[i - 1].first;
                double u = span > 0.0 ? (t - p_[i - 1].first) / span : 1.0;
                return lerp(p_[i - 1].second, p_[i].second, u);
            }
        }
        return p_.back().second;
    }
    double end() const { return p_.empty() ? 0.0 : p_.back().first; }

private:
    std::vector<std::pair<double, double>> p_;
};

// Smooth random curve in about [-1, 1]: random points every `spacing` seconds,
// joined by cubic interpolation. With `period` > 0 it repeats exactly every
// `period` seconds, for seamless loops.
class ValueNoise {
public:
    ValueNoise(Rng& rng, double spacing, double length, double period = 0.0) {
        if (period > 0.0) {
            size_t n = std::max<size_t>(2, size_t(std::llround(period / spacing)));
            spacing_ = period / double(n);
            pts_.resize(n);
            periodic_ = true;
        } else {
            spacing_ = spacing;
            pts_.resize(size_t(length / spacing) + 4);
        }
        for (double& v : pts_) v = rng.bi();
    }
    double operator()(double t) const {
        double u = t / spacing_;
        long long i = (long long)std::floor(u);
        double f = u - double(i);
        double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Catmull-Rom
        return 0.5 * ((2.0 * p1) + (-p0 + p2) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f +
                      (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * f * f * f);
    }

private:
    double at(long long i) const {
        long long n = (long long)pts_.size();
        if (periodic_) {
            i %= n;
            if (i < 0) i += n;
        } else {
            i = std::clamp(i, 0LL, n - 1);
        }
        return pts_[size_t(i)];
    }
    std::vector<double> pts_;
    double spacing_ = 1.0;
    bool periodic_ = false;
};

// ---------------------------------------------------------------- noise

struct PinkNoise {  // Paul Kellet's economy filter on white noise
    double b0 = 0, b1 = 0, b2 = 0;
    double tick(double w) {
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return (b0 + b1 + b2 + w * 0.1848) * 0.2;
    }
};

struct BrownNoise {  // leaky integrator of white noise
    double y = 0;
    double tick(double w) {
        y = 0.995 * y + 0.1 * w;
        return y;
    }
};

inline Sound whiteNoise(Rng& rng, int rate, double sec) {
    Sound s(rate, sec);
    for (double& v : s.x) v = rng.bi();
    return s;
}

// ---------------------------------------------------------------- filters

// Biquad from the usual cookbook formulas, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    double tick(double v) {
        double y = b0 * v + z1;
        z1 = b1 * v - a1 * y + z2;
        z2 = b2 * v - a2 * y;
        return y;
    }
    void set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
        b0 = nb0 / a0;
        b1 = nb1 / a0;
        b2 = nb2 / a0;
        a1 = na1 / a0;
        a2 = na2 / a0;
    }
    static double clampF(double fs, double f) { return std::clamp(f, 5.0, fs * 0.49); }

    static Biquad lowpass(double fs, double f, double q = 0.7071) {
        Biquad b;
        b.setLowpass(fs, f, q);
        return b;
    }
    static Biquad highpass(double fs, double f, double q = 0.7071) {
        Biquad b;
        b.setHighpass(fs, f, q);
        return b;
    }
    static Biquad bandpass(double fs, double f, double q) {
        Biquad b;
        b.setBandpass(fs, f, q);
        return b;
    }
    static Biquad peak(double fs, double f, double q, double db) {
        Biquad b;
        b.setPeak(fs, f, q, db);
        return b;
    }
    static Biquad lowShelf(double fs, double f, double db) {
        Biquad b;
        b.setShelf(fs, f, db, false);
        return b;
    }
    static Biquad highShelf(double fs, double f, double db) {
        Biquad b;
        b.setShelf(fs, f, db, true);
        return b;
    }
    void setLowpass(double fs, double f, double q) {
        double w = kTwoPi * clampF(fs, f) / fs, c = std::cos(w), al = std::sin(w) / (2 * q);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    void setHighpass(double fs, double f, double q) {
        double w = kTwoPi * clampF(fs, f) / fs, c = std::cos(w), al = std::sin(w) / (2 * q);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Unit gain at the centre frequency.
    void setBandpass(double fs, double f, double q) {
        double w = kTwoPi * clampF(fs, f) / fs, c = std::cos(w), al = std::sin(w) / (2 * q);
        set(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    void setPeak(double fs, double f, double q, double db) {
        double A = std::pow(10.0, db / 40.0);
        double w = kTwoPi * clampF(fs, f) / fs, c = std::cos(w), al = std::sin(w) / (2 * q);
        set(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }
    void setShelf(double fs, double f, double db, bool high) {
        double A = std::pow(10.0, db / 40.0);
        double w = kTwoPi * clampF(fs, f) / fs, c = std::cos(w), s = std::sin(w);
        double al = s / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * al;
        if (high)
            set(A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c),
                A * ((A + 1) + (A - 1) * c - sa), (A + 1) - (A - 1) * c + sa, 2 * ((A - 1) - (A + 1) * c),
                (A + 1) - (A - 1) * c - sa);
        else
            set(A * ((A + 1) - (A - 1) * c + sa), 2 * A * ((A - 1) - (A + 1) * c),
                A * ((A + 1) - (A - 1) * c - sa), (A + 1) + (A - 1) * c + sa, -2 * ((A - 1) + (A + 1) * c),
                (A + 1) + (A - 1) * c - sa);
    }
};

// State-variable filter (trapezoidal), stable when its cutoff moves every sample.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;
    void tick(double v, double fs, double f, double q) {
        double g = std::tan(kPi * std::clamp(f, 5.0, fs * 0.48) / fs);
        double k = 1.0 / std::max(q, 0.05);
        double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = v - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = v - k * v1 - v2;
    }
    double lowpass(double v, double fs, double f, double q = 0.7071) {
        tick(v, fs, f, q);
        return lp;
    }
    double bandpass(double v, double fs, double f, double q) {
        tick(v, fs, f, q);
        return bp / q;
    }  // unit peak gain
    double highpass(double v, double fs, double f, double q = 0.7071) {
        tick(v, fs, f, q);
        return hp;
    }
};

struct OnePole {
    double y = 0, a = 0;
    OnePole() = default;
    OnePole(double fs, double f) { setCutoff(fs, f); }
    void setCutoff(double fs, double f) { a = std::exp(-kTwoPi * f / fs); }
    double lowpass(double v) { return y = (1 - a) * v + a * y; }
    double highpass(double v) { return v - lowpass(v); }
};

struct DcBlock {
    double x1 = 0, y1 = 0, r = 0.995;
    double tick(double v) {
        double y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        return y;
    }
};

// Runs `f(sample, index)` over a buffer in place.
template <class F>
void apply(Sound& s, F&& f) {
    for (size_t i = 0; i < s.x.size(); ++i) s.x[i] = f(s.x[i], i);
}

// Runs a stateful process over a loop buffer as if the loop repeated forever:
// the buffer is fed `passes` times and the last pass is kept, so every filter
// and reverb tail is in its periodic steady state and the loop point is seamless.
// The process must get all its randomness from the buffer or from periodic curves.
template <class F>
void applyLoop(Sound& s, int passes, F&& f) {
    std::vector<double> out(s.x.size());
    for (int p = 0; p < passes; ++p)
        for (size_t i = 0; i < s.x.size(); ++i) {
            double y = f(s.x[i], i);
            if (p == passes - 1) out[i] = y;
        }
    s.x = std::move(out);
}

// ---------------------------------------------------------------- oscillators

struct Phasor {
    double ph = 0;
    double step(double f, double fs) {  // returns the phase before the step, in [0, 1)
        double p = ph;
        ph += f / fs;
        ph -= std::floor(ph);
        return p;
    }
};

inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Band-limited sawtooth.
struct Saw {
    Phasor p;
    double tick(double f, double fs) {
        double dt = f / fs;
        double ph = p.step(f, fs);
        return 2.0 * ph - 1.0 - polyBlep(ph, dt);
    }
};

// Band-limited pulse wave with duty `w`.
struct Pulse {
    Phasor p;
    double tick(double f, double fs, double w = 0.5) {
        double dt = f / fs;
        double ph = p.step(f, fs);
        double v = ph < w ? 1.0 : -1.0;
        v += polyBlep(ph, dt);
        double ph2 = ph - w + (ph < w ? 1.0 : 0.0);
        v -= polyBlep(ph2, dt);
        return v;
    }
};

// ---------------------------------------------------------------- reverb

// A small Schroeder-Moorer reverb: eight damped combs in parallel, then four
// all-passes. Tunings are the classic ones, scaled to the sample rate.
class Reverb {
public:
    Reverb(int rate, double room, double damp, double spread = 1.0) {
        static const int combT[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int apT[4] = {556, 441, 341, 225};
        double k = double(rate) / 44100.0 * spread;
        for (int i = 0; i < 8; ++i) combs_[i].buf.assign(size_t(std::max(8.0, combT[i] * k)), 0.0);
        for (int i = 0; i < 4; ++i) aps_[i].buf.assign(size_t(std::max(4.0, apT[i] * k)), 0.0);
        fb_ = room;
        damp_ = damp;
    }
    double tick(double in) {
        double v = in * 0.015;
        double out = 0;
        for (auto& c : combs_) {
            double y = c.buf[c.i];
            c.store = y * (1 - damp_) + c.store * damp_;
            c.buf[c.i] = v + c.store * fb_;
            if (++c.i >= c.buf.size()) c.i = 0;
            out += y;
        }
        for (auto& a : aps_) {
            double b = a.buf[a.i];
            double y = -out + b;
            a.buf[a.i] = out + b * 0.5;
            if (++a.i >= a.buf.size()) a.i = 0;
            out = y;
        }
        return out;
    }

private:
    struct Comb {
        std::vector<double> buf;
        size_t i = 0;
        double store = 0;
    };
    struct Allpass {
        std::vector<double> buf;
        size_t i = 0;
    };
    Comb combs_[8];
    Allpass aps_[4];
    double fb_, damp_;
};

// Adds a reverb to a one-shot, extending it by `tail` seconds.
inline void addReverb(Sound& s, double room, double damp, double wet, double tail, double predelay = 0.0,
                      double spread = 1.0) {
    size_t pre = s.index(predelay);
    size_t n0 = s.x.size();
    s.x.resize(n0 + s.index(tail) + pre, 0.0);
    Reverb r(s.rate, room, damp, spread);
    std::vector<double> dry = s.x;
    for (size_t i = 0; i < s.x.size(); ++i) {
        double in = i >= pre ? dry[i - pre] : 0.0;
        s.x[i] = dry[i] + wet * r.tick(in);
    }
}

// The same for a loop buffer: the reverb runs in its periodic steady state.
inline void addReverbLoop(Sound& s, double room, double damp, double wet, double spread = 1.0) {
    Reverb r(s.rate, room, damp, spread);
    int passes = 2 + int(4.0 / std::max(0.5, s.seconds()));
    applyLoop(s, passes, [&](double v, size_t) { return v + wet * r.tick(v); });
}

}  // namespace sg

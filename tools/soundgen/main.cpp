// Writes every sound of the game into a folder, reads each file back to check
// it, prints a table and writes the folder's licence file.
//
//   soundgen OUTDIR [FILTER]    FILTER keeps only paths containing it (no licence file then)
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "catalog.h"
#include "ogg.h"

using namespace sg;
namespace fs = std::filesystem;

namespace {

// A broken encode: the decoded file against the made sound, in dB. Noise-like sounds (steps,
// swishes) measure low here even when nothing is heard to change, since the encoder keeps their
// spectrum rather than their waveform.
constexpr double kMinSnrDb = 6.0;
// The folder's budget: the shipped game is meant to stay small.
constexpr size_t kMaxBytes = 3u * 1024u * 1024u;

struct Result {
    SoundInfo info;
    std::string problem;
};

std::string check(const Item& item, const SoundInfo& w) {
    if (!w.ok) return w.error;
    // Made sounds peak at -1 dBFS or below; the decoded file may ripple a little above that, never
    // near full scale.
    if (w.peakDb > -0.3) return "peak too high";
    if (w.peakDb < -30) return "nearly silent";
    if (w.clipped > 0) return "clipped samples";
    if (w.seconds < 0.03) return "too short";
    if (w.snrDb < kMinSnrDb) return "encoding loses too much";
    if (item.loop) {
        if (w.seamRatio > 2.0) return "audible jump at the loop point";
    } else if (std::fabs(w.first) > 0.05 || std::fabs(w.last) > 0.01) {
        return "does not start or end near silence";
    }
    return "";
}

void writeLicence(const fs::path& dir, const Catalog& cat, const std::map<std::string, Result>& res) {
    std::ofstream f(dir / "LICENSE.md");
    f << "# Sounds\n\n"
         "Every file in this folder was synthesised from scratch by this project's own sound generator,\n"
         "`tools/soundgen` (run `tools/soundgen/build.sh` to make them again; the output is the same on\n"
         "every run). No recordings, samples or third-party sounds were used.\n\n"
         "They are released under CC0-1.0 (Creative Commons Zero v1.0 Universal, public domain\n"
         "dedication): https://creativecommons.org/publicdomain/zero/1.0/\n\n"
         "All files are mono Ogg Vorbis. Loops repeat seamlessly.\n\n"
         "| file | seconds | description |\n|---|---|---|\n";
    for (const Item& it : cat) {
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.2f", res.at(it.path).info.seconds);
        f << "| `" << it.path << "` | " << secs << " | " << it.desc << (it.loop ? " (loop)" : "") << " |\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: soundgen OUTDIR [FILTER]\n");
        return 2;
    }
    fs::path out = argv[1];
    std::string filter = argc == 3 ? argv[2] : "";

    Catalog all;
    addPlayer(all);
    addWeapons(all);
    addFirearms(all);
    addArsenal(all);
    addImpacts(all);
    addMonster(all);
    addUi(all);
    addWorld(all);
    addAmbience(all);
    addMusic(all);

    Catalog cat;
    for (const Item& it : all)
        if (filter.empty() || it.path.find(filter) != std::string::npos) cat.push_back(it);

    std::map<std::string, Result> results;
    std::mutex mu;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < cat.size();) {
            const Item& it = cat[i];
            // Each sound keeps the seed of its name as first catalogued (then with a .wav suffix), so
            // the sounds, and their lengths that scenes are timed by, stay the ones already tuned.
            const uint64_t seed = hashName(it.path.substr(0, it.path.size() - 4) + ".wav");
            Rng rng(seed);
            Sound s = it.make(rng);
            Result r;
            bool finite = !s.x.empty();
            for (double v : s.x) finite = finite && std::isfinite(v);
            fs::path p = out / it.path;
            std::error_code ec;
            fs::create_directories(p.parent_path(), ec);
            if (!finite) {
                r.problem = "NaN, infinite or empty samples";
            } else {
                for (float q : kVorbisQualities) {
                    if (!writeOgg(p.string(), s, int(seed & 0x7fffffff), q)) {
                        r.problem = "cannot write the file";
                        break;
                    }
                    r.info = readOggInfo(p.string(), s);
                    r.info.quality = q;
                    r.problem = check(it, r.info);
                    if (r.problem.empty()) break;
                }
            }
            std::lock_guard<std::mutex> lock(mu);
            results[it.path] = r;
        }
    };
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < n; ++k) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    int bad = 0;
    size_t bytes = 0;
    double seconds = 0;
    std::printf("%-36s %6s %7s %7s %7s %6s %6s %4s %7s  %s\n", "file", "rate", "seconds", "peak", "rms",
                "seam", "snr", "q", "KiB", "check");
    for (const Item& it : cat) {
        const Result& r = results[it.path];
        const SoundInfo& w = r.info;
        char seam[16] = "-";
        if (it.loop) std::snprintf(seam, sizeof seam, "%.2f", w.seamRatio);
        std::printf("%-36s %6d %7.2f %7.1f %7.1f %6s %6.1f %4.1f %7.0f  %s\n", it.path.c_str(), w.rate,
                    w.seconds, w.peakDb, w.rmsDb, seam, w.snrDb, w.quality, w.bytes / 1024.0,
                    r.problem.empty() ? "ok" : r.problem.c_str());
        if (!r.problem.empty()) ++bad;
        bytes += w.bytes;
        seconds += w.seconds;
    }
    std::printf("%zu files, %.1f s of sound, %.2f MiB\n", cat.size(), seconds, bytes / 1048576.0);
    if (filter.empty()) {
        if (bytes > kMaxBytes) {
            std::printf("total size is over %.0f MiB\n", kMaxBytes / 1048576.0);
            ++bad;
        }
        writeLicence(out, cat, results);
    }
    if (bad) std::printf("%d problem(s)\n", bad);
    return bad ? 1 : 0;
}

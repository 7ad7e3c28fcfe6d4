#pragma once
// Assets: plain files of the game's package (see engine/platform/assetfiles.h), loaded once and
// cached by their name. A module makes a type loadable by specialising AssetLoader<T>; its load
// gets the asset's file as a name inside the package ("sounds/shot.wav") and reads it through
// AssetFiles.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/assetname.h"

namespace engine {

template <class T>
struct AssetLoader;  // static Result<std::unique_ptr<T>> load(const std::filesystem::path& file,
                     //                                        const std::string& name);

template <class T>
concept LoadableAsset = requires(const std::filesystem::path& p, const std::string& n) {
    { AssetLoader<T>::load(p, n) } -> std::same_as<Result<std::unique_ptr<T>>>;
};

class Assets {
public:
    // Makes a folder or an archive the source of every asset (AssetFiles::mount); a source that
    // cannot be opened leaves none, so every read fails naming it.
    static void set_root(std::filesystem::path root);
    static const std::filesystem::path& root();

    // Loads (once) and returns the asset; fails naming the file and the fault.
    template <LoadableAsset T>
    static Result<const T*> get(const std::string& name) {
        auto& cache = cache_of<T>();
        auto it = cache.find(name);
        if (it != cache.end()) {
            it->second.mark = mark_now();
            return static_cast<const T*>(it->second.asset.get());
        }
        if (Status s = check_asset_name(name); !s) return s;
        Result<std::unique_ptr<T>> loaded = AssetLoader<T>::load(file_for<T>(name), name);
        if (!loaded) return loaded.status();
        const T* p = loaded->get();
        cache.emplace(name, Entry<T>{std::move(loaded).value(), mark_now()});
        return p;
    }

    // Drops every cached asset (tests that rewrite files).
    static void clear();

    // Scene-scoped assets (types whose loader says `static constexpr bool kSceneScoped = true`:
    // sounds and images, the large ones) live while some scene uses them. A scene change calls
    // begin_scene before the new scene is built and release_unused once the old one is gone: what
    // neither the new scene's build nor a keep call asked for since begin_scene is dropped, and
    // the release listeners of its type hear of it first (to free device copies).
    static void begin_scene();
    static size_t release_unused();
    // Marks an asset (or every scene-scoped asset of that name) as still in use.
    template <class T>
    static void keep(const T* asset) {
        for (auto& [name, e] : cache_of<T>())
            if (e.asset.get() == asset) e.mark = mark_now();
    }
    static void keep_named(const std::string& name);
    // Listeners hear of an asset about to be released; the handle removes the listener.
    template <LoadableAsset T>
    static int on_release(std::function<void(const T&)> fn) {
        const int handle = next_listener();
        listeners_of<T>().emplace(handle, std::move(fn));
        return handle;
    }
    template <LoadableAsset T>
    static void remove_release_listener(int handle) {
        listeners_of<T>().erase(handle);
    }
    // Calls `fn` for every cached asset of a type.
    template <LoadableAsset T>
    static void for_each(const std::function<void(const T&)>& fn) {
        for (auto& [name, e] : cache_of<T>()) fn(*e.asset);
    }

private:
    template <class T>
    struct Entry {
        std::unique_ptr<T> asset;
        uint64_t mark = 0;  // the scene change it was last asked for in
    };
    template <class T>
    static std::filesystem::path file_for(const std::string& name) {
        if constexpr (requires { AssetLoader<T>::file(name); })
            return AssetLoader<T>::file(name);
        else
            return std::filesystem::path(name);
    }
    template <class T>
    static std::map<int, std::function<void(const T&)>>& listeners_of() {
        static std::map<int, std::function<void(const T&)>> listeners;
        return listeners;
    }
    template <class T>
    static std::map<std::string, Entry<T>>& cache_of() {
        static std::map<std::string, Entry<T>> cache;
        static bool registered = (register_type([] { cache.clear(); },
                                                [](const std::string& name) {
                                                    auto it = cache.find(name);
                                                    if (it != cache.end()) it->second.mark = mark_now();
                                                },
                                                [] {
                                                    size_t dropped = 0;
                                                    for (auto it = cache.begin(); it != cache.end();) {
                                                        if (it->second.mark == mark_now()) {
                                                            ++it;
                                                            continue;
                                                        }
                                                        for (auto& [h, fn] : listeners_of<T>())
                                                            fn(*it->second.asset);
                                                        it = cache.erase(it);
                                                        ++dropped;
                                                    }
                                                    return dropped;
                                                },
                                                scene_scoped<T>()),
                                  true);
        (void)registered;
        return cache;
    }
    template <class T>
    static constexpr bool scene_scoped() {
        if constexpr (requires { AssetLoader<T>::kSceneScoped; })
            return AssetLoader<T>::kSceneScoped;
        else
            return false;
    }
    static void register_type(void (*clear)(), void (*keep)(const std::string&), size_t (*release)(),
                              bool scene_scoped);
    static uint64_t mark_now();
    static int next_listener();
};

}  // namespace engine

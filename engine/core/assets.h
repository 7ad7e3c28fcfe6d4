#pragma once
// Assets: plain files under the assets folder, loaded once and cached by their path.
// A module makes a type loadable by specialising AssetLoader<T>.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace engine {

template <class T>
struct AssetLoader;  // static std::unique_ptr<T> load(const std::filesystem::path& file,
                     //                                const std::string& name, std::string* error);

template <class T>
concept LoadableAsset = requires(const std::filesystem::path& p, const std::string& n, std::string* e) {
    { AssetLoader<T>::load(p, n, e) } -> std::same_as<std::unique_ptr<T>>;
};

class Assets {
public:
    static void set_root(std::filesystem::path root);
    static const std::filesystem::path& root();
    // The file of an asset name ("sounds/shot.wav" -> <root>/sounds/shot.wav).
    static std::filesystem::path file(const std::string& name);

    // Loads (once) and returns the asset, or null with `error` naming the file and the fault.
    template <LoadableAsset T>
    static const T* get(const std::string& name, std::string* error = nullptr) {
        auto& cache = cache_of<T>();
        auto it = cache.find(name);
        if (it != cache.end()) return it->second.get();
        std::string err;
        auto loaded = AssetLoader<T>::load(file_for<T>(name), name, &err);
        if (!loaded) {
            if (error) *error = err;
            return nullptr;
        }
        const T* p = loaded.get();
        cache.emplace(name, std::move(loaded));
        return p;
    }

    // Drops every cached asset (tests that rewrite files).
    static void clear();

private:
    template <class T>
    static std::filesystem::path file_for(const std::string& name) {
        if constexpr (requires { AssetLoader<T>::file(name); })
            return AssetLoader<T>::file(name);
        else
            return file(name);
    }
    template <class T>
    static std::map<std::string, std::unique_ptr<T>>& cache_of() {
        static std::map<std::string, std::unique_ptr<T>> cache;
        static bool registered = (register_clear([] { cache.clear(); }), true);
        (void)registered;
        return cache;
    }
    static void register_clear(void (*fn)());
};

}  // namespace engine

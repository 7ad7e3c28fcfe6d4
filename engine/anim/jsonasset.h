#pragma once
// Shared loading of the JSON assets of the animation module (clips and controllers): files under
// assets/anims/, or the same documents written inline in a field. Internal to engine/anim.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/fields.h"
#include "engine/core/jsonfile.h"

namespace engine::anim {

// <folder>/<name>.json in the package (".json" is added unless the name has it).
std::filesystem::path json_asset_file(const std::string& folder, const std::string& name);
std::string file_label(const std::filesystem::path& file);

// Loads an asset file with T::parse(doc, name); a fault names the file (as asset_label shows it).
template <class T>
Result<std::unique_ptr<T>> load_json_asset(const std::filesystem::path& file, const std::string& name) {
    nlohmann::json doc;
    if (Status s = engine::read_json_asset(file.generic_string(), &doc); !s) return s;
    Result<std::unique_ptr<T>> out = T::parse(doc, name);
    if (!out) return Status::fail(file_label(file) + ": " + out.message());
    return out;
}

// Reads a field that names an asset, carries an inline document, or is null. Inline documents live
// for the whole run, one object per distinct document, so templates spawned many times share them.
template <class T>
std::string read_asset_field(const nlohmann::json& j, const T** out, const std::string& inline_name,
                             std::string_view expected) {
    if (j.is_null()) {
        *out = nullptr;
        return {};
    }
    if (j.is_string()) {
        Result<const T*> got = Assets::get<T>(j.get<std::string>());
        *out = got.value_or(nullptr);
        return got.message();
    }
    if (!j.is_object()) return fields::type_error(j, expected);
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<T>> store;
    std::string key = j.dump();
    std::lock_guard lock(mutex);
    auto it = store.find(key);
    if (it == store.end()) {
        Result<std::unique_ptr<T>> made = T::parse(j, std::string());
        if (!made) return "inline " + inline_name + ": " + made.message();
        it = store.emplace(key, std::move(made).value()).first;
    }
    *out = it->second.get();
    return {};
}

}  // namespace engine::anim

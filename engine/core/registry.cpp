/*
 * Turns the registrations recorded during static initialisation into a table of classes that can
 * be looked up by name or by C++ type. find and all first call finalize, which handles just the
 * registrations added since the last call and then copies base class entries into the new classes.
 * One lock guards the table. ClassInfo objects are kept for the life of the table, so the pointers
 * handed out stay valid.
 */
#include "engine/core/registry.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace engine {

namespace {

struct Table {
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name;
    std::unordered_map<std::type_index, ClassInfo*> by_type;
    std::vector<std::unique_ptr<ClassInfo>> bare;
    std::vector<std::unique_ptr<ClassInfo>> retired;  // game classes replaced by test doubles
    std::set<std::string> stand_ins;
    size_t built = 0;  // registrations already turned into classes
};

Table& table() {
    static Table t;
    return t;
}

// Recursive because find and all hold the lock while they call finalize, which takes it again.
std::recursive_mutex& table_mutex() {
    static std::recursive_mutex m;
    return m;
}

}  // namespace

const FieldInfo* ClassInfo::field(std::string_view name) const {
    auto it = field_index_.find(name);
    return it == field_index_.end() ? nullptr : &fields_[it->second];
}

const OpInfo* ClassInfo::op(std::string_view name) const {
    auto it = ops_.find(name);
    return it == ops_.end() ? nullptr : &it->second;
}

// A function-local static, so it exists by the time the first static initialiser in any source
// file adds to it.
std::vector<Registry::Pending>& Registry::pending() {
    static std::vector<Pending> p;
    return p;
}

void Registry::finalize() {
    std::lock_guard lock(table_mutex());
    Table& t = table();
    auto& p = pending();
    if (t.built == p.size()) return;
    std::vector<ClassInfo*> fresh;
    for (size_t i = t.built; i < p.size(); ++i) {
        auto info = std::unique_ptr<ClassInfo>(new ClassInfo());
        info->name_ = p[i].name;
        info->type_ = p[i].type;
        info->factory_ = p[i].factory;
        info->has_update_ = p[i].has_update;
        info->has_late_update_ = p[i].has_late_update;
        p[i].describe(*info);
        ClassInfo* raw = info.get();
        auto existing = t.by_name.find(raw->name_);
        if (existing != t.by_name.end()) {
            bool old_is_stand_in = t.stand_ins.count(raw->name_) > 0;
            if (p[i].stand_in && !old_is_stand_in) {
                // A test double replaces the game class of its name.
                t.by_type.erase(existing->second->type_);
                // Kept alive because fresh or an earlier caller may still hold a pointer to it.
                t.retired.push_back(std::move(existing->second));
                t.by_name.erase(existing);
            } else {
                if (!old_is_stand_in)
                    Log::error("registry: component class '" + raw->name_ + "' registered twice");
                continue;
            }
        }
        if (p[i].stand_in) t.stand_ins.insert(raw->name_);
        t.by_type[raw->type_] = raw;
        t.by_name.emplace(raw->name_, std::move(info));
        fresh.push_back(raw);
    }
    t.built = p.size();
    // Base classes: copy their fields and operations (a class's own entries win).
    std::function<void(ClassInfo*, int)> inherit = [&](ClassInfo* c, int depth) {
        // The depth limit ends a cycle of bases. An empty base_ means there is no base or its
        // entries are already copied.
        if (c->base_.empty() || depth > 16) return;
        auto it = t.by_name.find(c->base_);
        if (it == t.by_name.end()) {
            Log::error("registry: base class '" + c->base_ + "' of '" + c->name_ + "' is not registered");
            c->base_.clear();
            return;
        }
        ClassInfo* b = it->second.get();
        // The base is completed first, so with C on B on A, B already holds A's entries when C
        // copies from it.
        inherit(b, depth + 1);
        for (const auto& f : b->fields_) {
            if (c->field_index_.count(f.name)) continue;
            c->field_index_[f.name] = c->fields_.size();
            c->fields_.push_back(f);
        }
        for (const auto& [name, op] : b->ops_) c->ops_.emplace(name, op);
        c->base_.clear();
    };
    for (ClassInfo* c : fresh) inherit(c, 0);
}

const ClassInfo* Registry::find(std::string_view name) {
    std::lock_guard lock(table_mutex());
    finalize();
    auto& t = table();
    auto it = t.by_name.find(name);
    return it == t.by_name.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index type) {
    std::lock_guard lock(table_mutex());
    finalize();
    auto& t = table();
    auto it = t.by_type.find(type);
    return it == t.by_type.end() ? nullptr : it->second;
}

const ClassInfo& Registry::bare(std::type_index type, bool has_update, bool has_late_update) {
    std::lock_guard lock(table_mutex());
    auto& t = table();
    auto it = t.by_type.find(type);
    if (it != t.by_type.end()) return *it->second;
    // Only by_type and bare get the entry, so a lookup by name and all() do not see it; without a
    // factory it is not creatable either.
    auto info = std::unique_ptr<ClassInfo>(new ClassInfo());
    info->name_ = type.name();
    info->type_ = type;
    info->has_update_ = has_update;
    info->has_late_update_ = has_late_update;
    ClassInfo* raw = info.get();
    t.by_type[type] = raw;
    t.bare.push_back(std::move(info));
    return *raw;
}

std::vector<const ClassInfo*> Registry::all() {
    std::lock_guard lock(table_mutex());
    finalize();
    std::vector<const ClassInfo*> out;
    for (auto& [name, info] : table().by_name) out.push_back(info.get());
    return out;
}

bool call_operation(Component& c, std::string_view op, const Value& arg) {
    const OpInfo* info = c.class_info().op(op);
    if (!info) return false;
    info->call(c, arg);
    return true;
}

}  // namespace engine

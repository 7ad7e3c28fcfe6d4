#pragma once
// The component registry: every component class by its class name, with its tunable fields (set
// from scene data, read by probes) and the operations that messages, invocations and interface
// bindings call by name.
//
//   NS_REGISTER(playercontroller) {
//       c.field("jumpHeight", &playercontroller::jumpHeight);
//       c.op("Damage", &playercontroller::Damage);
//   }
//
// Registration only records a function; the class table is built when the first engine starts,
// so the order of static initialisation across files does not matter.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/value.h"

namespace engine {

using Json = nlohmann::json;

// Sets one field of a fresh component to a value read earlier.
using FieldReplay = std::function<void(Component&)>;

struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<std::string(Component&, const Json&, LoadContext&)> read;  // "" on success
    std::function<OrderedJson(const Component&)> write;
    // Reads like `read` and, on success, hands back in `replay` a step that gives another fresh
    // component of the class the same value without reading the data again (left empty for values
    // that cannot be copied). Only valid when the read resolved no object reference.
    std::function<std::string(Component&, const Json&, LoadContext&, FieldReplay* replay)> prepare;
};

// Lookups by string_view in maps keyed by std::string, without building a key.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

enum class ArgKind { None, Bool, Int, Float, String };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

class ClassInfo {
public:
    const std::string& name() const { return name_; }
    const FieldInfo* field(std::string_view name) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const OpInfo* op(std::string_view name) const;
    bool has_update() const { return has_update_; }
    bool has_late_update() const { return has_late_update_; }
    std::unique_ptr<Component> create() const { return factory_(); }
    bool creatable() const { return static_cast<bool>(factory_); }
    std::type_index type() const { return type_; }

private:
    friend class Registry;
    template <class T>
    friend class ClassBuilder;
    ClassInfo() : type_(typeid(void)) {}
    std::string name_;
    std::type_index type_;
    std::function<std::unique_ptr<Component>()> factory_;
    std::vector<FieldInfo> fields_;
    std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> field_index_;
    std::unordered_map<std::string, OpInfo, StringHash, std::equal_to<>> ops_;
    bool has_update_ = false;
    bool has_late_update_ = false;
    std::string base_;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Takes every field and operation of a registered base class.
    void base(std::string_view base_class) { info_.base_ = base_class; }

    template <class M>
    void field(std::string name, M T::*member) {
        using Traits = FieldTraits<M>;
        FieldInfo f;
        f.name = name;
        f.kind = Traits::kind();
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            return Traits::read(static_cast<T&>(c).*member, j, ctx);
        };
        f.write = [member](const Component& c) { return Traits::write(static_cast<const T&>(c).*member); };
        f.prepare = [member](Component& c, const Json& j, LoadContext& ctx, FieldReplay* replay) {
            M& slot = static_cast<T&>(c).*member;
            std::string err = Traits::read(slot, j, ctx);
            if constexpr (std::is_copy_assignable_v<M>) {
                if (err.empty())
                    *replay = [member, v = slot](Component& o) { static_cast<T&>(o).*member = v; };
            }
            return err;
        };
        add_field(std::move(f));
    }

    // A field read and written through accessors instead of a member.
    template <class V>
    void property(std::string name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        using Traits = FieldTraits<V>;
        FieldInfo f;
        f.name = name;
        f.kind = Traits::kind();
        f.read = [set](Component& c, const Json& j, LoadContext& ctx) {
            V v{};
            std::string err = Traits::read(v, j, ctx);
            if (err.empty()) set(static_cast<T&>(c), v);
            return err;
        };
        f.write = [get](const Component& c) { return Traits::write(get(static_cast<const T&>(c))); };
        f.prepare = [set](Component& c, const Json& j, LoadContext& ctx, FieldReplay* replay) {
            V v{};
            std::string err = Traits::read(v, j, ctx);
            if (err.empty()) {
                set(static_cast<T&>(c), v);
                if constexpr (std::is_copy_constructible_v<V>)
                    *replay = [set, v](Component& o) { set(static_cast<T&>(o), v); };
            }
            return err;
        };
        add_field(std::move(f));
    }

    void op(std::string name, void (T::*fn)()) {
        add_op(name, ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    void op(std::string name, void (T::*fn)(bool)) {
        add_op(name, ArgKind::Bool,
               [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.as_bool()); });
    }
    void op(std::string name, void (T::*fn)(int)) {
        add_op(name, ArgKind::Int,
               [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.as_int()); });
    }
    void op(std::string name, void (T::*fn)(float)) {
        add_op(name, ArgKind::Float,
               [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.as_float()); });
    }
    void op(std::string name, void (T::*fn)(std::string)) {
        add_op(name, ArgKind::String,
               [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.as_string()); });
    }
    void op(std::string name, void (T::*fn)(const std::string&)) {
        add_op(name, ArgKind::String,
               [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.as_string()); });
    }

private:
    void add_field(FieldInfo f) {
        info_.field_index_[f.name] = info_.fields_.size();
        info_.fields_.push_back(std::move(f));
    }
    void add_op(std::string name, ArgKind kind, std::function<void(Component&, const Value&)> call) {
        OpInfo o;
        o.name = name;
        o.arg = kind;
        o.call = std::move(call);
        info_.ops_[name] = std::move(o);
    }
    ClassInfo& info_;
};

class Registry {
public:
    // `stand_in`: a test double that takes the place of the game class of the same name, whichever
    // registers first.
    template <class T>
    static bool add(std::string name, void (*describe)(ClassBuilder<T>&), bool stand_in = false) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        Pending p;
        p.name = std::move(name);
        p.stand_in = stand_in;
        p.type = typeid(T);
        p.has_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        p.has_late_update = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            p.factory = [] { return std::unique_ptr<Component>(new T()); };
        }
        p.describe = [describe](ClassInfo& info) {
            ClassBuilder<T> b(info);
            describe(b);
        };
        pending().push_back(std::move(p));
        return true;
    }

    // Builds the class table from every registration (idempotent).
    static void finalize();
    static const ClassInfo* find(std::string_view name);
    static const ClassInfo* find(std::type_index type);
    // The class of T, registering a bare entry for classes that never registered (test helpers).
    template <class T>
    static const ClassInfo& of() {
        if (const ClassInfo* info = find(std::type_index(typeid(T)))) return *info;
        return bare(typeid(T), !std::is_same_v<decltype(&T::update), void (Component::*)()>,
                    !std::is_same_v<decltype(&T::late_update), void (Component::*)()>);
    }
    static std::vector<const ClassInfo*> all();

private:
    struct Pending {
        std::string name;
        std::type_index type = typeid(void);
        bool has_update = false;
        bool has_late_update = false;
        bool stand_in = false;
        std::function<std::unique_ptr<Component>()> factory;
        std::function<void(ClassInfo&)> describe;
    };
    static std::vector<Pending>& pending();
    static const ClassInfo& bare(std::type_index type, bool has_update, bool has_late_update);
};

// Calls an operation by name on one component; false when the class has no such operation.
bool call_operation(Component& c, std::string_view op, const Value& arg = {});

}  // namespace engine

#define NS_CONCAT_INNER(a, b) a##b
#define NS_CONCAT(a, b) NS_CONCAT_INNER(a, b)

// Registers component class TYPE under the name NAME; the block that follows describes it.
#define NS_REGISTER_AS(TYPE, NAME)                                                   \
    static void NS_CONCAT(ns_describe_, __LINE__)(::engine::ClassBuilder<TYPE> & c); \
    [[maybe_unused]] static const bool NS_CONCAT(ns_registered_, __LINE__) =         \
        ::engine::Registry::add<TYPE>(NAME, &NS_CONCAT(ns_describe_, __LINE__));     \
    static void NS_CONCAT(ns_describe_, __LINE__)([[maybe_unused]] ::engine::ClassBuilder<TYPE> & c)

#define NS_REGISTER(TYPE) NS_REGISTER_AS(TYPE, #TYPE)

// Registers a test double under the name of a game class, replacing that class in this executable.
#define NS_REGISTER_STAND_IN(TYPE, NAME)                                               \
    static void NS_CONCAT(ns_describe_, __LINE__)(::engine::ClassBuilder<TYPE> & c);   \
    [[maybe_unused]] static const bool NS_CONCAT(ns_registered_, __LINE__) =           \
        ::engine::Registry::add<TYPE>(NAME, &NS_CONCAT(ns_describe_, __LINE__), true); \
    static void NS_CONCAT(ns_describe_, __LINE__)([[maybe_unused]] ::engine::ClassBuilder<TYPE> & c)

#include "engine/core/object_inl.h"

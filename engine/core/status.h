#pragma once
// How the engine reports a fault: a Status (ok, or a message that names the file, the line or the
// field at fault), or a Result<T> (a value, or the Status saying why there is none). Both must be
// looked at: a fault dropped on the floor is a fault the player never hears of.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class [[nodiscard]] Status {
public:
    Status() = default;
    static Status ok() { return Status(); }
    static Status fail(std::string message) {
        Status s;
        s.ok_ = false;
        s.message_ = std::move(message);
        return s;
    }
    explicit operator bool() const { return ok_; }
    bool is_ok() const { return ok_; }
    const std::string& message() const { return message_; }
    // The same fault with `context` before its message ("instantiate: " + message); ok stays ok.
    Status prefixed(const std::string& context) const { return ok_ ? *this : fail(context + message_); }

private:
    bool ok_ = true;
    std::string message_;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // A failed status only: a result is either a value or the reason it has none.
    Result(Status fault) : status_(std::move(fault)) { assert(!status_); }

    explicit operator bool() const { return value_.has_value(); }
    bool is_ok() const { return value_.has_value(); }
    const Status& status() const { return status_; }
    const std::string& message() const { return status_.message(); }

    T& value() & {
        assert(value_);
        return *value_;
    }
    const T& value() const& {
        assert(value_);
        return *value_;
    }
    T&& value() && {
        assert(value_);
        return std::move(*value_);
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or `fallback` when there is none.
    T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace engine

#pragma once
// Result of a load or a parse: ok, or a message that names the file and the field at fault.

#include <string>
#include <utility>

namespace engine {

class Status {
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

private:
    bool ok_ = true;
    std::string message_;
};

}  // namespace engine

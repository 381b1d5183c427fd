#pragma once
// Failure messages that keep their short text and name the cause on a second line.
#include <cstring>
#include <string>

namespace vantum {

// text + "\n" + path + ": " + the system's reason for err.
inline std::string WithCause(const std::string& text, const std::string& path, int err) {
    return text + "\n" + path + ": " + std::strerror(err);
}

}  // namespace vantum

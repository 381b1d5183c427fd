#pragma once
// The files that running processes hold open, as the kernel lists them under /proc/PID/fd:
// a cleaner skips them, since removing a file in use frees nothing and may break its program.
// Only the processes this user may look at are seen (all of them for root).

#include <cstdint>
#include <string>
#include <unordered_set>

namespace vantum::cleaning {

class OpenFiles {
public:
    // Reads every /proc/PID/fd/N below procRoot (by device and inode of what each one names).
    static OpenFiles OfRunningProcesses(const std::string& procRoot = "/proc");
    void Add(std::uint64_t dev, std::uint64_t ino) { keys_.insert(Key{dev, ino}); }
    bool Contains(std::uint64_t dev, std::uint64_t ino) const { return keys_.count(Key{dev, ino}) != 0; }
    std::size_t Size() const { return keys_.size(); }

private:
    struct Key {
        std::uint64_t dev, ino;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.ino * 31 + k.dev); }
    };
    std::unordered_set<Key, KeyHash> keys_;
};

}  // namespace vantum::cleaning

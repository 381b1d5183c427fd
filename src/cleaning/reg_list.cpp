/*
 * Turns one key of the registry store into editor rows, deletes and adds entries in it, and writes
 * and checks backup files for it. Rows reads the key according to the list mode and renders values
 * with DataText. WriteRegistryBackup exports the key to a fresh .reg file. RegeditForKeyOnly reads
 * such a file back and accepts it only when every key it touches is the edited key or lies below
 * it, so a restore plan can be shown before it is applied.
 */
#include "cleaning/reg_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "cleaning/reg_export.h"

namespace vantum::cleaning {

namespace {

// Restore files larger than 16 MiB (16 << 20 bytes) are refused before they are read into memory.
constexpr size_t kRestoreMaxBytes = 16u << 20;

// Compares names ignoring ASCII case only: "Software" equals "SOFTWARE", but letters outside A-Z
// must match exactly.
bool SameKeyName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The path of a sub-key (the empty path is the root).
std::string Child(const std::string& key, const std::string& sub) { return key.empty() ? sub : key + "\\" + sub; }

// Strings are returned as they are, a DWORD in decimal, a multi-string joined with "; ", and
// binary or unknown data as upper-case hex pairs separated by spaces, e.g. bytes 0x0A 0xFF give
// "0A FF".
std::string DataText(const platform::RegValue& v) {
    static const char* hex = "0123456789ABCDEF";
    switch (v.type) {
        case platform::RegType::String:
        case platform::RegType::ExpandString: return v.text;
        case platform::RegType::Dword: return std::to_string(v.number);
        case platform::RegType::MultiString: {
            std::string out;
            for (const auto& s : v.strings) out += (out.empty() ? "" : "; ") + s;
            return out;
        }
        case platform::RegType::Binary:
        case platform::RegType::Other: {
            std::string out;
            for (unsigned char c : v.bytes) {
                if (!out.empty()) out += ' ';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            return out;
        }
    }
    return {};
}

}  // namespace

bool WriteRegistryBackup(const platform::RegistryStore& store, platform::RegRoot root, std::string_view key,
                         const std::string& stem, std::string* file, std::string* error) {
    // The stamp has minute resolution, so backups in the same minute share it and are told apart
    // by the "_2", "_3" counter below; after 999 tries the function gives up.
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "_%d_%m__%H_%M", &tm);
    for (int n = 1; n < 1000; ++n) {
        std::string name = stem + stamp + (n == 1 ? "" : "_" + std::to_string(n)) + ".reg";
        // Take the name first so that a backup of the same minute never replaces this one.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            if (error) *error = "Cannot create " + name + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        // The empty file only reserves the name; the export then writes it by name, and a failed
        // export removes the reservation so no empty backup remains.
        if (!ExportRegistryKey(store, root, key, name)) {
            ::unlink(name.c_str());
            if (error) *error = "Cannot write " + name;
            return false;
        }
        if (file) *file = name;
        return true;
    }
    if (error) *error = "No free name for a backup beside " + stem;
    return false;
}

std::optional<std::vector<RegImportKey>> RegeditForKeyOnly(const std::string& regFile, platform::RegRoot root,
                                                           std::string_view key, std::string* error,
                                                           bool withSubKeys) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<RegImportKey>> {
        if (error) *error = why;
        return std::nullopt;
    };
    struct stat st {};
    // Only a regular file is read, and its size is checked before reading, so a device or a huge
    // file is never loaded.
    if (::stat(regFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("Cannot open " + regFile);
    if (static_cast<std::uint64_t>(st.st_size) > kRestoreMaxBytes) return fail(regFile + " is too large for a backup");
    std::ifstream in(regFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail("Cannot read " + regFile);
    std::string why;
    auto keys = ParseRegedit4(text, &why);
    if (!keys) return fail(regFile + " is not a valid registry file, nothing is restored: " + why);
    for (const auto& k : *keys) {
        // A key below the edited one must continue with a backslash right after the edited key's
        // name: with key "Software\A", "Software\A\B" is below it while "Software\AB" is not.
        const bool below = withSubKeys && k.path.size() > key.size() + 1 && k.path[key.size()] == '\\' &&
                           SameKeyName(std::string_view(k.path).substr(0, key.size()), key);
        // One wrong key fails the whole file: another root, a key neither equal to nor below the
        // edited one, or any delete entry, even of the edited key.
        if (k.root != root || !(SameKeyName(k.path, key) || below) || k.remove) {
            std::string name = std::string(platform::RootName(k.root)) + (k.path.empty() ? "" : "\\" + k.path);
            if (name.size() > 200) name = name.substr(0, 200) + "...";
            return fail(regFile + (k.remove ? " deletes " : " writes to ") + name +
                        (withSubKeys ? ", not only the edited key and the keys below it; nothing is restored"
                                     : ", not only the values of the edited key; nothing is restored"));
        }
    }
    return keys;
}

std::vector<RegListRow> RegistryKeyList::Rows() const {
    std::vector<RegListRow> rows;
    auto contents = store_.OpenKey(root_, key_);
    if (!contents) return rows;
    switch (type_) {
        case TValueType::vtValueList:
            for (const auto& v : contents->values) rows.push_back({v.name, DataText(v), v.name});
            break;
        case TValueType::vtKeyList:
            for (const auto& sub : contents->subKeys) {
                std::string uninstall;
                // Each sub-key is opened to look for UninstallString; a sub-key that cannot be
                // opened or lacks it still gets a row with empty data.
                if (auto inner = store_.OpenKey(root_, Child(key_, sub)))
                    for (const auto& v : inner->values)
                        if (SameKeyName(v.name, "UninstallString")) uninstall = DataText(v);
                rows.push_back({sub, uninstall, sub});
            }
            break;
        case TValueType::vtFolderList:
            // The id "S\T" holds exactly one backslash, which is what Delete requires of
            // folder-list ids.
            for (const auto& sub : contents->subKeys)
                if (auto inner = store_.OpenKey(root_, Child(key_, sub)))
                    for (const auto& t : inner->subKeys) rows.push_back({sub, t, sub + "\\" + t});
            break;
    }
    return rows;
}

size_t RegistryKeyList::Delete(const std::vector<std::string>& ids) {
    size_t deleted = 0;
    store_.Update([&](platform::RegistryStore& s) {
        for (const auto& id : ids) {
            if (type_ == TValueType::vtValueList) {
                deleted += s.DeleteValue(root_, key_, id) ? 1 : 0;
                continue;
            }
            // A sub-key one level down (key list) or two (folder list), never the key itself.
            const auto separators = static_cast<size_t>(std::count(id.begin(), id.end(), '\\'));
            // Ids with the wrong number of backslashes are skipped, so the key itself or a deeper
            // key never reaches DeleteKey; in a key list "A\B" is ignored.
            if (id.empty() || separators != (type_ == TValueType::vtFolderList ? 1u : 0u)) continue;
            deleted += s.DeleteKey(root_, Child(key_, id)) ? 1 : 0;
        }
        return true;
    });
    return deleted;
}

bool RegistryKeyList::Add(const std::string& name, const std::string& value, std::string* error) {
    if (type_ != TValueType::vtValueList) {
        if (error) *error = "Entries are added to lists of values only";
        return false;
    }
    if (!KeyExists()) {
        if (error) *error = "The key " + std::string(platform::RootName(root_)) + "\\" + key_ + " does not exist";
        return false;
    }
    // The key is checked before writing so a missing key is reported by its full name; a refused
    // write reports the store's last error.
    if (store_.WriteString(root_, key_, name, value)) return true;
    if (error) *error = store_.LastError();
    return false;
}

}  // namespace vantum::cleaning

#pragma once
// The list a registry list editor shows: the values of one key of our registry store as rows of
// name and data text, with delete, add, backup and restore. Restoring reads a REGEDIT4 file and
// applies it only when every key in it is the edited key itself (shown first as a plan); adding
// writes the value only (no sub-key of the same name); a missing key is an empty list.

#include <optional>
#include <string>
#include <vector>

#include "cleaning/reg_import.h"
#include "platform/registry_store.h"

namespace vantum::cleaning {

// The list modes of the editor: the sub-keys of the key, each with its "UninstallString"; the
// values of the key; one row for each sub-key T of each sub-key S of the key (S, T).
enum class TValueType { vtKeyList, vtValueList, vtFolderList };

struct RegListRow {
    std::string name;  // the value's name (empty: the default value), or the sub-key's name
    std::string data;  // the value as text, the "UninstallString", or the inner sub-key's name
    std::string id;    // what Delete takes: the value's name, the sub-key's path below the key
};

// Writes a REGEDIT4 export of root\key to stem + "_dd_mm__hh_nn" + ".reg" (local time), or with
// "_2", "_3", ... before ".reg" when that name is taken: an earlier backup is never replaced.
bool WriteRegistryBackup(const platform::RegistryStore& store, platform::RegRoot root, std::string_view key,
                         const std::string& stem, std::string* file, std::string* error);

// The keys of a REGEDIT4 file, when each is root\key itself (or, withSubKeys, a key below it)
// and none is deleted; nullopt with the reason (naming the first other key) otherwise.
std::optional<std::vector<RegImportKey>> RegeditForKeyOnly(const std::string& regFile, platform::RegRoot root,
                                                           std::string_view key, std::string* error,
                                                           bool withSubKeys = false);

class RegistryKeyList {
public:
    RegistryKeyList(platform::RegistryStore& store, platform::RegRoot root, std::string key,
                    TValueType type = TValueType::vtValueList)
        : store_(store), root_(root), key_(std::move(key)), type_(type) {}

    const std::string& Key() const { return key_; }
    TValueType Type() const { return type_; }
    void SetType(TValueType type) { type_ = type; }
    bool KeyExists() const { return store_.KeyExists(root_, key_); }
    std::vector<RegListRow> Rows() const;
    // Deletes the rows with these ids: values, or sub-keys with everything below them; the
    // number deleted. Nothing when the key does not exist.
    size_t Delete(const std::vector<std::string>& ids);
    // Writes the string value (value lists only); false with the reason when the key does not
    // exist or the store refuses.
    bool Add(const std::string& name, const std::string& value, std::string* error);
    bool Backup(const std::string& stem, std::string* file, std::string* error) const {
        return WriteRegistryBackup(store_, root_, key_, stem, file, error);
    }
    std::optional<std::vector<RegImportKey>> PlanRestore(const std::string& regFile, std::string* error) const {
        return RegeditForKeyOnly(regFile, root_, key_, error, type_ != TValueType::vtValueList);
    }
    bool Restore(const std::vector<RegImportKey>& plan, std::string* error) { return ApplyRegedit4(store_, plan, error); }

private:
    platform::RegistryStore& store_;
    platform::RegRoot root_;
    std::string key_;
    TValueType type_;
};

}  // namespace vantum::cleaning

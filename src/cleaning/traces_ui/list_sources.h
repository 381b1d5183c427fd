#pragma once
// What the registry list editor edits: rows of a name and a text, with delete, add, backup and
// restore. One source is a key of our registry store, the other the desktop's autostart
// entries; both back up to REGEDIT4 files and restore only into their own key, after showing
// what the restore will write.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cleaning/autostart.h"
#include "cleaning/reg_list.h"

namespace vantum::cleaning {

class EditableList {
public:
    struct Row {
        QString name;
        QString data;
        std::string key;  // the name as stored (bytes), which Delete takes
    };
    virtual ~EditableList() = default;

    virtual std::vector<Row> Rows() const = 0;
    // Deletes the rows with these keys; false with the reasons of what stayed.
    virtual bool Delete(const std::vector<std::string>& keys, QString* error) = 0;
    // Adds an entry: name and the text typed for it.
    virtual bool Add(const QString& name, const QString& value, QString* error) = 0;
    // A new backup file stem + "_dd_mm__hh_nn" (+ "_N") + ".reg"; its name in *file.
    virtual bool Backup(const QString& stem, QString* file, QString* error) const = 0;
    // What restoring the file would do, one line a change; nullopt with the reason when the
    // file is refused. The plan is kept for ApplyRestore.
    virtual std::optional<QStringList> PlanRestore(const QString& regFile, QString* error) = 0;
    virtual bool ApplyRestore(QString* error) = 0;
    // The file a row stands for, for showing it in the file manager (never run); empty if none.
    virtual QString FileOf(const Row& row) const = 0;
    // The list mode; a source that has one list only refuses the others.
    virtual TValueType ValueType() const { return TValueType::vtValueList; }
    virtual bool SetValueType(TValueType type) { return type == TValueType::vtValueList; }
    // Where the list really lives when that is not the registry key the editor names (shown in
    // the editor's status bar); empty for a key of our registry store.
    virtual QString Location() const { return {}; }
};

// The values of one key of a registry store.
class RegistryListSource : public EditableList {
public:
    RegistryListSource(platform::RegistryStore& store, platform::RegRoot root, std::string key,
                       TValueType type = TValueType::vtValueList)
        : list_(store, root, std::move(key), type) {}

    std::vector<Row> Rows() const override;
    bool Delete(const std::vector<std::string>& keys, QString* error) override;
    bool Add(const QString& name, const QString& value, QString* error) override;
    bool Backup(const QString& stem, QString* file, QString* error) const override;
    std::optional<QStringList> PlanRestore(const QString& regFile, QString* error) override;
    bool ApplyRestore(QString* error) override;
    QString FileOf(const Row& row) const override;
    TValueType ValueType() const override { return list_.Type(); }
    bool SetValueType(TValueType type) override {
        list_.SetType(type);
        return true;
    }

private:
    RegistryKeyList list_;
    std::vector<RegImportKey> plan_;
};

// The XDG autostart entries: name = the entry's file name, data = its command line.
class AutostartListSource : public EditableList {
public:
    explicit AutostartListSource(XdgAutostart autostart) : autostart_(std::move(autostart)) {}

    std::vector<Row> Rows() const override;
    bool Delete(const std::vector<std::string>& keys, QString* error) override;
    // value is a command line as typed (quotes group words), or the path of one program.
    bool Add(const QString& name, const QString& value, QString* error) override;
    bool Backup(const QString& stem, QString* file, QString* error) const override;
    std::optional<QStringList> PlanRestore(const QString& regFile, QString* error) override;
    bool ApplyRestore(QString* error) override;
    QString FileOf(const Row& row) const override;
    // The user's autostart folder, the home folder written as "~".
    QString Location() const override;

private:
    XdgAutostart autostart_;
    std::optional<XdgAutostart::RestorePlan> plan_;
};

}  // namespace vantum::cleaning

/*
 * Adapts a registry-backed list and the autostart entries to EditableList's row, delete, add,
 * backup and restore calls, converting between std::string and QString. Paths go through
 * gui::ToBytes/FromBytes, and other text through QString's UTF-8 conversion. Restoring is done in
 * two steps: PlanRestore keeps the plan in plan_ and returns readable lines for confirmation, then
 * ApplyRestore carries out that kept plan. Errors come back through an optional QString*, which
 * Fail fills while returning false.
 */
#include "cleaning/traces_ui/list_sources.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "gui/path_text.h"

namespace vantum::cleaning {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

bool Fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// String and expandable-string values show their text and DWORD values show their number. Any
// other type shows only its byte count.
QString ValueText(const platform::RegValue& v) {
    switch (v.type) {
        case platform::RegType::String:
        case platform::RegType::ExpandString: return Text(v.text);
        case platform::RegType::Dword: return QString::number(v.number);
        default: return QStringLiteral("(%1 bytes of data)").arg(v.bytes.size());
    }
}

}  // namespace

std::vector<EditableList::Row> RegistryListSource::Rows() const {
    std::vector<Row> rows;
    // The row key is the list's id, which is what Delete later receives.
    for (const auto& r : list_.Rows()) rows.push_back({Text(r.name), Text(r.data), r.id});
    return rows;
}

bool RegistryListSource::Delete(const std::vector<std::string>& keys, QString* error) {
    // A missing key fails before anything is deleted.
    if (!list_.KeyExists()) return Fail(error, QStringLiteral("The registry key does not exist."));
    const size_t done = list_.Delete(keys);
    if (done == keys.size()) return true;
    // Partial success is reported as a count: deleting 2 of 5 gives "3 of 5 values could not be
    // deleted."
    return Fail(error, QStringLiteral("%1 of %2 values could not be deleted.").arg(keys.size() - done).arg(keys.size()));
}

bool RegistryListSource::Add(const QString& name, const QString& value, QString* error) {
    std::string why;
    if (list_.Add(name.toStdString(), value.toStdString(), &why)) return true;
    return Fail(error, Text(why));
}

bool RegistryListSource::Backup(const QString& stem, QString* file, QString* error) const {
    std::string f, why;
    if (!list_.Backup(gui::ToBytes(stem), &f, &why)) return Fail(error, gui::FromBytes(why));
    if (file) *file = gui::FromBytes(f);
    return true;
}

std::optional<QStringList> RegistryListSource::PlanRestore(const QString& regFile, QString* error) {
    std::string why;
    auto plan = list_.PlanRestore(gui::ToBytes(regFile), &why);
    // On failure plan_ keeps whatever an earlier successful call stored.
    if (!plan) {
        Fail(error, gui::FromBytes(why));
        return std::nullopt;
    }
    plan_ = std::move(*plan);
    QStringList lines;
    const size_t keyLength = list_.Key().size();
    for (const auto& key : plan_) {
        // Keys below the edited one (key and folder lists) are named by their path below it.
        const QString where = key.path.size() > keyLength ? Text(key.path.substr(keyLength + 1)) + QStringLiteral(": ")
                                                          : QString();
        // A sub-key with no values still gets a line of its own, so its creation shows in the
        // plan.
        if (!where.isEmpty() && key.values.empty()) lines << QStringLiteral("key %1").arg(where.chopped(2));
        for (const auto& v : key.values) {
            // The unnamed default value is shown as "@".
            const QString name = where + (v.value.name.empty() ? QStringLiteral("@") : Text(v.value.name));
            if (v.remove) lines << QStringLiteral("delete %1").arg(name);
            else lines << QStringLiteral("%1 = %2").arg(name, ValueText(v.value));
        }
    }
    return lines;
}

bool RegistryListSource::ApplyRestore(QString* error) {
    std::string why;
    if (list_.Restore(plan_, &why)) return true;
    return Fail(error, Text(why));
}

QString RegistryListSource::FileOf(const Row& row) const {
    // Media lists hold file paths; anything else (URLs, command lines) names no file of ours.
    const QFileInfo info(row.data);
    return info.isAbsolute() && info.exists() ? info.absoluteFilePath() : QString();
}

std::vector<EditableList::Row> AutostartListSource::Rows() const {
    std::vector<Row> rows;
    // The name column shows the entry id and the data column shows its exec line.
    for (const auto& e : autostart_.List()) rows.push_back({gui::FromBytes(e.id), Text(e.exec), e.id});
    return rows;
}

bool AutostartListSource::Delete(const std::vector<std::string>& keys, QString* error) {
    QStringList problems;
    // Every id is tried even after a failure. The reasons are then joined into the error, one per
    // line.
    for (const auto& id : keys) {
        std::string why;
        if (!autostart_.Delete(id, &why)) problems << gui::FromBytes(why);
    }
    if (problems.isEmpty()) return true;
    return Fail(error, problems.join(QLatin1Char('\n')));
}

bool AutostartListSource::Add(const QString& name, const QString& value, QString* error) {
    const QString line = value.trimmed();
    if (line.isEmpty()) return Fail(error, QStringLiteral("Give the command line of the program to start."));
    // A path picked with "..." may hold blanks: it is one argument, not a command line.
    QStringList args = QFileInfo(line).isAbsolute() && QFileInfo::exists(line) ? QStringList{line}
                                                                                 : QProcess::splitCommand(line);
    if (args.isEmpty()) return Fail(error, QStringLiteral("The command line has an unclosed quote."));
    std::vector<std::string> argv;
    for (const auto& a : args) argv.push_back(gui::ToBytes(a));
    std::string why;
    if (autostart_.Add(name.trimmed().toStdString(), ExecFromArguments(argv), nullptr, &why)) return true;
    return Fail(error, gui::FromBytes(why));
}

bool AutostartListSource::Backup(const QString& stem, QString* file, QString* error) const {
    std::string f, why;
    if (!autostart_.Backup(gui::ToBytes(stem), &f, &why)) return Fail(error, gui::FromBytes(why));
    if (file) *file = gui::FromBytes(f);
    return true;
}

std::optional<QStringList> AutostartListSource::PlanRestore(const QString& regFile, QString* error) {
    std::string why;
    // Unlike the registry source, a failed plan clears plan_, because the optional result is
    // assigned directly.
    plan_ = autostart_.PlanRestore(gui::ToBytes(regFile), &why);
    if (!plan_) {
        Fail(error, gui::FromBytes(why));
        return std::nullopt;
    }
    QStringList lines;
    // The lines are listed as additions first, then changes, then removals.
    for (const auto& [id, exec] : plan_->add) lines << QStringLiteral("add %1: %2").arg(gui::FromBytes(id), Text(exec));
    for (const auto& [id, exec] : plan_->replace)
        lines << QStringLiteral("change %1: %2").arg(gui::FromBytes(id), Text(exec));
    for (const auto& id : plan_->remove) lines << QStringLiteral("remove %1").arg(gui::FromBytes(id));
    return lines;
}

bool AutostartListSource::ApplyRestore(QString* error) {
    if (!plan_) return Fail(error, QStringLiteral("Nothing to restore."));
    std::string why;
    const bool ok = autostart_.Restore(*plan_, &why);
    // The plan is dropped whether or not the restore worked, so applying again needs a new
    // PlanRestore.
    plan_.reset();
    return ok || Fail(error, gui::FromBytes(why));
}

QString AutostartListSource::Location() const {
    const QString folder = gui::FromBytes(autostart_.UserFolder());
    const QString home = QDir::homePath();
    // For example, home /home/u and folder /home/u/.config/autostart give "~/.config/autostart".
    // The trailing '/' in the prefix test keeps /home/u2 from matching, and a home of "/" is never
    // shortened.
    if (home != QLatin1String("/") && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

QString AutostartListSource::FileOf(const Row& row) const {
    // The entry is looked up by id in a fresh listing, so an entry removed since the rows were
    // built gives an empty path.
    for (const auto& e : autostart_.List())
        if (e.id == row.key) return gui::FromBytes(e.file);
    return {};
}

}  // namespace vantum::cleaning

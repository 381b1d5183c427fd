#pragma once
// The registry list editor: the entries of one list (a key of our registry store, or the
// desktop's autostart entries) in two columns, with delete, add, backup to a REGEDIT4 file and
// restore from one. A row's text is never run: a double click shows the row's file in the file
// manager at most.

#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "cleaning/traces_ui/list_sources.h"

class QAction;
class QLabel;
class QToolButton;
class QTreeWidget;

namespace vantum {
class Prompts;
}

namespace vantum::cleaning {

inline constexpr const char* kRegDeleteQuestion =
    "It is a good idea to do a backup of this \r\nregistry section before manipulating any item!\r\n"
    "Do you really want to delete this registry Item?";
inline constexpr const char* kRegDeleteUninstallQuestion = "Do you really want to delete this Uninstall File?";
inline constexpr const char* kRegKeysDeleted = "Registry Key and all Subkeys have been deleted";
inline constexpr const char* kRegNothingSelected = "No entry is selected.";
inline constexpr const char* kRegListHint =
    "List of Reg Key of one relevant Section\r\nDelete items using right mouse click menu \r\nor toolbar button.\r\n"
    " \r\nDblclk to show the item's file in the file manager";

class TRegEditorForm : public QDialog {
    Q_OBJECT
public:
    // Asks for a new entry, given the examples (the last row); nullopt when cancelled.
    using EntryAsker = std::function<std::optional<std::pair<QString, QString>>(const QString&, const QString&)>;
    // Shows a file in the file manager.
    using FileShower = std::function<void(const QString& file)>;

    TRegEditorForm(std::unique_ptr<EditableList> source, Prompts& prompts, QWidget* parent = nullptr);
    ~TRegEditorForm() override;

    // The properties, set before the editor is shown.
    void SetKey(const QString& key) { key_ = key; }
    const QString& Key() const { return key_; }
    void SetTitle(const QString& title) { title_ = title; }
    void SetRootKeyAsString(const QString& root) { rootName_ = root; }
    const QString& RootKeyAsString() const { return rootName_; }
    void SetFirstColWidth(int w) { firstWidth_ = w; }
    void SetSecondColWidth(int w) { secondWidth_ = w; }
    void SetFirstColCaption(const QString& caption);
    void SetSecondColCaption(const QString& caption);
    void SetBackupPath(const QString& stem) { backupPath_ = stem; }
    const QString& BackupPath() const { return backupPath_; }
    void SetBackCol(const QColor& colour);
    // The list mode; false (and the mode unchanged) when the list has no such mode. The list
    // is filled anew when the editor is shown.
    bool SetValueType(TValueType type);
    TValueType ValueType() const { return source_->ValueType(); }

    void SetEntryAsker(EntryAsker asker) { askEntry_ = std::move(asker); }
    void SetFileShower(FileShower shower) { showFile_ = std::move(shower); }

    // The commands (also run by the buttons and the pop-up menu).
    void Fill();
    void DeleteSelected();
    void AddEntry();
    void BackupKey();
    void RestoreBackup();
    void SortByColumn(int column);
    void ShowRowFile(int row);

    QTreeWidget* List() const { return list_; }
    QLabel* StatusText() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyColour();
    // The status bar's text: the root and key, or where the list really lives.
    QString Where() const;

    std::unique_ptr<EditableList> source_;
    Prompts& prompts_;
    QString key_, title_, rootName_, backupPath_;
    int firstWidth_ = 100, secondWidth_ = 600;
    QColor backCol_;
    EntryAsker askEntry_;
    FileShower showFile_;
    QTreeWidget* list_;
    QLabel* status_;
    QAction* actDelKey_;
    QAction* actAdd_;
};

}  // namespace vantum::cleaning

#pragma once
// The recent documents editor: every entry of the desktop's recent-documents lists (GTK's
// recently-used.xbel and KDE's RecentDocuments) with its target and date; entries are picked by
// hand or by a text search and removed from their lists. The documents themselves are never
// touched.

#include <QDialog>
#include <string>

#include "cleaning/recent_documents.h"

class QAction;
class QTreeWidget;

namespace vantum {
class Prompts;
}

namespace vantum::cleaning {

inline constexpr const char* kRecentDeleteQuestion =
    "You are about to remove the following entries from the list of recent documents "
    "(the documents themselves stay):\r\n\r\n";
inline constexpr const char* kRecentNothingSelected = "No entry is selected.";

class TRecentFiles : public QDialog {
    Q_OBJECT
public:
    // dataHome: $XDG_DATA_HOME (or ~/.local/share); home: $HOME.
    TRecentFiles(Prompts& prompts, std::string dataHome, std::string home, QWidget* parent = nullptr);

    // Reads the lists again and shows them.
    void Reload();
    void DeleteSelected();
    void SearchAndSelect();

    QTreeWidget* List() const { return list_; }
    const RecentDocuments& Documents() const { return docs_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Prompts& prompts_;
    std::string dataHome_, home_;
    RecentDocuments docs_;
    QTreeWidget* list_;
};

}  // namespace vantum::cleaning

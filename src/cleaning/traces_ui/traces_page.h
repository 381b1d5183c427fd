#pragma once
// The traces page: a grid of large buttons that clean the traces of browsing and of the
// desktop's recent lists in one click, start system tools, and open the same traces for
// editing. The page only shows the buttons; whoever puts it into a window connects them.

#include <QWidget>
#include <map>
#include <string>
#include <string_view>

class QToolButton;

namespace vantum::cleaning {

struct TracesButton {
    const char* name;     // object name
    const char* caption;
    const char* hint;
};

// In their rows, four rows of five.
inline constexpr TracesButton kTracesButtons[] = {
    {"SpeedButton20", "Delete browser cache", "Delete the web browsers' caches"},
    {"SpeedButton2", "Clean browser History", "Cleans history of the web browsers"},
    {"SpeedButton6", "Clean document history", "Clean recently used document list"},
    {"SpeedButton19", "Clean media pl. history", "Clear media player history"},
    {"SpeedButton18", "Clean typed URLs", "Clean up last used URLs of the browser"},

    {"SpeedButton28", "Clean temp folder", "Delete the files in the temp folders listed on the temp page"},
    {"SpeedButton1", "Empty trash", "Empty trash"},
    {"SpeedButton17", "Open uninstall service", "Open uninstall service"},
    {"SpeedButton16", "Defrag", "Starts defrag"},
    {"SpeedButton11", "HD cleanup", "Start hard disk clean up"},

    {"EditCacheBtn", "Edit browser cache", "Open browser cache \r\nfor editing"},
    {"EditHistoryBtn", "Edit browser History", "Opens History\r\nfor editing"},
    {"EditDocumentBtn", "Edit document history",
     "Open list of used files\r\nfor editing\r\nThe desktop keeps +100 short\r\ncuts of files opend recently\r\n"
     "Here you can see them"},
    {"EditMediaBtn", "Edit media player history", "Open media player history\r\nfor editing"},
    {"EditURLBtn", "Edit typed URLs", "Show last used URLs \r\nof the browser\r\nfor editing"},

    {"EditFavoritesBtn", "Edit browser Favorites", "Show browser favorites\r\nfor editing"},
    {"EditCookybtn", "Edit cookies", "Show internet cookies \r\nfor editing"},
    {"EditAutostartBtn", "Edit autostart list",
     "Opens list of files\r\nwhich starts when\r\nthe desktop starts\r\n\r\nEdit entries to speed\r\nup desktop start"},
    {"schredderbtn", "File shredder", "Shredder selected files \r\nwithout traces"},
    {"CleanAllBut", "Clean all",
     "All (optional) clean up functions\r\nat once:\r\nClean history\r\nClean cache\r\nClean recent documents\r\n"
     "Clean media history\r\nClean typed URLs\r\nClean temp files\r\nEmpty trash\r\n"},
};

class TracesPage : public QWidget {
    Q_OBJECT
public:
    explicit TracesPage(QWidget* parent = nullptr);

    // The button with that object name; null for another name.
    QToolButton* Button(std::string_view name) const;
    // Disables the button; its tool tip says why.
    void Disable(std::string_view name, const QString& reason);

private:
    std::map<std::string, QToolButton*, std::less<>> buttons_;
};

}  // namespace vantum::cleaning

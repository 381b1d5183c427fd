/*
 * Wires the traces page's buttons and the window's cleaner actions to cleaners, system tools and
 * editors, and wraps each cleaner as a Part: a label, a run function taking listOnly, and an
 * optional note. Single buttons go through RunOne, which runs one part for real and hands its
 * report to Report. EmptyTrash and CleanAll first run their parts with listOnly true to measure
 * them, ask once through Prompts, then run them again for real. The registry store is created
 * lazily by Store and shared by the media cleaner and the media editor. Editors open window-modal
 * and delete themselves when closed.
 */
#include "app/traces_controller.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

#include "app/color_scheme.h"
#include "cleaning/traces_ui/list_sources.h"
#include "cleaning/traces_ui/recent_files_form.h"
#include "cleaning/traces_ui/reg_editor_form.h"
#include "cleaning/traces_ui/traces_page.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "platform/registry_store.h"
#include "platform/trash.h"
#include "settings/ini_file.h"
#include "settings/settings_keys.h"

namespace vantum::app {

namespace {

// Shared by MediaPart's cleaner and OpenMediaEditor, so the editor lists the same key that "Clean
// media" clears.
constexpr std::string_view kMediaKey = "Software\\Microsoft\\MediaPlayer\\Player\\RecentFileList";
// One budget of skipped lines for a whole report, shared by all its parts; see Report.
constexpr int kReportLines = 25;
// Skipped lines shown under each part in CleanAll's question; past this, one summary line gives
// the count of the rest.
constexpr int kQuestionSkips = 5;  // per part

// The hourglass for as long as a cleaner runs, also when it fails.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    // Not copyable, so each override cursor that is set is restored exactly once.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

QString Size(std::uint64_t bytes) { return QLocale().formattedDataSize(static_cast<qint64>(bytes)); }

// The unit is singular only for exactly one item: items 1 gives "1 item, " and items 0 gives "0
// items, ", each followed by the Size text.
QString Amount(const cleaning::CleanReport& r) {
    const QString unit = r.items == 1 ? QStringLiteral("item") : QStringLiteral("items");
    return QStringLiteral("%1 %2, %3").arg(QString::number(r.items), unit, Size(r.bytesFreed));
}

// Appends one prefixed line per entry while the budget lasts, decrementing it once per line and
// once more on the entry that finds it spent. With budget 5 and 7 entries, five lines are added
// and budget ends at -1; with exactly 5 entries it ends at 0. Callers read budget < 0 as "some
// lines were left out".
void AppendLines(QStringList& out, const std::vector<std::string>& lines, const QString& prefix, int& budget) {
    for (const auto& l : lines) {
        if (budget-- <= 0) return;
        out << prefix + gui::FromBytes(l);
    }
}

}  // namespace

// Parts and Desktop are moved in, though page and prompts stay references to the caller's objects.
// The cleaners list is built once from the desktop's folders and looked up by name in Cleaner.
TracesController::TracesController(Parts parts, Desktop desktop)
    : p_(std::move(parts)), desktop_(std::move(desktop)), cleaners_(cleaning::TraceCleaners(desktop_.folders)) {
    // Empty program hooks fall back to a PATH lookup and a detached start, so a Desktop only needs
    // to set the hooks it replaces.
    if (!desktop_.findProgram) desktop_.findProgram = [](const QString& n) { return QStandardPaths::findExecutable(n); };
    if (!desktop_.startProgram)
        desktop_.startProgram = [](const QString& program, const QStringList& args) {
            return QProcess::startDetached(program, args);
        };
    cleaning::TracesPage& page = p_.page;
    // Connects a page button's clicked signal with this as the context object, so the connection
    // ends when the controller is destroyed.
    auto on = [&](std::string_view name, auto slot) {
        connect(page.Button(name), &QToolButton::clicked, this, slot);
    };
    // The first row shows the window's actions; each button keeps the page's icon.
    const Actions& a = p_.actions;
    const std::pair<QAction*, std::string_view> shown[] = {{a.clearCache, "SpeedButton20"},
                                                           {a.cleanHistory, "SpeedButton2"},
                                                           {a.clearDocs, "SpeedButton6"},
                                                           {a.clearMedia, "SpeedButton19"},
                                                           {a.clearUrl, "SpeedButton18"}};
    // The page's icon is copied to the action before setDefaultAction, because a tool button with
    // a default action takes its icon from that action and would otherwise lose the page's own.
    for (const auto& [action, name] : shown) {
        QToolButton* button = page.Button(name);
        action->setIcon(button->icon());
        button->setDefaultAction(action);
    }
    // Triggering an action, from its button or from the window's menu, runs a single cleaner.
    // clearUrl gets no handler and stays disabled, with the reason as its tips.
    connect(a.clearCache, &QAction::triggered, this, [this] { CleanBrowserCache(); });
    connect(a.cleanHistory, &QAction::triggered, this, [this] { CleanBrowserHistory(); });
    connect(a.clearDocs, &QAction::triggered, this, [this] { CleanDocuments(); });
    connect(a.clearMedia, &QAction::triggered, this, [this] { CleanMedia(); });
    a.clearUrl->setEnabled(false);
    a.clearUrl->setToolTip(QString::fromLatin1(kNoTypedUrls));
    a.clearUrl->setStatusTip(QString::fromLatin1(kNoTypedUrls));
    // The history, favourites and cookie buttons all open the profile folder, as the tooltips
    // appended below state; only the cache button opens the cache folder.
    on("SpeedButton1", [this] { EmptyTrash(); });
    on("EditCacheBtn", [this] { OpenBrowserFolder(true); });
    on("EditHistoryBtn", [this] { OpenBrowserFolder(false); });
    on("EditFavoritesBtn", [this] { OpenBrowserFolder(false); });
    on("EditCookybtn", [this] { OpenBrowserFolder(false); });
    on("EditDocumentBtn", [this] { OpenRecentDocuments(); });
    on("EditMediaBtn", [this] { OpenMediaEditor(); });
    on("EditAutostartBtn", [this] { OpenAutostartEditor(); });
    on("CleanAllBut", [this] { CleanAll(); });
    page.Disable("EditURLBtn", QString::fromLatin1(kNoTypedUrls));
    page.Disable("SpeedButton16", QString::fromLatin1(kNoDefrag));
    // These two are handled outside this controller, which only emits a signal for each.
    on("SpeedButton28", [this] { emit tempFoldersCleanRequested(); });
    on("schredderbtn", [this] { emit shredderRequested(); });
    page.Button("EditHistoryBtn")->setToolTip(page.Button("EditHistoryBtn")->toolTip() +
                                              QStringLiteral("\r\n(the browser's profile folder)"));
    page.Button("EditFavoritesBtn")->setToolTip(page.Button("EditFavoritesBtn")->toolTip() +
                                                QStringLiteral("\r\n(the browser's profile folder)"));
    page.Button("EditCookybtn")->setToolTip(page.Button("EditCookybtn")->toolTip() +
                                            QStringLiteral("\r\n(the browser's profile folder)"));
    // The tool buttons are connected or disabled according to what is installed when the
    // controller is built; a tool installed later is not picked up.
    SetUpTools();
    // ToolButton14 is optional. When present, it mirrors the page's Clean all button, taking its
    // tooltip and running the same CleanAll.
    if (p_.cleanAllButton) {
        p_.cleanAllButton->setEnabled(true);
        p_.cleanAllButton->setToolTip(page.Button("CleanAllBut")->toolTip());
        connect(p_.cleanAllButton, &QToolButton::clicked, this, [this] { CleanAll(); });
    }
}

TracesController::~TracesController() = default;

void TracesController::SetUpTools() {
    struct Tool {
        const char* button;
        std::vector<const char*> programs;
        const char* missing;
    };
    const Tool tools[] = {
        {"SpeedButton17", {"gnome-software", "plasma-discover"},
         "No software centre (gnome-software or plasma-discover) is installed."},
        {"SpeedButton11", {"bleachbit"}, "BleachBit, the disk clean-up tool this button starts, is not installed."},
    };
    for (const Tool& t : tools) {
        QString found;
        // Candidates are tried in order and the first non-empty path wins. Once one is found the
        // rest are not looked up, so with both installed the gnome-software path is used.
        for (const char* program : t.programs)
            if (found.isEmpty()) found = desktop_.findProgram(QString::fromLatin1(program));
        QToolButton* button = p_.page.Button(t.button);
        // When no candidate is found, the button is disabled with the reason and gets no click
        // handler.
        if (found.isEmpty()) {
            p_.page.Disable(t.button, QString::fromLatin1(t.missing));
            continue;
        }
        // The tooltip names the file found: a path ending in /bleachbit adds " (bleachbit)". The
        // lambda keeps its own copy of the full path.
        button->setToolTip(button->toolTip() + QStringLiteral(" (%1)").arg(QFileInfo(found).fileName()));
        connect(button, &QToolButton::clicked, this, [this, found] { StartTool(found); });
    }
}

void TracesController::StartTool(const QString& program) {
    // Started without arguments; a false return from the hook is the only failure reported.
    if (!desktop_.startProgram(program, {}))
        p_.prompts.Message(QStringLiteral("%1 could not be started.").arg(program), Prompts::Kind::Error);
}

// A name not among the constructor's cleaners yields a cleaner that does nothing and returns a
// default-constructed report, so the part still appears in previews and reports.
std::function<cleaning::CleanReport(bool)> TracesController::Cleaner(std::string_view name) const {
    for (const auto& c : cleaners_)
        if (c.name == name) return c.run;
    return [](bool) { return cleaning::CleanReport{}; };
}

TracesController::Part TracesController::CachePart() const {
    return {QStringLiteral("browser caches"), Cleaner("browser-cache"), {}};
}
TracesController::Part TracesController::HistoryPart() const {
    return {QStringLiteral("browser histories"), Cleaner("browser-history"), {}};
}
TracesController::Part TracesController::DocumentsPart() const {
    return {QStringLiteral("recently used documents"), Cleaner("recent-documents"), {}};
}
TracesController::Part TracesController::MediaPart(bool recentEntries) {
    // After the recent documents are cleaned there are no media entries left among them: not
    // counting them twice keeps "Clean all"'s preview right.
    const std::string configHome = desktop_.folders.browsers.configHome;
    // With recentEntries true, the "media-history" cleaner over the recent lists is used. With
    // false, only VLC's list is used, and configHome is copied into the lambda so the lambda does
    // not depend on this.
    auto media = recentEntries ? Cleaner("media-history") : [configHome](bool listOnly) {
        return cleaning::CleanVlcRecentMedia(configHome, listOnly);
    };
    // The registry values under kMediaKey are added in either case. Capturing this means Store()
    // is called when the part runs, creating the store at that point if needed.
    return {QStringLiteral("media players' recent files"), [this, media](bool listOnly) {
                cleaning::CleanReport r = media(listOnly);
                r.Add(cleaning::ClearRegistryValues(Store(), platform::RegRoot::CurrentUser, kMediaKey, listOnly));
                return r;
            },
            {}};
}
TracesController::Part TracesController::TrashPart() const {
    const std::string home = desktop_.homeTrash;
    return {QStringLiteral("the trash"), [home](bool listOnly) {
                // The trash is built on each run, so every preview and every real run looks at it
                // afresh. An empty homeTrash means the user's default trash.
                platform::Trash trash = home.empty() ? platform::Trash() : platform::Trash(home);
                return cleaning::EmptyTrashes(trash, listOnly);
            },
            {}};
}

// Uses the caller's tempFolders function as it is; CleanAll checks that it is non-null before
// calling this. The note says where the files go.
TracesController::Part TracesController::TempFoldersPart(bool trashEmptiedNext) const {
    return {QStringLiteral("files in the temp folders"), p_.tempFolders,
            trashEmptiedNext ? QStringLiteral("moved to the trash, which is emptied next")
                             : QStringLiteral("moved to the trash")};
}

bool TracesController::NoBrowser() const {
    // Finding any profile means a browser exists, and only in that case is no message shown.
    if (!cleaning::FindBrowserProfiles(desktop_.folders.browsers).empty()) return false;
    p_.prompts.Message(QString::fromLatin1(kNoBrowser), Prompts::Kind::Information);
    return true;
}

void TracesController::CleanBrowserCache() {
    if (!NoBrowser()) RunOne(CachePart());
}
void TracesController::CleanBrowserHistory() {
    if (!NoBrowser()) RunOne(HistoryPart());
}
void TracesController::CleanDocuments() { RunOne(DocumentsPart()); }
void TracesController::CleanMedia() { RunOne(MediaPart(true)); }

// The braces end the hourglass before Report, so the result message is shown with the normal
// cursor.
void TracesController::RunOne(const Part& part) {
    cleaning::CleanReport report;
    {
        Hourglass busy;
        report = part.run(false);
    }
    Report({{part.label, report}});
}

void TracesController::EmptyTrash() {
    const Part part = TrashPart();
    cleaning::CleanReport preview;
    {
        Hourglass busy;
        // listOnly true measures what would be deleted without deleting it; the item count decides
        // between the "empty" message and the question.
        preview = part.run(true);
    }
    if (preview.items == 0) {
        p_.prompts.Message(QStringLiteral("The trash is empty."), Prompts::Kind::Information);
        return;
    }
    const QString question = QStringLiteral("Delete the %1 in the trash for good? This cannot be undone.")
                                 .arg(Amount(preview));
    if (p_.prompts.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    // RunOne runs the same part again for real, so the report reflects the trash as it is then,
    // not as it was previewed.
    RunOne(part);
}

// A part is added only if its [CleanAll] switch is on in the settings file, which is read afresh
// on every call. Order matters: the temp folders move their files into the trash before the trash
// part empties it, which is why the temp part's note says so when trash follows.
void TracesController::CleanAll() {
    settings::IniFile ini(p_.settingsPath);
    std::vector<Part> parts;
    if (settings::Read(ini, settings::key::CleanAllCache)) parts.push_back(CachePart());
    if (settings::Read(ini, settings::key::CleanAllHistory)) parts.push_back(HistoryPart());
    const bool docs = settings::Read(ini, settings::key::CleanAllDocs);
    if (docs) parts.push_back(DocumentsPart());
    // With docs on, MediaPart(false) leaves the recent lists to the documents part.
    if (settings::Read(ini, settings::key::CleanAllMedia)) parts.push_back(MediaPart(!docs));
    // [CleanAll] URL has no counterpart here.
    const bool trash = settings::Read(ini, settings::key::CleanAllRecycle);
    if (p_.tempFolders && settings::Read(ini, settings::key::CleanAllTemp)) parts.push_back(TempFoldersPart(trash));
    if (trash) parts.push_back(TrashPart());
    // When no switch is on, nothing is asked or shown.
    if (parts.empty()) return;

    // One question that shows what each part would remove, measured without touching anything.
    QStringList lines;
    std::uint64_t items = 0, bytes = 0;
    {
        Hourglass busy;
        for (const Part& part : parts) {
            const cleaning::CleanReport r = part.run(true);
            // The note is left out when a part would remove nothing.
            lines << QStringLiteral("  %1: %2").arg(part.label, Amount(r)) +
                         (part.note.isEmpty() || r.items == 0 ? QString() : QStringLiteral(" (%1)").arg(part.note));
            int budget = kQuestionSkips;
            AppendLines(lines, r.skipped, QStringLiteral("      skipped: "), budget);
            // budget < 0 means there are more skipped entries than kQuestionSkips: 8 skipped shows
            // 5 lines and "... and 3 more skipped".
            if (budget < 0)
                lines << QStringLiteral("      ... and %1 more skipped").arg(r.skipped.size() - kQuestionSkips);
            items += r.items;
            bytes += r.bytesFreed;
        }
    }
    // With nothing to remove anywhere, the lines are still shown so that skipped entries are
    // visible, but no question is asked.
    if (items == 0) {
        p_.prompts.Message(QStringLiteral("There is nothing to clean:\n") + lines.join(QLatin1Char('\n')),
                           Prompts::Kind::Information);
        return;
    }
    const QString question = QStringLiteral("Clean all will remove for good:\n\n%1\n\nIn all %2. Do you want to proceed?")
                                 .arg(lines.join(QLatin1Char('\n')), Size(bytes));
    if (p_.prompts.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    std::vector<std::pair<QString, cleaning::CleanReport>> done;
    {
        Hourglass busy;
        // Parts run in the same order as they were previewed; a real run may find different
        // amounts than its preview did.
        for (const Part& part : parts) done.emplace_back(part.label, part.run(false));
    }
    Report(done);
}

// Every part gets its own line, but skipped lines share one budget of kReportLines, so a part late
// in the list may show none. The message is a warning if any part skipped something, even when
// those lines were cut.
void TracesController::Report(const std::vector<std::pair<QString, cleaning::CleanReport>>& done) {
    QStringList lines;
    bool skipped = false;
    int budget = kReportLines;
    for (const auto& [label, r] : done) {
        lines << QStringLiteral("%1: removed %2").arg(label, Amount(r));
        AppendLines(lines, r.skipped, QStringLiteral("    skipped: "), budget);
        skipped = skipped || !r.skipped.empty();
    }
    if (budget < 0) lines << QStringLiteral("    ... and more");
    p_.prompts.Message(lines.join(QLatin1Char('\n')), skipped ? Prompts::Kind::Warning : Prompts::Kind::Information);
}

void TracesController::OpenBrowserFolder(bool cache) {
    for (const auto& profile : cleaning::FindBrowserProfiles(desktop_.folders.browsers)) {
        const std::string& folder = cache ? profile.cacheDir : profile.profileDir;
        // A profile whose chosen folder is empty or not a directory is passed over; the first
        // usable one is opened and the search stops.
        if (folder.empty() || !QFileInfo(gui::FromBytes(folder)).isDir()) continue;
        Hourglass busy;
        if (!p_.openUrl(QUrl::fromLocalFile(gui::FromBytes(folder))))
            p_.prompts.Message(QStringLiteral("The file manager could not open %1.").arg(gui::FromBytes(folder)),
                               Prompts::Kind::Error);
        return;
    }
    // Reached only when no profile had a usable folder.
    p_.prompts.Message(cache ? QStringLiteral("No browser cache was found for this user.") : QString::fromLatin1(kNoBrowser),
                       Prompts::Kind::Information);
}

platform::FileRegistryStore& TracesController::Store() {
    // Created on first use and kept for the controller's lifetime, so the media cleaner and the
    // media editor share one store over appDataFolder.
    if (!store_) store_ = std::make_unique<platform::FileRegistryStore>(p_.appDataFolder);
    return *store_;
}

template <class Form>
Form* TracesController::ShowModal(Form* form) {
    // The form deletes itself when closed, so the returned pointer is valid only until then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::WindowModal);
    // Modal for the window without a nested event loop.
    form->open();
    return form;
}

cleaning::TRegEditorForm* TracesController::OpenEditor(std::unique_ptr<cleaning::EditableList> source,
                                                       const EditorSetup& setup) {
    // The form takes the source and is parented to the window.
    auto* form = new cleaning::TRegEditorForm(std::move(source), p_.prompts, p_.window);
    form->SetValueType(cleaning::TValueType::vtValueList);
    form->SetBackCol(colors::kWindow);
    form->SetFirstColWidth(100);
    form->SetSecondColWidth(600);
    form->SetFirstColCaption(setup.firstCaption);
    form->SetSecondColCaption(setup.secondCaption);
    form->SetRootKeyAsString(setup.root);
    form->SetKey(QString::fromLatin1(setup.key.data(), static_cast<qsizetype>(setup.key.size())));
    form->SetTitle(setup.title);
    // Backups go into appDataFolder under the setup's stem, such as "Media" for the media editor.
    form->SetBackupPath(gui::FromBytes(p_.appDataFolder) + QLatin1Char('/') + setup.backupStem);
    // Opens the folder that holds a file, not the file itself.
    form->SetFileShower([this](const QString& file) { p_.openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath())); });
    return ShowModal(form);
}

cleaning::TRegEditorForm* TracesController::OpenMediaEditor() {
    return OpenEditor(
        std::make_unique<cleaning::RegistryListSource>(Store(), platform::RegRoot::CurrentUser, std::string(kMediaKey)),
        {QStringLiteral("Edit Media Player History"), QStringLiteral("HKEY_CURRENT_USER"), kMediaKey,
         QStringLiteral("Media Player MRU Name"), QStringLiteral("File Location"), QStringLiteral("Media")});
}

cleaning::TRegEditorForm* TracesController::OpenAutostartEditor() {
    // The same form as the media editor, built over an autostart source instead of the registry
    // store.
    return OpenEditor(std::make_unique<cleaning::AutostartListSource>(cleaning::XdgAutostart::ForSession()),
                      {QStringLiteral("Edit Auto Start List"), QStringLiteral("HKEY_LOCAL_MACHINE"),
                       cleaning::kAutostartKey, QStringLiteral("Software"), QStringLiteral("Registry Entry"),
                       QStringLiteral("AutostartA")});
}

// Shown in the same window-modal, self-deleting way as the registry editors, over the data home
// and the browsers' home folders.
cleaning::TRecentFiles* TracesController::OpenRecentDocuments() {
    return ShowModal(new cleaning::TRecentFiles(p_.prompts, desktop_.folders.dataHome, desktop_.folders.browsers.home,
                                                p_.window));
}

}  // namespace vantum::app

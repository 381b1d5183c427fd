/*
 * Tests the traces cleaners on a private desktop, plus the registry list editor, the autostart
 * editor, the recent files form and how the traces page sits in the window. TracesDesktop fills a
 * temporary home with two Firefox profiles, Chromium files, recent lists, a trash and a
 * file-backed registry store. It then builds a TracesController whose prompts are scripted and
 * whose program lookup, program start and folder opening are recorded in fields instead of
 * reaching the system. Clean all tests first write the [CleanAll] section with Settings, then
 * click a button and read back the questions and messages the prompts recorded. The editor
 * fixtures build a TRegEditorForm over a list source, drive it through its methods and then check
 * the store or the files on disk.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include <sys/stat.h>

#include "app/app_actions.h"
#include "app/traces_controller.h"
#include "cleaning/pages/temp_page.h"
#include "cleaning/temp_folders.h"
#include "cleaning/traces_ui/add_reg_key_form.h"
#include "cleaning/traces_ui/list_sources.h"
#include "cleaning/traces_ui/recent_files_form.h"
#include "cleaning/traces_ui/reg_editor_form.h"
#include "cleaning/traces_ui/traces_page.h"
#include "platform/registry_store.h"
#include "platform/trash.h"
#include "support/browser_fixtures.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::test;
using cleaning::TRegEditorForm;
namespace fs = std::filesystem;

namespace {

// Key under CurrentUser in the file-backed store. TracesDesktop writes one value, File0, there for
// the media cleaner and the media editor, and RegEditor writes three.
const std::string kMediaKey = "Software\\Microsoft\\MediaPlayer\\Player\\RecentFileList";

// Opening of a recently-used.xbel file; Bookmark entries are appended and "</xbel>\n" closes it.
// The RecentFiles tests compare the whole rewritten file with Xbel(), so this text and Bookmark's
// layout are what the form must reproduce byte for byte.
const std::string kXbelHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";

// One bookmark element with its MIME type in the metadata. day fills the same two-digit day into
// the added, modified and visited stamps, so the four RecentFiles entries differ in more than
// their href.
std::string Bookmark(const std::string& href, const std::string& mime, const std::string& day = "02") {
    return "  <bookmark href=\"" + href + "\" added=\"2024-01-" + day + "T03:04:05Z\" modified=\"2024-01-" + day +
           "T03:04:05Z\" visited=\"2024-01-" + day + "T03:04:05Z\">\n"
           "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"" + mime +
           "\"/></metadata></info>\n  </bookmark>\n";
}

// Plain substring test after turning the UTF-8 literal into a QString; used for prompt texts whose
// full wording the tests do not pin down.
bool Mentions(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

// The selection of the rows with these texts in column 0.
void Select(QTreeWidget* list, const QStringList& names) {
    // Cleared first so the selection is exactly the named rows. Names not in the list are ignored,
    // and every row whose text matches a name is selected.
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (names.contains(list->topLevelItem(i)->text(0))) list->topLevelItem(i)->setSelected(true);
}

// Reads the rows in their current display order, so after a sort it shows the sorted order.
QStringList Column(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
}

// A desktop of its own: a Firefox profile in use and one not, Chromium, recent documents with a
// film among them, VLC's recent list, a trash holding one file, and the media key of the store.
struct TracesDesktop : ::testing::Test {
    TempDir home;
    // Records every prompt with its kind ("ask", "message", "input") and hands out the scripted
    // answers in order. Where no answer is scripted, the tests treat the question as cancelled.
    ScriptedPrompts prompts;
    // URLs the controller asked to open; the edit buttons land here instead of in a file manager.
    std::vector<QUrl> opened;
    // Programs the controller asked to start, as found by findProgram.
    std::vector<QString> started;
    std::unique_ptr<cleaning::TracesPage> page;
    // Standalone button handed to the controller as the Clean all trigger; clicking it runs the
    // same flow as the page's CleanAllBut.
    std::unique_ptr<QToolButton> toolButton14;
    std::unique_ptr<app::TracesController> traces;
    // Parent of the QActions that CreateActions makes in SetUp.
    QObject owner;
    app::AppActions actions;
    // The temp page's folder list: one folder of temporary files in this desktop's home.
    platform::ProtectedPaths rule{{home.path()}};
    // Same folder as the Desktop's homeTrash in Make, so temp files the temp page moves there are
    // what Clean all's trash step empties next.
    platform::Trash homeTrash{home / ".local/share/Trash"};
    std::unique_ptr<cleaning::TempPage> tempPage;
    // Profile that is not in use, so its history and cache get cleaned.
    std::string places = home / ".mozilla/firefox/abc.default/places.sqlite";
    // Profile marked as in use by the lock link made in SetUp; its data must stay.
    std::string lockedPlaces = home / ".mozilla/firefox/xyz.locked/places.sqlite";
    std::string xbel = home / ".local/share/recently-used.xbel";
    std::string vlc = home / ".config/vlc/vlc-qt-interface.conf";

    // App() comes first because widgets need an application object. The Firefox profile helper
    // gives each profile the 8 history visits, 4 bookmark rows and the cache entry AB12 that
    // Untouched and the Clean all test count on.
    void SetUp() override {
        App();
        actions = app::CreateActions(&owner);
        page = std::make_unique<cleaning::TracesPage>();
        toolButton14 = std::make_unique<QToolButton>();
        FirefoxProfile(home, "abc.default");
        FirefoxProfile(home, "xyz.locked");
        // The lock link in xyz.locked makes that profile count as running: its history and cache
        // stay, and questions and reports say "Firefox is running".
        fs::create_symlink("127.0.1.1:+4242", home / ".mozilla/firefox/xyz.locked/lock");
        home.write(".config/chromium/Default/History", "history");
        home.write(".config/chromium/Default/Bookmarks", "bookmarks");
        // A 5000-byte Chromium cache file, so the browser caches part has something to size and
        // remove.
        home.write(".cache/chromium/Default/Cache/f_000001", std::string(5000, 'x'));
        home.write(".local/share/recently-used.xbel",
                   kXbelHead + Bookmark("file:///docs/letter.txt", "text/plain") +
                       Bookmark("file:///films/holiday.mp4", "video/mp4") + "</xbel>\n");
        home.write(".config/vlc/vlc-qt-interface.conf",
                   "[MainWindow]\nstatus-bar-visible=true\n\n[RecentsMRL]\nlist=file:///films/a.mkv, file:///films/b.mkv\n"
                   "times=0, 0\n");
        home.write("trashed/old.iso", std::string(20000, 'i'));
        platform::Trash trash(home / ".local/share/Trash");
        // Put moves old.iso out of trashed/, so the trash lists one item before any test runs and
        // trashed/old.iso no longer exists.
        ASSERT_TRUE(trash.Put(home / "trashed/old.iso").ok());
        // The store lives in home/appdata, the same folder later passed to the controller next to
        // Vantu.ini, so the controller and the media editor see this File0 value.
        platform::FileRegistryStore store(home.mkdir("appdata"));
        ASSERT_TRUE(store.CreateKey(platform::RegRoot::CurrentUser, kMediaKey));
        ASSERT_TRUE(store.WriteString(platform::RegRoot::CurrentUser, kMediaKey, "File0", "/films/c.avi"));
        cleaning::TempPageServices ts;
        ts.prompts = &prompts;
        // Runs the temp work at once on the calling thread, so temp cleaning started by a click
        // has finished when the click returns.
        ts.runBusy = [](const std::function<void(ProgressSink&)>& work) { work(NullProgress()); };
        ts.fileOps.trash = &homeTrash;
        ts.fileOps.protectedPaths = &rule;
        ts.protectedPaths = &rule;
        // No file is reported as open, so nothing in the temp folders is held back for that
        // reason.
        ts.openFiles = [] { return cleaning::OpenFiles(); };
        // The temp clean writes this log; the temp folder test expects it empty when nothing was
        // left behind.
        ts.logPath = home / "appdata/vantum.log";
        tempPage = std::make_unique<cleaning::TempPage>(std::move(ts));
        // With no program found, the buttons for external tools start out disabled.
        Make({});
    }

    void Make(std::vector<QString> programs) {
        // The old controller is destroyed before the new one takes the same page, button and
        // actions.
        traces.reset();
        app::TracesController::Desktop d;
        // Parents searched for browser data: .mozilla under home, chromium under .config, and the
        // mozilla and chromium caches under .cache.
        d.folders.browsers = {home.path(), home / ".config", home / ".cache"};
        d.folders.dataHome = home / ".local/share";
        d.homeTrash = home / ".local/share/Trash";
        // Looks a name up in programs only. For example, Make({"bleachbit"}) gives
        // "/usr/bin/bleachbit" for "bleachbit" and an empty string for any other name.
        d.findProgram = [programs](const QString& name) {
            for (const auto& p : programs)
                if (p == name) return QStringLiteral("/usr/bin/") + name;
            return QString();
        };
        // Records the program instead of starting it and checks that no arguments are passed.
        d.startProgram = [this](const QString& program, const QStringList& args) {
            EXPECT_TRUE(args.isEmpty());
            started.push_back(program);
            return true;
        };
        // The five actions are bound to the page's first-row buttons, as
        // TheFirstRowShowsTheWindowsActions checks. The settings file and the registry folder are
        // both in home/appdata.
        traces = std::make_unique<app::TracesController>(
            app::TracesController::Parts{*page,
                                         {actions.actClearIECache, actions.actCleanIEHistory, actions.actClearDocs,
                                          actions.actClearMedia, actions.actClearURL},
                                         toolButton14.get(), prompts, home / "appdata/Vantu.ini", home / "appdata",
                                         [this](const QUrl& u) {
                                             opened.push_back(u);
                                             return true;
                                         },
                                         nullptr,
                                         [this](bool listOnly) {
                                             // The controller calls this with true to preview the
                                             // temp folders for the Clean all question, and with
                                             // false to clean them once the question is answered
                                             // Yes.
                                             return listOnly ? tempPage->PreviewTempFolders()
                                                             : tempPage->CleanTempFolders(false);
                                         }},
            std::move(d));
    }

    // Replaces the whole settings file with a [CleanAll] section. The keys used are Cache,
    // History, Docs, Media, URL, Temp and Recycle; a key left out counts as on.
    void Settings(const std::string& cleanAll) { home.write("appdata/Vantu.ini", "[CleanAll]\n" + cleanAll); }

    // True while every part still holds its SetUp data: the unlocked profile's 8 visits and cache
    // entry, Chromium's History, letter.txt in the xbel, a.mkv in VLC's list and one item in the
    // trash. Used after a cancel or a run with every part off.
    bool Untouched() const {
        return Count(places, "SELECT COUNT(*) FROM moz_historyvisits") == 8 &&
               fs::exists(home / ".cache/mozilla/firefox/abc.default/cache2/entries/AB12") &&
               fs::exists(home / ".config/chromium/Default/History") &&
               ReadFile(xbel).find("letter.txt") != std::string::npos &&
               ReadFile(vlc).find("a.mkv") != std::string::npos &&
               platform::Trash(home / ".local/share/Trash").List().size() == 1;
    }
};

TEST_F(TracesDesktop, CleanAllAsksOnceWithEachPartsSizeThenRunsTheChosenPartsInOrder) {
    Settings("Media=0\n");  // the others default to on
    // Cancel on the first click, Yes on the second, so one test covers both outcomes.
    prompts.answers = {Prompts::Answer::Cancel};
    toolButton14->click();
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    const QString question = prompts.texts("ask").front();
    for (const char* part : {"browser caches: ", "browser histories: ", "recently used documents: ", "the trash: 1 item"})
        EXPECT_TRUE(Mentions(question, part)) << question.toStdString();
    EXPECT_FALSE(Mentions(question, "media"));
    EXPECT_TRUE(Mentions(question, "Firefox is running"));
    // The parts appear in the order they run: caches before the trash.
    EXPECT_LT(question.indexOf(QStringLiteral("browser caches")), question.indexOf(QStringLiteral("the trash")));
    EXPECT_TRUE(Untouched());  // cancelled: nothing happened

    // Cleared so that the "ask" and "message" counts below cover only the second run.
    prompts.shown.clear();
    prompts.answers = {Prompts::Answer::Yes};
    page->Button("CleanAllBut")->click();
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_historyvisits"), 0);
    // History is cleared, but the 4 bookmark rows of the profile stay.
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_bookmarks"), 4);
    EXPECT_EQ(Count(lockedPlaces, "SELECT COUNT(*) FROM moz_historyvisits"), 8);  // Firefox runs there
    EXPECT_TRUE(fs::exists(home / ".cache/mozilla/firefox/xyz.locked/cache2/entries/AB12"));
    EXPECT_FALSE(fs::exists(home / ".cache/mozilla/firefox/abc.default/cache2/entries/AB12"));
    EXPECT_FALSE(fs::exists(home / ".config/chromium/Default/History"));
    // Chromium's History goes, but its Bookmarks stay.
    EXPECT_TRUE(fs::exists(home / ".config/chromium/Default/Bookmarks"));
    EXPECT_EQ(ReadFile(xbel).find("<bookmark "), std::string::npos);
    EXPECT_TRUE(platform::Trash(home / ".local/share/Trash").List().empty());
    EXPECT_FALSE(fs::exists(home / "trashed/old.iso"));
    EXPECT_NE(ReadFile(vlc).find("a.mkv"), std::string::npos);  // Media was off
    ASSERT_EQ(prompts.texts("message").size(), 1);
    const QString report = prompts.texts("message").front();
    EXPECT_TRUE(Mentions(report, "the trash: removed 1 item")) << report.toStdString();
    EXPECT_TRUE(Mentions(report, "Firefox is running"));
}

TEST_F(TracesDesktop, CleanAllCountsAMediaEntryOfTheRecentDocumentsOnce) {
    // Docs, Media, URL and Temp stay on. Both the docs and the media part could claim holiday.mp4.
    Settings("Cache=0\nHistory=0\nRecycle=0\n");
    toolButton14->click();
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    const QString question = prompts.texts("ask").front();
    EXPECT_TRUE(Mentions(question, "recently used documents: 2 items")) << question.toStdString();
    // The film is counted under documents (2 items), so media counts 3 here. The media cleaner
    // alone counts 4, as SingleCleanersReportWhatTheyRemovedAndSkipped shows.
    EXPECT_TRUE(Mentions(question, "media players' recent files: 3 items"));  // VLC's two, the store's one
}

TEST_F(TracesDesktop, CleanAllEmptiesTheTempFoldersIntoTheTrashWhichItEmptiesNext) {
    const std::string tmp = home.mkdir("tmpfiles");
    home.write("tmpfiles/a.tmp", std::string(3000, 'a'));
    home.write("tmpfiles/sub/b.tmp", "b");
    ASSERT_TRUE(tempPage->AddTempFolder(tmp));
    // Adding the same folder a second time is also accepted, yet the question below still counts 2
    // items for it.
    ASSERT_TRUE(tempPage->AddTempFolder(tmp));
    platform::Trash trash(home / ".local/share/Trash");

    // Only Temp: one question, naming where the files go.
    Settings("Cache=0\nHistory=0\nDocs=0\nMedia=0\nURL=0\nRecycle=0\n");
    prompts.answers = {Prompts::Answer::Cancel};
    toolButton14->click();
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    QString question = prompts.texts("ask").front();
    EXPECT_TRUE(Mentions(question, "files in the temp folders: 2 items")) << question.toStdString();
    EXPECT_TRUE(Mentions(question, "(moved to the trash)"));
    EXPECT_TRUE(fs::exists(home / "tmpfiles/a.tmp"));
    // After the cancel, only old.iso from SetUp is in the trash.
    EXPECT_EQ(trash.List().size(), 1u);
    prompts.answers = {Prompts::Answer::Yes};
    toolButton14->click();
    EXPECT_TRUE(fs::is_directory(tmp));
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(trash.List().size(), 4u);  // old.iso, both files and the emptied folder
    EXPECT_TRUE(Mentions(prompts.texts("message").back(), "files in the temp folders: removed 2 items"))
        << prompts.texts("message").back().toStdString();
    EXPECT_EQ(ReadFile(home / "appdata/vantum.log"), "");  // written, nothing stayed
    EXPECT_TRUE(ReadFile(xbel).find("letter.txt") != std::string::npos);

    // With the trash: the temp files go first, then the trash with them.
    home.write("tmpfiles/c.tmp", "c");
    Settings("Cache=0\nHistory=0\nDocs=0\nMedia=0\nURL=0\n");
    prompts.answers = {Prompts::Answer::Yes};
    toolButton14->click();
    question = prompts.texts("ask").back();
    EXPECT_TRUE(Mentions(question, "files in the temp folders: 1 item")) << question.toStdString();
    EXPECT_TRUE(Mentions(question, "emptied next"));
    EXPECT_LT(question.indexOf(QStringLiteral("temp folders")), question.indexOf(QStringLiteral("the trash:")));
    EXPECT_FALSE(fs::exists(home / "tmpfiles/c.tmp"));
    EXPECT_TRUE(trash.List().empty());
}

TEST_F(TracesDesktop, TheQuestionNamesAFewSkippedEntriesOfAPart) {
    const std::string tmp = home.mkdir("tmpfiles");
    home.write("tmpfiles/a.tmp", "a");
    // mkfifo returns 0 on success. Eight named pipes give the temp preview eight entries it skips.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(::mkfifo((tmp + "/fifo" + std::to_string(i)).c_str(), 0600), 0);
    ASSERT_TRUE(tempPage->AddTempFolder(tmp));
    Settings("Cache=0\nHistory=0\nDocs=0\nMedia=0\nURL=0\nRecycle=0\n");
    toolButton14->click();  // cancelled
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    const QString question = prompts.texts("ask").front();
    // Five skipped entries are named one by one and the rest are counted: 8 = 5 + 3.
    EXPECT_EQ(question.count(QStringLiteral("skipped: ")), 5) << question.toStdString();
    EXPECT_TRUE(Mentions(question, "... and 3 more skipped"));
    // No answer is scripted, so the question is cancelled and a.tmp stays.
    EXPECT_TRUE(fs::exists(home / "tmpfiles/a.tmp"));
}

TEST_F(TracesDesktop, TheFirstRowShowsTheWindowsActions) {
    const std::pair<QAction*, const char*> shown[] = {{actions.actClearIECache, "SpeedButton20"},
                                                      {actions.actCleanIEHistory, "SpeedButton2"},
                                                      {actions.actClearDocs, "SpeedButton6"},
                                                      {actions.actClearMedia, "SpeedButton19"},
                                                      {actions.actClearURL, "SpeedButton18"}};
    // Each first-row button takes its text from the shared action through defaultAction, so both
    // change together.
    for (const auto& [action, name] : shown) {
        QToolButton* button = page->Button(name);
        EXPECT_EQ(button->defaultAction(), action) << name;
        EXPECT_EQ(button->text(), action->text()) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    EXPECT_EQ(actions.actClearIECache->text(), QStringLiteral("Delete browser cache"));
    EXPECT_EQ(actions.actClearIECache->objectName(), QStringLiteral("actClearIECache"));
    EXPECT_EQ(actions.Find(QStringLiteral("actClearMedia")), actions.actClearMedia);
    // The typed-URL action starts disabled, and its button's tooltip gives the reason,
    // kNoTypedUrls.
    EXPECT_FALSE(actions.actClearURL->isEnabled());
    EXPECT_EQ(page->Button("SpeedButton18")->toolTip(), QString::fromLatin1(app::kNoTypedUrls));

    // Triggering the action runs the media cleaner directly; its result arrives as the last
    // prompt, not as a question.
    actions.actClearMedia->trigger();
    EXPECT_EQ(ReadFile(vlc).find("a.mkv"), std::string::npos);
    EXPECT_TRUE(Mentions(prompts.texts().back(), "media players' recent files: removed"));
}

TEST_F(TracesDesktop, CleanAllWithEverySwitchOffDoesNothingVisible) {
    // Every key is off, including Temp and Recycle, which the other tests leave on.
    Settings("Cache=0\nHistory=0\nDocs=0\nMedia=0\nURL=0\nTemp=0\nRecycle=0\n");
    toolButton14->click();
    // With nothing chosen, no question and no report is shown at all.
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(Untouched());
}

TEST_F(TracesDesktop, SingleCleanersReportWhatTheyRemovedAndSkipped) {
    page->Button("SpeedButton19")->click();  // media
    // From the xbel only the video entry goes; the text document stays.
    EXPECT_EQ(ReadFile(xbel).find("holiday.mp4"), std::string::npos);
    EXPECT_NE(ReadFile(xbel).find("letter.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(vlc).find("a.mkv"), std::string::npos);
    EXPECT_NE(ReadFile(vlc).find("status-bar-visible=true"), std::string::npos);
    platform::FileRegistryStore store(home / "appdata");
    auto key = store.OpenKey(platform::RegRoot::CurrentUser, kMediaKey);
    // The media cleaner empties the key but keeps the key itself.
    ASSERT_TRUE(key);  // the key stays, its values go
    EXPECT_TRUE(key->values.empty());
    // One entry of the xbel, two of VLC's list and the store's value.
    EXPECT_TRUE(Mentions(prompts.texts().back(), "media players' recent files: removed 4 items"))
        << prompts.texts().back().toStdString();

    page->Button("SpeedButton20")->click();  // caches
    EXPECT_EQ(prompts.texts().back().startsWith(QStringLiteral("browser caches: removed")), true);
    EXPECT_TRUE(Mentions(prompts.texts().back(), "Firefox is running"));
    // One report per cleaner and no question: exactly the two messages from the clicks above.
    EXPECT_EQ(prompts.shown.size(), 2u);  // no questions for single cleaners
}

TEST_F(TracesDesktop, EmptyingTheTrashAsksFirst) {
    prompts.answers = {Prompts::Answer::Cancel};
    // Cancel: the trash keeps its one item, and the question names that count.
    page->Button("SpeedButton1")->click();
    EXPECT_EQ(platform::Trash(home / ".local/share/Trash").List().size(), 1u);
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    EXPECT_TRUE(Mentions(prompts.texts("ask").front(), "1 item"));
    prompts.answers = {Prompts::Answer::Yes};
    page->Button("SpeedButton1")->click();
    EXPECT_TRUE(platform::Trash(home / ".local/share/Trash").List().empty());
    // Third click on an already empty trash: no question, only the message that it is empty.
    page->Button("SpeedButton1")->click();
    EXPECT_EQ(prompts.texts().back(), QStringLiteral("The trash is empty."));
}

TEST_F(TracesDesktop, ButtonsWithoutACounterpartAreDisabledAndSayWhy) {
    // kTracesButtons gives each button's object name, caption and normal hint. A disabled button
    // must show a different tooltip, one that explains why.
    for (const auto& b : cleaning::kTracesButtons) {
        QToolButton* button = page->Button(b.name);
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
        if (!button->isEnabled()) {
            EXPECT_NE(button->toolTip(), QString::fromLatin1(b.hint)) << b.name;
        }
    }
    // These five are off because Make({}) found no programs and the fixture has no typed URLs.
    for (const char* off : {"SpeedButton18", "EditURLBtn", "SpeedButton16", "SpeedButton17", "SpeedButton11"})
        EXPECT_FALSE(page->Button(off)->isEnabled()) << off;
    EXPECT_TRUE(Mentions(page->Button("SpeedButton11")->toolTip(), "BleachBit"));

    // With the tools installed they start, without a shell and without arguments.
    page = std::make_unique<cleaning::TracesPage>();
    Make({QStringLiteral("plasma-discover"), QStringLiteral("bleachbit")});
    page->Button("SpeedButton17")->click();
    page->Button("SpeedButton11")->click();
    // The tools start in the order clicked, by the full path findProgram returned, and
    // startProgram checked that no arguments were passed.
    EXPECT_EQ(started, (std::vector<QString>{QStringLiteral("/usr/bin/plasma-discover"), QStringLiteral("/usr/bin/bleachbit")}));
}

TEST_F(TracesDesktop, TheMediaEditorShowsTheStoresKeyAndBacksUpBesideTheSettings) {
    // The QPointer turns null once the form is deleted, which the end of the test uses.
    QPointer<TRegEditorForm> form = traces->OpenMediaEditor();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Media Player History"));
    EXPECT_EQ(Column(form->List(), 1), QStringList{"/films/c.avi"});
    // The backup goes to "Media" in home/appdata, next to the settings file given to the
    // controller.
    EXPECT_EQ(form->BackupPath().toStdString(), home / "appdata/Media");
    form->BackupKey();
    EXPECT_TRUE(prompts.texts().back().startsWith(QStringLiteral("Registry backup of section")));
    form->close();
    // Runs pending deferred deletes, so a form that deletes itself on close is gone by the next
    // line.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST_F(TracesDesktop, EditButtonsOpenTheBrowsersFoldersOrSayThereIsNone) {
    page->Button("EditCacheBtn")->click();
    page->Button("EditCookybtn")->click();
    ASSERT_EQ(opened.size(), 2u);
    // Only the unlocked profile is opened: its cache2 folder for the cache button, and its profile
    // folder for the cookie button.
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), home / ".cache/mozilla/firefox/abc.default/cache2");
    EXPECT_EQ(opened[1].toLocalFile().toStdString(), home / ".mozilla/firefox/abc.default");

    // With every browser folder removed, the edit button opens nothing and says there is no
    // browser.
    fs::remove_all(home / ".mozilla");
    fs::remove_all(home / ".config/chromium");
    fs::remove_all(home / ".cache");
    page->Button("EditHistoryBtn")->click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(app::kNoBrowser));
    // The clean buttons report kNoBrowser as a plain message, not as an error.
    for (const char* clean : {"SpeedButton2", "SpeedButton20"}) {  // no browser is no failure
        page->Button(clean)->click();
        EXPECT_EQ(prompts.shown.back().what, QStringLiteral("message"));
        EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(app::kNoBrowser)) << clean;
    }
    prompts.answers = {Prompts::Answer::Yes};
    toolButton14->click();  // the rest of Clean all still runs
    // The caches part is still listed at 0 items, and the rest, such as the trash, is cleaned.
    EXPECT_TRUE(Mentions(prompts.texts("ask").back(), "browser caches: 0 items"));
    EXPECT_TRUE(platform::Trash(home / ".local/share/Trash").List().empty());
}

// The registry list editor over a key of the store.
struct RegEditor : ::testing::Test {
    TempDir dir;
    ScriptedPrompts prompts;
    // Store rooted at appdata in the test folder; backups go next to it as .reg files.
    platform::FileRegistryStore store{dir.mkdir("appdata")};
    std::unique_ptr<TRegEditorForm> form;

    void SetUp() override {
        App();
        ASSERT_TRUE(store.CreateKey(platform::RegRoot::CurrentUser, kMediaKey));
        // Values in name order File0..File2 whose data sorts differently (b, c, a), so sorting by
        // column 1 visibly reorders the rows.
        for (auto [n, v] : {std::pair{"File0", "/m/b.mp3"}, {"File1", "/m/c.mp3"}, {"File2", "/m/a.mp3"}})
            ASSERT_TRUE(store.WriteString(platform::RegRoot::CurrentUser, kMediaKey, n, v));
        form = Open(kMediaKey);
    }
    // Builds and shows an editor over any key of the store, with the same captions and backup path
    // as the media editor.
    std::unique_ptr<TRegEditorForm> Open(const std::string& key) {
        auto f = std::make_unique<TRegEditorForm>(
            std::make_unique<cleaning::RegistryListSource>(store, platform::RegRoot::CurrentUser, key), prompts);
        f->SetKey(QString::fromStdString(key));
        f->SetRootKeyAsString(QStringLiteral("HKEY_CURRENT_USER"));
        f->SetTitle(QStringLiteral("Edit Media Player History"));
        f->SetFirstColCaption(QStringLiteral("Media Player MRU Name"));
        f->SetBackupPath(QString::fromStdString(dir / "appdata/Media"));
        f->show();
        return f;
    }
    // Value names as the store now holds them, read from disk after each edit.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        const auto key = store.OpenKey(platform::RegRoot::CurrentUser, kMediaKey);
        for (const auto& v : key->values) out.push_back(v.name);
        return out;
    }
};

TEST_F(RegEditor, ListsDeletesAndSortsTheKeysValues) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Media Player History"));
    EXPECT_EQ(form->List()->headerItem()->text(0), QStringLiteral("Media Player MRU Name"));
    // The status line joins the root text and the key with a backslash.
    EXPECT_EQ(form->StatusText()->text(), QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromStdString(kMediaKey));
    EXPECT_EQ(Column(form->List(), 0), (QStringList{"File0", "File1", "File2"}));

    // Sorting the same column twice flips the order: b, c, a becomes a, b, c and then c, b, a.
    // Switching back to column 0 sorts ascending again.
    form->SortByColumn(1);
    EXPECT_EQ(Column(form->List(), 1), (QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));
    form->SortByColumn(1);
    EXPECT_EQ(Column(form->List(), 1), (QStringList{"/m/c.mp3", "/m/b.mp3", "/m/a.mp3"}));
    form->SortByColumn(0);
    EXPECT_EQ(Column(form->List(), 0), (QStringList{"File0", "File1", "File2"}));

    form->List()->clearSelection();
    // With nothing selected only kRegNothingSelected is shown and nothing is asked.
    form->DeleteSelected();
    EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(cleaning::kRegNothingSelected));
    Select(form->List(), {"File0", "File2"});
    form->DeleteSelected();  // the question is cancelled
    EXPECT_EQ(Names().size(), 3u);
    prompts.answers = {Prompts::Answer::Ok};
    // Ok deletes both selected values from the store and from the list, leaving File1.
    form->DeleteSelected();
    EXPECT_EQ(prompts.texts("ask").back(), QString::fromLatin1(cleaning::kRegDeleteQuestion));
    EXPECT_EQ(Names(), std::vector<std::string>{"File1"});
    EXPECT_EQ(Column(form->List(), 0), QStringList{"File1"});

    // A missing key is an empty list, never another key's values.
    auto other = Open("Software\\Missing");
    EXPECT_EQ(other->List()->topLevelItemCount(), 0);
}

TEST_F(RegEditor, AddWritesTheValueOnlyAndADoubleClickRunsNothing) {
    QString exName, exValue;
    // The asker gets an example name and value and returns the new entry, or nothing to cancel.
    form->SetEntryAsker([&](const QString& n, const QString& v) -> std::optional<std::pair<QString, QString>> {
        exName = n;
        exValue = v;
        return std::pair{QStringLiteral(" File3 "), QStringLiteral("/m/d.mp3")};
    });
    form->AddEntry();
    // The example handed over is File2 and /m/a.mp3, the last of the three values.
    EXPECT_EQ(exName, QStringLiteral("File2"));
    EXPECT_EQ(exValue, QStringLiteral("/m/a.mp3"));
    auto key = store.OpenKey(platform::RegRoot::CurrentUser, kMediaKey);
    // " File3 " is trimmed to "File3" and written as a string value at the end of the key.
    EXPECT_EQ(key->values.back(), platform::RegValue::String("File3", "/m/d.mp3"));
    EXPECT_TRUE(key->subKeys.empty());
    EXPECT_EQ(form->List()->topLevelItemCount(), 4);

    // A row naming a real file shows its folder; a command line is never run.
    dir.write("m/e.mp3", "x");
    ASSERT_TRUE(store.WriteString(platform::RegRoot::CurrentUser, kMediaKey, "File4", dir / "m/e.mp3"));
    ASSERT_TRUE(store.WriteString(platform::RegRoot::CurrentUser, kMediaKey, "File5", "touch " + (dir / "ran")));
    // Fill reloads the rows, so the two values written behind the form's back appear as rows 4 and
    // 5.
    form->Fill();
    std::vector<QString> shown;
    form->SetFileShower([&](const QString& f) { shown.push_back(f); });
    form->ShowRowFile(4);
    form->ShowRowFile(5);
    // Only the path of an existing file reaches the shower. The "touch" command line reaches
    // neither the shower nor a shell, so "ran" is never created.
    EXPECT_EQ(shown, std::vector<QString>{QString::fromStdString(dir / "m/e.mp3")});
    EXPECT_FALSE(fs::exists(dir / "ran"));

    // The add form itself: examples shown, trimmed later, the "..." button fills in a file.
    cleaning::TAdd_Reg_Key_Form add(prompts);
    add.SetExamples({}, {});
    prompts.files = {Prompts::FileChoice{QStringLiteral("/opt/My Player/player"), 1}};
    add.findChild<QPushButton*>(QStringLiteral("ValueBrowse"))->click();
    EXPECT_EQ(add.NewValue(), QStringLiteral("/opt/My Player/player"));
    // With empty examples, NewKey returns " " untrimmed; trimming happens where the entry is used,
    // as with " File3 " above.
    EXPECT_EQ(add.NewKey(), QStringLiteral(" "));
}

TEST_F(RegEditor, BackupsNeverReplaceEachOtherAndRestoreOnlyIntoTheKey) {
    form->BackupKey();
    // Two backups right after each other yield two .reg files, so a new backup leaves the earlier
    // one in place.
    form->BackupKey();
    std::vector<std::string> backups;
    for (const auto& e : fs::directory_iterator(dir / "appdata"))
        if (e.path().extension() == ".reg") backups.push_back(e.path().string());
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_TRUE(prompts.texts().back().startsWith(QStringLiteral("Registry backup of section\n\r") +
                                                  QString::fromStdString(kMediaKey) + QStringLiteral("\n\rsuccessfully created")));

    // Another key in the file: refused, nothing written.
    const std::string evil = dir.write("evil.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + kMediaKey +
                                                       "]\n\"File9\"=\"x\"\n\n[HKEY_CURRENT_USER\\Software\\Run]\n\"a\"=\"b\"\n");
    prompts.files = {Prompts::FileChoice{QString::fromStdString(evil), 1}};
    form->RestoreBackup();
    EXPECT_TRUE(Mentions(prompts.texts().back(), "Software\\Run")) << prompts.texts().back().toStdString();
    EXPECT_FALSE(store.KeyExists(platform::RegRoot::CurrentUser, "Software\\Run"));
    EXPECT_EQ(Names().size(), 3u);

    // A backup of the key: shown first, then applied.
    ASSERT_TRUE(store.DeleteValue(platform::RegRoot::CurrentUser, kMediaKey, "File1"));
    form->Fill();
    // Both backups hold the same three values, so either file found by directory_iterator, whose
    // order is unspecified, restores File1.
    prompts.files = {Prompts::FileChoice{QString::fromStdString(backups[0]), 1}};
    prompts.answers = {Prompts::Answer::Yes};
    form->RestoreBackup();
    // The question lists the values to be written, here the missing File1 with its data, before
    // anything is applied.
    EXPECT_TRUE(Mentions(prompts.texts("ask").back(), "File1 = /m/c.mp3")) << prompts.texts("ask").back().toStdString();
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(form->List()->topLevelItemCount(), 3);
}

TEST_F(RegEditor, KeyAndFolderListModesDeleteSubKeysAfterAsking) {
    const std::string uninstall = "Software\\Uninstall";
    ASSERT_TRUE(store.CreateKey(platform::RegRoot::CurrentUser, uninstall + "\\Player\\Plugins"));
    ASSERT_TRUE(store.WriteString(platform::RegRoot::CurrentUser, uninstall + "\\Player", "UninstallString",
                                  "touch " + (dir / "ran")));
    ASSERT_TRUE(store.CreateKey(platform::RegRoot::CurrentUser, uninstall + "\\Editor\\Themes"));
    auto keys = std::make_unique<TRegEditorForm>(
        std::make_unique<cleaning::RegistryListSource>(store, platform::RegRoot::CurrentUser, uninstall), prompts);
    // Key-list mode: one row per subkey, with its UninstallString in column 1 and an empty string
    // where a subkey has none.
    ASSERT_TRUE(keys->SetValueType(cleaning::TValueType::vtKeyList));
    EXPECT_EQ(keys->ValueType(), cleaning::TValueType::vtKeyList);
    keys->show();
    EXPECT_EQ(Column(keys->List(), 0), (QStringList{"Player", "Editor"}));
    EXPECT_EQ(Column(keys->List(), 1), (QStringList{QString::fromStdString("touch " + (dir / "ran")), ""}));
    // Row 0's column 1 is a command line; showing it runs nothing.
    keys->ShowRowFile(0);  // a command line: never run
    EXPECT_FALSE(fs::exists(dir / "ran"));
    Select(keys->List(), {"Player"});
    keys->DeleteSelected();  // cancelled
    // Deleting subkeys uses its own question, kRegDeleteUninstallQuestion, and the cancel keeps
    // Player with its Plugins subkey.
    EXPECT_EQ(prompts.texts("ask").back(), QString::fromLatin1(cleaning::kRegDeleteUninstallQuestion));
    EXPECT_TRUE(store.KeyExists(platform::RegRoot::CurrentUser, uninstall + "\\Player\\Plugins"));
    prompts.answers = {Prompts::Answer::Ok};
    keys->DeleteSelected();
    // Ok removes Player together with its Plugins subkey.
    EXPECT_FALSE(store.KeyExists(platform::RegRoot::CurrentUser, uninstall + "\\Player"));
    EXPECT_EQ(prompts.texts("message").back(), QString::fromLatin1(cleaning::kRegKeysDeleted));
    EXPECT_EQ(Column(keys->List(), 0), QStringList{"Editor"});
    EXPECT_FALSE(keys->findChild<QAction*>(QStringLiteral("A1"))->isEnabled());

    // Folder-list mode: one row per key with its subkey names in column 1, so Editor shows Themes.
    ASSERT_TRUE(keys->SetValueType(cleaning::TValueType::vtFolderList));
    keys->Fill();
    EXPECT_EQ(Column(keys->List(), 0), QStringList{"Editor"});
    EXPECT_EQ(Column(keys->List(), 1), QStringList{"Themes"});
    keys->List()->topLevelItem(0)->setSelected(true);
    prompts.answers = {Prompts::Answer::Ok};
    keys->DeleteSelected();
    EXPECT_EQ(prompts.texts("ask").back(), QString::fromLatin1(cleaning::kRegDeleteQuestion));
    // Here only the listed subkey Themes is deleted; Editor stays, and with no subkeys left it
    // drops out of the list.
    EXPECT_FALSE(store.KeyExists(platform::RegRoot::CurrentUser, uninstall + "\\Editor\\Themes"));
    EXPECT_TRUE(store.KeyExists(platform::RegRoot::CurrentUser, uninstall + "\\Editor"));
    EXPECT_EQ(keys->List()->topLevelItemCount(), 0);
}

TEST(AutostartEditor, TheStatusBarNamesTheFolderItEdits) {
    App();
    TempDir dir;
    ScriptedPrompts prompts;
    const QByteArray home = qgetenv("HOME");
    // HOME points at the test folder while the form is built and shown, so the folder under it is
    // shown as ~/.config/autostart. HOME is restored before the checks.
    qputenv("HOME", QByteArray::fromStdString(dir.path()));
    TRegEditorForm form(std::make_unique<cleaning::AutostartListSource>(
                            cleaning::XdgAutostart(dir / ".config/autostart", {dir / "etc/autostart"})),
                        prompts);
    // The root key and key text do not replace the folder in the status line.
    form.SetRootKeyAsString(QStringLiteral("HKEY_LOCAL_MACHINE"));
    form.SetKey(QString::fromLatin1(cleaning::kAutostartKey.data(), cleaning::kAutostartKey.size()));
    // The autostart source refuses key-list mode, and the form stays in value-list mode.
    EXPECT_FALSE(form.SetValueType(cleaning::TValueType::vtKeyList));  // a list of entries only
    form.show();
    qputenv("HOME", home);
    EXPECT_EQ(form.StatusText()->text(), QStringLiteral("~/.config/autostart"));
    EXPECT_EQ(form.ValueType(), cleaning::TValueType::vtValueList);
}

TEST(AutostartEditor, AddDeleteAndRestoreThroughTheEditor) {
    App();
    TempDir dir;
    ScriptedPrompts prompts;
    // A system-wide entry only; the user folder starts empty.
    dir.write("etc/autostart/tracker.desktop", "[Desktop Entry]\nType=Application\nName=Tracker\nExec=tracker daemon\n");
    cleaning::XdgAutostart autostart(dir / "user/autostart", {dir / "etc/autostart"});
    TRegEditorForm form(std::make_unique<cleaning::AutostartListSource>(autostart), prompts);
    form.SetBackupPath(QString::fromStdString(dir / "AutostartA"));
    form.show();
    EXPECT_EQ(form.StatusText()->text(), QString::fromStdString(dir / "user/autostart"));
    EXPECT_EQ(Column(form.List(), 1), QStringList{"tracker daemon"});

    form.SetEntryAsker([](const QString&, const QString&) -> std::optional<std::pair<QString, QString>> {
        return std::pair{QStringLiteral("My Sync"), QStringLiteral("\"/opt/my sync/run\" --label \"it's 100%\" $HOME")};
    });
    // The entry is written without any prompt: texts() stays empty.
    form.AddEntry();
    ASSERT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("\n").toStdString();
    // The name "My Sync" becomes the file name My-Sync.desktop.
    const std::string file = dir / "user/autostart/My-Sync.desktop";
    ASSERT_TRUE(fs::exists(file));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {QString::fromStdString(file)});
    // waitForFinished returns false when desktop-file-validate cannot start or runs past 10
    // seconds; the check is then skipped.
    if (validate.waitForFinished(10000)) {
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
    auto entries = autostart.List();
    ASSERT_EQ(entries.size(), 2u);
    // The Exec value is escaped for a desktop file: "100%" becomes "100%%" and $HOME becomes
    // "\$HOME" in quotes, while the quoted program path stays as given.
    EXPECT_EQ(entries[0].exec, "\"/opt/my sync/run\" --label \"it's 100%%\" \"\\$HOME\"");

    form.BackupKey();
    Select(form.List(), {"tracker.desktop"});
    prompts.answers = {Prompts::Answer::Ok};
    // Deleting the system entry leaves /etc untouched and hides it with a user copy that says
    // Hidden=true.
    form.DeleteSelected();
    EXPECT_EQ(Column(form.List(), 0), QStringList{"My-Sync.desktop"});
    EXPECT_NE(ReadFile(dir / "user/autostart/tracker.desktop").find("Hidden=true"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "etc/autostart/tracker.desktop"));

    std::string backup;
    // The one .reg file in the test folder is the backup made before the delete.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".reg") backup = e.path().string();
    prompts.files = {Prompts::FileChoice{QString::fromStdString(backup), 1}};
    prompts.answers = {Prompts::Answer::Yes};
    form.RestoreBackup();
    // The question lists what the restore would add, here the system entry with its Exec line.
    EXPECT_TRUE(Mentions(prompts.texts("ask").back(), "add tracker.desktop: tracker daemon"));
    EXPECT_EQ(Column(form.List(), 0), (QStringList{"My-Sync.desktop", "tracker.desktop"}));
}

struct RecentFiles : ::testing::Test {
    TempDir dir;
    ScriptedPrompts prompts;
    std::string xbel;
    // Four entries with distinct paths and days; Xbel picks them by index.
    std::vector<std::string> entries{Bookmark("file:///w/one.txt", "text/plain", "01"),
                                     Bookmark("file:///w/two.txt", "text/plain", "02"),
                                     Bookmark("file:///w/sub/three.txt", "text/plain", "03"),
                                     Bookmark("file:///w/sub/four.txt", "text/plain", "04")};
    std::unique_ptr<cleaning::TRecentFiles> form;

    // Builds a file text from entry indices; an index may repeat, as in {0, 1, 2, 3, 0}.
    std::string Xbel(const std::vector<size_t>& keep) const {
        std::string text = kXbelHead;
        for (size_t i : keep) text += entries[i];
        return text + "</xbel>\n";
    }
    void SetUp() override {
        App();
        xbel = dir.write("share/recently-used.xbel", Xbel({0, 1, 2, 3}));
        // The form reads recently-used.xbel from dir/share; dir is passed as the second folder.
        form = std::make_unique<cleaning::TRecentFiles>(prompts, dir / "share", dir.path());
        form->show();
        // Sorted so the row order is fixed: one, sub/four, sub/three, two.
        form->List()->sortByColumn(0, Qt::AscendingOrder);
    }
};

TEST_F(RecentFiles, DeletesExactlyTheSelectedEntries) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("List of shortcuts to recent used files"));
    EXPECT_EQ(Column(form->List(), 0), (QStringList{"/w/one.txt", "/w/sub/four.txt", "/w/sub/three.txt", "/w/two.txt"}));

    form->DeleteSelected();
    // With nothing selected only kRecentNothingSelected is shown.
    EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(cleaning::kRecentNothingSelected));
    Select(form->List(), {"/w/one.txt", "/w/sub/four.txt"});
    form->DeleteSelected();  // cancelled
    EXPECT_EQ(ReadFile(xbel), Xbel({0, 1, 2, 3}));
    const QString question = prompts.texts("ask").back();
    // The question lists the chosen paths, each ended by \r\n, then asks to proceed.
    EXPECT_TRUE(question.startsWith(QString::fromLatin1(cleaning::kRecentDeleteQuestion) +
                                    QStringLiteral("/w/one.txt\r\n/w/sub/four.txt\r\n\r\nDo you want to proceed?")))
        << question.toStdString();

    prompts.answers = {Prompts::Answer::Yes};
    form->DeleteSelected();
    // Exactly entries 0 and 3 go; two and three stay in their stored order and layout.
    EXPECT_EQ(ReadFile(xbel), Xbel({1, 2}));
    EXPECT_EQ(Column(form->List(), 0), (QStringList{"/w/sub/three.txt", "/w/two.txt"}));
}

TEST_F(RecentFiles, AnEditByAnotherProgramMeanwhileWins) {
    Select(form->List(), {"/w/two.txt"});
    const std::string theirs = Xbel({0, 1, 2, 3, 0});
    // Another program rewrites the file after the form loaded it, adding a fifth entry.
    dir.write("share/recently-used.xbel", theirs);
    prompts.answers = {Prompts::Answer::Yes};
    form->DeleteSelected();
    // The delete leaves the other program's file as it is, reports with a message, and reloads the
    // list with its 5 entries.
    EXPECT_EQ(ReadFile(xbel), theirs);
    EXPECT_EQ(prompts.shown.back().what, QStringLiteral("message"));
    EXPECT_EQ(form->List()->topLevelItemCount(), 5);
}

TEST_F(RecentFiles, SearchSelectsByPathAndKeepsTheSelection) {
    Select(form->List(), {"/w/one.txt"});
    // The first input is cancelled and the second searches for "sub/".
    prompts.inputs = {std::nullopt, QStringLiteral("sub/")};
    form->SearchAndSelect();  // cancelled: the selection stays
    EXPECT_EQ(form->List()->selectedItems().size(), 1);
    // The matches are added to the current selection rather than replacing it, so one.txt stays
    // selected.
    form->SearchAndSelect();
    QStringList selected;
    for (auto* item : form->List()->selectedItems()) selected << item->text(0);
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"/w/one.txt", "/w/sub/four.txt", "/w/sub/three.txt"}));
    // The prompt's title and label are joined by "|".
    EXPECT_EQ(prompts.texts("input").back(), QStringLiteral("Search occurances|Search string:"));
}

TEST(TracesWindow, ThePageAndToolButton14AreInTheWindow) {
    // A full window this time, with its own actions instead of the fixture's.
    TestWindow w;
    auto* page = w->Widgets().pages->widget(app::kTracesPage)->findChild<cleaning::TracesPage*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(w->Widgets().cleanAllButton->isEnabled());
    EXPECT_TRUE(page->Button("CleanAllBut")->isEnabled());
    EXPECT_EQ(page->Button("SpeedButton20")->defaultAction(), w->Actions().actClearIECache);
    EXPECT_EQ(page->Button("SpeedButton18")->defaultAction(), w->Actions().actClearURL);
    // The traces page button switches the page stack to the traces page.
    w->Widgets().pageButtons[app::kTracesPage]->click();
    EXPECT_EQ(w->Widgets().pages->currentIndex(), app::kTracesPage);
}

}  // namespace

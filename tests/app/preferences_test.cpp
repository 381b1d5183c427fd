// "Preferences": the dialog shows the values in effect and leaves the file alone when nothing is
// touched, writes every key when something is, registers file types at once, and the window
// reads the keys again and offers a rescan when sizes are counted differently.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "app/navigation.h"
#include "app/preferences_controller.h"
#include "app/scan_controller.h"
#include "app/window_settings.h"
#include "core/size_tree.h"
#include "prefs/dialog/preferences_form.h"
#include "settings/ini_file.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::app;
using vantum::prefs::TPreferences_Form;
using vantum::test::ReadFile;
using vantum::test::TempDir;

namespace {

// Runs the dialog from the window and lets act work on it before "Exit" is pressed.
void RunPreferences(test::TestWindow& t, const std::function<void(TPreferences_Form&)>& act) {
    // The dialog runs modally, so the trigger below blocks in its own event loop. The timer must
    // be queued first, so that the lambda runs inside that loop while the form is the active modal
    // widget. A failing ASSERT_NE only leaves the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPreferences_Form*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(*form);
        form->SpeedButton2->click();
    });
    t->Actions().actPreferences->trigger();
}

// Holds what the fake services saw: the argument of each registration call, in order. failure is
// the text handed back to the dialog on every call.
struct Recorded {
    std::vector<bool> registrations;
    std::string failure;
};

// The lambdas capture r by reference, so the Recorded object must outlive the services.
// rebuildTempList is left unset, which is why the temp-list button is disabled in the first test.
prefs::PreferencesServices Fake(Recorded& r) {
    prefs::PreferencesServices s;
    s.registerFileTypes = [&r](bool on) {
        r.registrations.push_back(on);
        return r.failure;
    };
    s.fileTypesRegistered = [] { return true; };
    return s;
}

// Compares the settings file byte for byte before and after. Opening the dialog and pressing Exit
// must neither write anything, nor register file types, nor ask anything.
TEST(Preferences, OpeningAndClosingChangesNothing) {
    test::TestWindow t;
    t->Activate();
    Recorded rec;
    t->Preferences().SetServices(Fake(rec));
    const std::string before = ReadFile(t.SettingsPath());
    QString title, page, compression;
    int shredder = 0, mode = -1;
    bool tempButton = true;
    RunPreferences(t, [&](TPreferences_Form& f) {
        title = f.windowTitle();
        page = f.Settings_pagecontrol->tabText(f.Settings_pagecontrol->currentIndex());
        shredder = f.EdtSchredder->value();
        mode = f.RadioGroup1->checkedId();
        compression = f.Label1->text();
        tempButton = f.SpeedButton3->isEnabled();
    });
    EXPECT_EQ(title, "Preferences");
    EXPECT_EQ(page, "Explorer");
    EXPECT_EQ(shredder, 4);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(compression, "Compression Level: 4");
    EXPECT_FALSE(tempButton) << "the test's services build no temp list";
    EXPECT_EQ(ReadFile(t.SettingsPath()), before);
    EXPECT_TRUE(rec.registrations.empty());
    EXPECT_TRUE(t.prompts.texts("ask").isEmpty());
}

TEST(Preferences, ChangesAreWrittenAndTheWindowReadsThemAgain) {
    test::TestWindow t;
    t->Activate();
    Recorded rec;
    t->Preferences().SetServices(Fake(rec));
    RunPreferences(t, [&](TPreferences_Form& f) {
        f.Edit1->setValue(35);
        f.ExplCB->setChecked(true);
        f.CompressionTB->setValue(9);
        // Radio button id 2 is written to Explorer/Shredder as 2, replacing the default id 1 read
        // in the first test.
        f.RadioGroup1->button(2)->setChecked(true);
        f.cbmedia->setChecked(false);
        f.cbSysFol->setChecked(false);
        f.RegExtCb->click();
    });
    // The single click on the box gives exactly one registration call, with true.
    EXPECT_EQ(rec.registrations, std::vector<bool>{true});
    const settings::IniFile ini(t.SettingsPath());
    EXPECT_EQ(ini.ReadInteger("Folder ranking", "Folder list lenght", 0), 35);
    EXPECT_EQ(ini.ReadInteger("Zip", "Compression Ratio", 0), 9);
    EXPECT_EQ(ini.ReadInteger("Explorer", "Shredder", 0), 2);
    EXPECT_EQ(ini.ReadString("CleanAll", "Media"), "0");
    EXPECT_EQ(ini.ReadString("Register Extension", "IsRegistered"), "1");
    // ShredderCount was never touched, yet it is written with its value 4, because every key is
    // written once anything changes.
    EXPECT_EQ(ini.ReadString("Shredder", "ShredderCount"), "4");
    const settings::MainWindowSettings& v = t->Settings().Values();
    EXPECT_TRUE(v.useExternalExplorer);
    EXPECT_EQ(v.compressionRatio, 9);
    EXPECT_EQ(v.explorerShredder, 2);
    EXPECT_FALSE(t->Scan().CountSystemFolders);
    // No tree shown: nothing to rescan, no question.
    EXPECT_TRUE(t.prompts.texts("ask").isEmpty());
}

TEST(Preferences, BuildsTheDefaultTempListBesideTheSettings) {
    test::TestWindow t;
    t->Activate();
    Recorded rec;
    prefs::PreferencesServices s = Fake(rec);
    // Only the temp-list service is the desktop one, pointed at the test's settings path.
    // Registration stays with the fake, so nothing reaches the system.
    s.rebuildTempList = PreferencesController::DesktopServices(t.SettingsPath()).rebuildTempList;
    t->Preferences().SetServices(s);
    const std::string list = t.settingsDir / "AppData/Vantu.tpl";
    RunPreferences(t, [&](TPreferences_Form& f) {
        ASSERT_TRUE(f.SpeedButton3->isEnabled());
        f.SpeedButton3->click();
    });
    const std::string text = ReadFile(list);
    // The rfind call with position 0 checks only the very start of the file, so the list must
    // begin with its section header.
    EXPECT_EQ(text.rfind("[tmpList]", 0), 0u) << text;
    EXPECT_NE(text.find("*.tmp"), std::string::npos) << text;
    EXPECT_TRUE(t.prompts.texts().isEmpty());
}

TEST(Preferences, AFailedRegistrationIsReportedAndTheBoxSaysSo) {
    test::TestWindow t;
    t->Activate();
    Recorded rec;
    rec.failure = "update-mime-database failed";
    t->Preferences().SetServices(Fake(rec));
    bool checked = true;
    RunPreferences(t, [&](TPreferences_Form& f) {
        f.RegExtCb->click();
        checked = f.RegExtCb->isChecked();
    });
    // A failed registration unchecks the box again and shows the service's text as the only
    // prompt. No IsRegistered key is written, so the read falls back to its default, "none".
    EXPECT_FALSE(checked);
    EXPECT_EQ(t.prompts.texts(), QStringList{"update-mime-database failed"});
    EXPECT_EQ(settings::IniFile(t.SettingsPath()).ReadString("Register Extension", "IsRegistered", "none"), "none");
}

TEST(Preferences, ChangedSizeCountingOffersARescan) {
    TempDir dir;
    // 100 bytes take up a whole block on disk, so the disk total read first is larger than the
    // apparent total after the switch.
    dir.write("T/a.bin", std::string(100, 'a'));  // 100 bytes, a whole block on disk
    test::TestWindow t;
    t->Activate();
    t->Preferences().SetServices({});
    t->Nav().GoToPath(QString::fromStdString(dir / "T"), false);
    t->Actions().actRun->trigger();
    ASSERT_TRUE(test::WaitUntilIdle(*t));
    ASSERT_FALSE(t->Scan().ApparentSizes);
    const double diskUsage = t->Tree().Root->SubFolders.front()->CumulatedSize();

    // Answering Yes to the rescan question makes the window rescan with apparent sizes. The
    // smaller total and the Calc key set to "1" show that the setting took effect and was saved.
    t.prompts.answers = {Prompts::Answer::Yes};
    RunPreferences(t, [](TPreferences_Form& f) { f.cbApparent->setChecked(true); });
    ASSERT_TRUE(test::WaitUntilIdle(*t));
    EXPECT_EQ(t.prompts.texts("ask"), QStringList{kRescanQuestion});
    EXPECT_TRUE(t->Scan().ApparentSizes);
    EXPECT_TRUE(t->Tree().ApparentSizes());
    ASSERT_FALSE(t->Tree().Root->SubFolders.empty());
    EXPECT_LT(t->Tree().Root->SubFolders.front()->CumulatedSize(), diskUsage);
    EXPECT_EQ(settings::IniFile(t.SettingsPath()).ReadString("Calc", "Apparent sizes"), "1");
}

}  // namespace

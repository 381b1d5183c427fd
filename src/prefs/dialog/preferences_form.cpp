/*
 * Builds a fixed-size Qt preferences dialog with three tabs (Settings, Explorer, Clean All), shows
 * the values read from the settings file, and saves the edited values when the dialog closes. The
 * constructor builds every page before Show fills the widgets, and Values reads the same widgets
 * back. Actions with side effects are injected through PreferencesServices: file-type registration
 * runs as soon as the user clicks its box, and temp-list rebuilding is offered only when that
 * service is set. done saves once per dialog, whichever way it is closed.
 */
#include "prefs/dialog/preferences_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/prompts.h"
#include "prefs/file_types.h"
#include "settings/settings_keys.h"

namespace vantum::prefs {
namespace {

// The parent takes ownership of the box. The caption is decoded as UTF-8, while the object name,
// used to find the widget, is Latin-1.
QCheckBox* Check(const char* name, const char* caption, QWidget* parent) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Only the two registration services are filled here. rebuildTempList stays empty, so the Settings
// page disables its button. Each call reads XdgFolders from the environment afresh, and
// registerFileTypes returns an empty string on success or the result's message on failure.
PreferencesServices DesktopPreferencesServices() {
    PreferencesServices s;
    s.registerFileTypes = [](bool on) {
        const XdgFolders where = XdgFolders::FromEnvironment();
        RegistrationResult r = on ? RegisterFileTypes(where, RunningProgramPath()) : UnregisterFileTypes(where);
        return r ? std::string() : r.message;
    };
    s.fileTypesRegistered = [] { return FileTypesRegistered(XdgFolders::FromEnvironment()); };
    return s;
}

// The order matters: the pages must exist before Show writes to their widgets, and the settings
// are read only after the widgets are built.
TPreferences_Form::TPreferences_Form(std::string settingsPath, Prompts& prompts, PreferencesServices services,
                                     QWidget* parent)
    : QDialog(parent), path_(std::move(settingsPath)), prompts_(prompts), services_(std::move(services)) {
    setObjectName(QStringLiteral("TPreferences_Form"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* layout = new QVBoxLayout(this);
    Settings_pagecontrol = new QTabWidget(this);
    Settings_pagecontrol->setObjectName(QStringLiteral("Settings_pagecontrol"));
    Settings_pagecontrol->addTab(BuildSettingsPage(), QStringLiteral("Settings"));
    Settings_pagecontrol->addTab(BuildExplorerPage(), QStringLiteral("Explorer"));
    Settings_pagecontrol->addTab(BuildCleanAllPage(), QStringLiteral("Clean All"));
    layout->addWidget(Settings_pagecontrol);

    auto* bar = new QToolBar(this);
    SpeedButton2 = new QToolButton(bar);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Exit"));
    bar->addWidget(SpeedButton2);
    layout->addWidget(bar);
    // Exit ends in done through accept, so it saves like every other way of closing.
    connect(SpeedButton2, &QToolButton::clicked, this, &QDialog::accept);
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The file is read once and used both for the snapshot kept in atOpen_ and for the values
    // shown.
    const settings::IniFile ini(path_);
    atOpen_ = ReadValuesInEffect(ini);
    Show(ReadPreferences(ini));
    // The dialog always opens on the Explorer tab, whatever tab was used last.
    Settings_pagecontrol->setCurrentIndex(ExplorerPage);
    // A registration the settings remember but the desktop lost is made again, as a click would.
    if (RegExtCb->isChecked() && services_.fileTypesRegistered && !services_.fileTypesRegistered())
        RegExtCbClick(true);
}

QWidget* TPreferences_Form::BuildSettingsPage() {
    // The page is created without a parent; addTab in the constructor reparents it to the tab
    // widget, which then owns it.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* temp = new QGroupBox(QStringLiteral("Clean temp files"), page);
    auto* tempLayout = new QVBoxLayout(temp);
    SpeedButton3 = new QToolButton(temp);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("Build new default temp file list"));
    // The button is connected only when the service exists, so RebuildTempList is never reached
    // without it. Otherwise the button is disabled and its tooltip explains why.
    if (services_.rebuildTempList) {
        SpeedButton3->setToolTip(QStringLiteral(
            "Once your list of temp file extensions \nhas been messed up, you can \ncreate a new one"));
        connect(SpeedButton3, &QToolButton::clicked, this, &TPreferences_Form::RebuildTempList);
    } else {
        SpeedButton3->setEnabled(false);
        SpeedButton3->setToolTip(QString::fromLatin1(kTempListNotAvailable));
    }
    tempLayout->addWidget(SpeedButton3);
    layout->addWidget(temp);

    auto* ranking = new QGroupBox(QStringLiteral("Size Ranking"), page);
    auto* rankingLayout = new QHBoxLayout(ranking);
    Edit1 = new QSpinBox(ranking);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The lower bound 1 and the label's "Max." both come from the same limit as the spin box, so
    // the two cannot disagree.
    Edit1->setRange(1, settings::kFolderListLengthMax);
    rankingLayout->addWidget(Edit1);
    rankingLayout->addWidget(new QLabel(QStringLiteral("Max. %1").arg(settings::kFolderListLengthMax), ranking));
    rankingLayout->addStretch();
    layout->addWidget(ranking);

    auto* prefs = new QGroupBox(QStringLiteral("Preferences"), page);
    auto* prefsLayout = new QVBoxLayout(prefs);
    cbGrad = Check("cbGrad", "Show gradiet in bar chart", prefs);
    RegExtCb = Check("RegExtCb", "Register file extesnion (*.vtr; *.lec)", prefs);
    cbSplash = Check("cbSplash", "Show splash screen", prefs);
    cbSpaceGain = Check("cbSpaceGain", "Show space gain when close", prefs);
    cbSysFol = Check("cbSysFol", "Integrate system folders into size calc", prefs);
    cbSysFol->setToolTip(QStringLiteral(
        "System folders should not be \nchanged or even deleted.\n\nHence Vantu provide the option to\n"
        "count size only for normal files and\nfolders\n\nHowever, the size results differs as\n"
        "compared with those displayed via\nwindows property then"));
    cbApparent = Check("cbApparent", kApparentSizesCaption, prefs);
    // The boxes appear in the order of this list, not the order in which they were created.
    for (QCheckBox* c : {cbGrad, RegExtCb, cbSplash, cbSpaceGain, cbSysFol, cbApparent}) prefsLayout->addWidget(c);
    // Registration acts at once, on the user's click only (not when the dialog sets the box).
    connect(RegExtCb, &QCheckBox::clicked, this, &TPreferences_Form::RegExtCbClick);
    layout->addWidget(prefs);
    layout->addStretch();
    return page;
}

QWidget* TPreferences_Form::BuildExplorerPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* explorer = new QGroupBox(QStringLiteral("Explorer"), page);
    auto* explorerLayout = new QVBoxLayout(explorer);
    ExplCB = Check("ExplCB", "Use external Explorer", explorer);
    ExplCB->setToolTip(QStringLiteral(
        "When right click on \nopen with explorer\nthe external windows\nexplorer will be opened\nif checked"));
    explorerLayout->addWidget(ExplCB);
    CompressionTB = new QSlider(Qt::Horizontal, explorer);
    CompressionTB->setObjectName(QStringLiteral("CompressionTB"));
    // The slider is limited to kMinCompression to kMaxCompression, and each page step moves it by
    // exactly one level.
    CompressionTB->setRange(kMinCompression, kMaxCompression);
    CompressionTB->setPageStep(1);
    CompressionTB->setTickPosition(QSlider::TicksBelow);
    CompressionTB->setToolTip(QStringLiteral(
        "Adjust compression level\n1 Low compression, fast\n..\n9 High compression, slow"));
    Label1 = new QLabel(explorer);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label follows every value change, including those made by Show. Show still sets the text
    // itself, because setValue emits nothing when the value is unchanged, for example when the
    // stored level equals the slider's initial minimum.
    connect(CompressionTB, &QSlider::valueChanged, this,
            [this](int v) { Label1->setText(QString::fromLatin1(kCompressionLabel) + QString::number(v)); });
    explorerLayout->addWidget(Label1);
    explorerLayout->addWidget(CompressionTB);
    layout->addWidget(explorer);

    auto* del = new QGroupBox(QStringLiteral("Delete files"), page);
    auto* delLayout = new QVBoxLayout(del);
    auto* shredder = new QGroupBox(QStringLiteral("Shredder"), del);
    auto* shredderLayout = new QHBoxLayout(shredder);
    EdtSchredder = new QSpinBox(shredder);
    EdtSchredder->setObjectName(QStringLiteral("EdtSchredder"));
    // The spin box clamps any stored or typed count into the settings' shredder range.
    EdtSchredder->setRange(settings::kShredderCountMin, settings::kShredderCountMax);
    shredderLayout->addWidget(EdtSchredder);
    shredderLayout->addWidget(new QLabel(QStringLiteral("Overwrite deletet files n times (default 34)"), shredder));
    shredderLayout->addStretch();
    delLayout->addWidget(shredder);

    auto* radio = new QGroupBox(QStringLiteral("Delete during encryption"), del);
    radio->setObjectName(QStringLiteral("RadioGroup1"));
    radio->setToolTip(QStringLiteral("During encryption orign file can\nbe deleted.\nChoose how files will be "
                                     "deleted\n\nRem: Using shredder is secure\nbut slow down encryption"));
    auto* radioLayout = new QVBoxLayout(radio);
    RadioGroup1 = new QButtonGroup(radio);
    // Button ids run on from kDeleteShredder: Shredder gets kDeleteShredder, Delete gets the next
    // id, and Recycle Bin the one after. These are the ids that Show looks up and Values returns
    // as deleteMode.
    int id = kDeleteShredder;
    for (const char* item : {"Shredder", "Delete", "Delete to Recycle Bin"}) {
        auto* b = new QRadioButton(QString::fromLatin1(item), radio);
        RadioGroup1->addButton(b, id++);
        radioLayout->addWidget(b);
    }
    delLayout->addWidget(radio);
    layout->addWidget(del);
    layout->addStretch();
    return page;
}

QWidget* TPreferences_Form::BuildCleanAllPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Select items activated with clean all button"), page);
    auto* groupLayout = new QVBoxLayout(group);
    cbcache = Check("cbcache", "Cache", group);
    cbhistory = Check("cbhistory", "History", group);
    cbdocs = Check("cbdocs", "Recent Documents", group);
    cbmedia = Check("cbmedia", "Media Player", group);
    cbtyped = Check("cbtyped", "Typed URL", group);
    cbtemp = Check("cbtemp", "Files in temp folders", group);
    cbrecycle = Check("cbrecycle", "Recycle Bin", group);
    for (QCheckBox* c : {cbcache, cbhistory, cbdocs, cbmedia, cbtyped, cbtemp, cbrecycle}) groupLayout->addWidget(c);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// setChecked does not emit clicked, so showing a stored registered flag never triggers
// registration. v.deleteMode must be one of the three radio ids, because button() is dereferenced
// directly.
void TPreferences_Form::Show(const PreferenceValues& v) {
    Edit1->setValue(v.rankingLength);
    cbGrad->setChecked(v.gradient);
    RegExtCb->setChecked(v.registered);
    cbSplash->setChecked(v.splash);
    cbSpaceGain->setChecked(v.spaceGain);
    cbSysFol->setChecked(v.countSystemFolders);
    cbApparent->setChecked(v.apparentSizes);
    ExplCB->setChecked(v.externalExplorer);
    // The slider clamps v.compression into its range, but the label below shows v.compression
    // exactly as stored.
    CompressionTB->setValue(v.compression);
    Label1->setText(QString::fromLatin1(kCompressionLabel) + QString::number(v.compression));
    EdtSchredder->setValue(v.shredderCount);
    RadioGroup1->button(v.deleteMode)->setChecked(true);
    cbcache->setChecked(v.cleanCache);
    cbhistory->setChecked(v.cleanHistory);
    cbdocs->setChecked(v.cleanDocs);
    cbmedia->setChecked(v.cleanMedia);
    cbtyped->setChecked(v.cleanUrl);
    cbtemp->setChecked(v.cleanTemp);
    cbrecycle->setChecked(v.cleanRecycle);
}

// The current widget states are read back into a fresh PreferenceValues. deleteMode is the checked
// radio id, and Show always checks one.
PreferenceValues TPreferences_Form::Values() const {
    PreferenceValues v;
    v.registered = RegExtCb->isChecked();
    v.rankingLength = Edit1->value();
    v.shredderCount = EdtSchredder->value();
    v.compression = CompressionTB->value();
    v.externalExplorer = ExplCB->isChecked();
    v.deleteMode = RadioGroup1->checkedId();
    v.splash = cbSplash->isChecked();
    v.gradient = cbGrad->isChecked();
    v.cleanCache = cbcache->isChecked();
    v.cleanHistory = cbhistory->isChecked();
    v.cleanDocs = cbdocs->isChecked();
    v.cleanMedia = cbmedia->isChecked();
    v.cleanUrl = cbtyped->isChecked();
    v.cleanTemp = cbtemp->isChecked();
    v.cleanRecycle = cbrecycle->isChecked();
    v.spaceGain = cbSpaceGain->isChecked();
    v.countSystemFolders = cbSysFol->isChecked();
    v.apparentSizes = cbApparent->isChecked();
    return v;
}

// A wait cursor is shown while the service runs. On failure, the box is set back to the opposite
// of the click: a failed registration unchecks it again. setChecked does not emit clicked, so
// undoing the click does not call this method again. The error is then shown to the user.
void TPreferences_Form::RegExtCbClick(bool on) {
    if (!services_.registerFileTypes) return;
    setCursor(Qt::WaitCursor);
    const std::string error = services_.registerFileTypes(on);
    unsetCursor();
    if (error.empty()) return;
    // The box keeps saying what the desktop has.
    RegExtCb->setChecked(!on);
    prompts_.Message(Text(error), Prompts::Kind::Error);
}

// Any error from the rebuild is shown to the user; an empty string means success.
void TPreferences_Form::RebuildTempList() {
    const std::string error = services_.rebuildTempList();
    if (!error.empty()) prompts_.Message(Text(error), Prompts::Kind::Error);
}

// closing_ makes sure the settings are saved at most once per dialog, even if done is reached
// again. saved_ records whether that save succeeded. The dialog still closes with the given result
// when saving fails, after the error has been shown.
void TPreferences_Form::done(int result) {
    // Every way out saves: Exit, the close box and Escape alike.
    if (!closing_) {
        closing_ = true;
        const settings::IniResult r = SavePreferences(path_, Values());
        saved_ = r.ok;
        if (!r) prompts_.Message(QStringLiteral("The preferences were not saved.\n") + Text(r.message),
                                 Prompts::Kind::Error);
    }
    QDialog::done(result);
}

}  // namespace vantum::prefs

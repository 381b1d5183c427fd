/*
 * Builds the Zip File dialog. Both pages are made up front in a stacked widget, and only the
 * requested one is shown and sized for, with Cancel and Go on a coloured bottom panel. The zip
 * page keeps the chosen archive folder in zipFolder_ and echoes folder plus typed name in a
 * read-only location line; the unzip page keeps its folder only in the DirOut field. The caller
 * fills the fields through the setters, runs exec, then reads the widgets and calls
 * ClearPasswords.
 */
#include "filemgr/dialogs/zip_options_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "filemgr/zip_archive.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum {

namespace {

// The button has a plain text caption, and the parent widget takes ownership of it.
QToolButton* Button(const QString& caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    return b;
}

}  // namespace

Tzipoptions::Tzipoptions(Prompts& prompts, Page page, QWidget* parent) : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("zipoptions"));
    setWindowTitle(QStringLiteral("Zip File"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogColor);
    setPalette(pal);

    // Pages are added in the order of the Page values, so the enum doubles as the stack index.
    pages = new QStackedWidget(this);  // a page control without visible tabs
    pages->addWidget(BuildZipPage());
    pages->addWidget(BuildUnzipPage());
    pages->setCurrentIndex(page);
    // The dialog fits the page it shows, not the larger of the two.
    pages->widget(1 - page)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAutoFillBackground(true);
    QPalette panelPal = panel->palette();
    panelPal.setColor(QPalette::Window, kPanelColor);
    panel->setPalette(panelPal);
    SpeedButton3 = Button(QStringLiteral("Cancel"), panel);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton4 = Button(QStringLiteral("Go"), panel);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(SpeedButton4);
    // Cancel rejects and Go accepts, which is what callers test the result of exec against.
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::accept);

    setMinimumWidth(380);  // room for a path
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(panel);
    // Enter in a field means "Go", as the default button of a dialog does.
    for (QLineEdit* edit : {FileNameInEdt, PwInEdt, PwOutEdt})
        connect(edit, &QLineEdit::returnPressed, this, &QDialog::accept);
    (page == ZipPage ? FileNameInEdt : PwOutEdt)->setFocus();
}

QWidget* Tzipoptions::BuildZipPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Compress"), page);
    auto* form = new QVBoxLayout(group);

    FileNameInEdt = new QLineEdit(group);
    FileNameInEdt->setObjectName(QStringLiteral("FileNameInEdt"));
    form->addWidget(new QLabel(QStringLiteral("Enter Filename of the ZIP file without extension"), group));
    form->addWidget(FileNameInEdt);
    // The location line is created after this connection; the lambda runs only on later text
    // changes, by which time LocationInEdt exists.
    connect(FileNameInEdt, &QLineEdit::textChanged, this, [this] { ShowLocation(); });

    LocationInEdt = new QLineEdit(group);
    LocationInEdt->setObjectName(QStringLiteral("LocationInEdt"));
    LocationInEdt->setReadOnly(true);
    // Greyed and read-only: the location changes only through the name field and the "..." picker.
    LocationInEdt->setEnabled(false);
    SpeedButton1 = Button(QStringLiteral("..."), group);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    auto* location = new QHBoxLayout;
    location->addWidget(LocationInEdt, 1);
    location->addWidget(SpeedButton1);
    form->addWidget(new QLabel(QStringLiteral("Location of ZIP file"), group));
    form->addLayout(location);
    // A cancelled picker leaves the folder as it was; a choice replaces zipFolder_, which
    // ArchiveFolder hands to the caller.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (auto chosen = prompts_.BrowseFolder(QStringLiteral("Select a folder"), zipFolder_)) {
            zipFolder_ = *chosen;
            ShowLocation();
        }
    });

    PwInEdt = new QLineEdit(group);
    PwInEdt->setObjectName(QStringLiteral("PwInEdt"));
    PwInEdt->setEchoMode(QLineEdit::Password);
    form->addWidget(new QLabel(QStringLiteral("Enter password (optional)"), group));
    form->addWidget(PwInEdt);
    PwNote = new QLabel(QString::fromLatin1(kPasswordNote), group);
    PwNote->setObjectName(QStringLiteral("PwNote"));
    PwNote->setWordWrap(true);
    form->addWidget(PwNote);

    UseDirNamesCB = new QCheckBox(QStringLiteral("Use directory names "), group);
    UseDirNamesCB->setObjectName(QStringLiteral("UseDirNamesCB"));
    UseDirNamesCB->setChecked(true);
    MoveInCB = new QCheckBox(QStringLiteral("Move to archiv"), group);
    MoveInCB->setObjectName(QStringLiteral("MoveInCB"));
    // Both boxes start checked, so a plain Go keeps folder names and moves the files into the
    // archive.
    MoveInCB->setChecked(true);
    form->addWidget(UseDirNamesCB);
    form->addWidget(MoveInCB);

    compression = new QSlider(Qt::Horizontal, group);
    compression->setObjectName(QStringLiteral("compression"));
    // Levels run from 1 to 9, one step per page key; QSlider clamps SetLevel values outside that
    // range.
    compression->setRange(1, 9);
    compression->setPageStep(1);
    compression->setTickPosition(QSlider::TicksBelow);
    compressionlbl = new QLabel(group);
    compressionlbl->setObjectName(QStringLiteral("compressionlbl"));
    // Connected after setRange, so the label follows every later change of the value.
    connect(compression, &QSlider::valueChanged, this,
            [this](int level) { compressionlbl->setText(QStringLiteral("Compression Level: %1").arg(level)); });
    compression->setValue(kDefaultZipLevel);
    // Set directly as well, since setValue emits nothing when the value does not change.
    compressionlbl->setText(QStringLiteral("Compression Level: %1").arg(kDefaultZipLevel));
    form->addWidget(compressionlbl);
    form->addWidget(compression);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    return page;
}

QWidget* Tzipoptions::BuildUnzipPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Uncompress "), page);
    auto* form = new QVBoxLayout(group);

    PwOutEdt = new QLineEdit(group);
    PwOutEdt->setObjectName(QStringLiteral("PwOutEdt"));
    PwOutEdt->setEchoMode(QLineEdit::Password);
    form->addWidget(new QLabel(QStringLiteral("Password"), group));
    form->addWidget(PwOutEdt);

    UseDirOutCb = new QCheckBox(QStringLiteral("Extract directory structure"), group);
    UseDirOutCb->setObjectName(QStringLiteral("UseDirOutCb"));
    // Unchecked by default; the caller passes this box as withFolderNames when unpacking.
    UseDirOutCb->setChecked(false);
    form->addWidget(UseDirOutCb);

    DirOut = new QLineEdit(group);
    DirOut->setObjectName(QStringLiteral("DirOut"));
    // Read-only but enabled, unlike the zip page's location line; the "..." button is the way to
    // change it.
    DirOut->setReadOnly(true);
    SpeedButton2 = Button(QStringLiteral("..."), group);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    auto* row = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Unzip into"), group));
    row->addWidget(DirOut, 1);
    row->addWidget(SpeedButton2);
    form->addLayout(row);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        // The picker starts at the folder currently shown, trailing slash included.
        if (auto chosen = prompts_.BrowseFolder(QStringLiteral("Select a folder"), UnzipFolder()))
            SetUnzipFolder(*chosen);
    });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

void Tzipoptions::SetZipTarget(const QString& folder, const QString& name) {
    zipFolder_ = folder;
    FileNameInEdt->setText(name);
    ShowLocation();
}

void Tzipoptions::ShowLocation() {
    // Shows the name as typed, without the trimming and extension stripping that ZipWithDialog
    // applies: folder "/home/u" and name "photos" show "/home/u/photos.ZIP".
    LocationInEdt->setText(gui::WithTrailingSlash(zipFolder_) + FileNameInEdt->text() + QStringLiteral(".ZIP"));
}

// The slash is added here, so UnzipFolder returns the folder with one.
void Tzipoptions::SetUnzipFolder(const QString& folder) { DirOut->setText(gui::WithTrailingSlash(folder)); }

QString Tzipoptions::UnzipFolder() const { return DirOut->text(); }

void Tzipoptions::SetLevel(int level) { compression->setValue(level); }

int Tzipoptions::Level() const { return compression->value(); }

void Tzipoptions::ClearPasswords() {
    // Covers both pages' password fields, whichever page was shown; each field ends empty.
    for (QLineEdit* edit : {PwInEdt, PwOutEdt}) {
        QString text = edit->text();
        text.fill(QChar(0));
        edit->clear();
    }
}

}  // namespace vantum

#pragma once
// "Zip File": the options of packing (page "Zip file") or of unpacking (page "Unzip file"),
// one page shown at a time. Folder pickers go through Prompts.
#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace vantum {

class Prompts;

class Tzipoptions : public QDialog {
    Q_OBJECT
public:
    enum Page { ZipPage = 0, UnzipPage = 1 };
    // The window scheme's colours: the dialog's and its bottom panel's.
    inline static const QColor kDialogColor{0x3E, 0x9A, 0xDE};
    inline static const QColor kPanelColor{0xFF, 0xDB, 0x9D};
    static constexpr const char* kPasswordNote =
        "Entries are encrypted with AES-256. Debian's unzip cannot read them; 7-Zip (7z x) can.";

    Tzipoptions(Prompts& prompts, Page page, QWidget* parent = nullptr);

    // Page "Zip file": the name typed (without extension) and the folder the archive goes to.
    void SetZipTarget(const QString& folder, const QString& name);
    QString ArchiveFolder() const { return zipFolder_; }
    // Page "Unzip file": the folder to unpack into (shown with a trailing slash).
    void SetUnzipFolder(const QString& folder);
    QString UnzipFolder() const;
    void SetLevel(int level);
    int Level() const;

    // Wipes both password fields' text (the dialog is freed after each command anyway).
    void ClearPasswords();

    QStackedWidget* pages;
    // "Zip file"
    QLineEdit* FileNameInEdt;
    QLineEdit* LocationInEdt;
    QToolButton* SpeedButton1;
    QLineEdit* PwInEdt;
    QLabel* PwNote;
    QCheckBox* UseDirNamesCB;
    QCheckBox* MoveInCB;
    QSlider* compression;
    QLabel* compressionlbl;
    // "Unzip file"
    QLineEdit* PwOutEdt;
    QCheckBox* UseDirOutCb;
    QLineEdit* DirOut;
    QToolButton* SpeedButton2;
    // bottom panel
    QFrame* panel;
    QToolButton* SpeedButton3;  // "Cancel"
    QToolButton* SpeedButton4;  // "Go"

private:
    void ShowLocation();
    QWidget* BuildZipPage();
    QWidget* BuildUnzipPage();

    Prompts& prompts_;
    QString zipFolder_;
};

}  // namespace vantum

#pragma once
// Every message box, question, input box and file/folder/colour dialog of the program goes
// through this interface, so that the texts can be tested and tests never block on a dialog.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace vantum {

class Prompts {
public:
    enum class Buttons { Ok, YesNo, YesCancel, OkCancel, YesNoCancel };
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Answer { Ok, Yes, No, Cancel };

    struct FileChoice {
        QString path;
        int filterIndex = 1;  // 1-based, as the classic dialogs count
    };

    virtual ~Prompts() = default;

    // A plain message with an OK button.
    virtual void Message(const QString& text, Kind kind = Kind::Information) = 0;
    // A question with a fixed button set; returns the button pressed.
    virtual Answer Ask(const QString& text, Buttons buttons, Kind kind = Kind::Confirmation) = 0;
    // A question with buttons of its own (captions may hold "&" mnemonics): the index of the
    // button pressed, or -1 when the box was closed without one (as prompts that show nothing
    // answer).
    virtual int Choose(const QString& /*text*/, const QStringList& /*buttons*/, Kind = Kind::Confirmation) {
        return -1;
    }
    // A one-line input; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) = 0;
    // A one-line input whose text is not shown (passphrases); nullopt when cancelled.
    virtual std::optional<QString> Password(const QString& caption, const QString& prompt) {
        return Input(caption, prompt, QString());
    }
    // Open and save dialogs. filter uses the "Text (*.txt)|*.txt|CSV (*.csv)|*.csv" form.
    virtual std::optional<FileChoice> OpenFile(const QString& title, const QString& filter,
                                               const QString& defaultExt, const QString& dir) = 0;
    // An open dialog where several files may be picked; empty when cancelled.
    virtual QStringList OpenFiles(const QString& title, const QString& filter, const QString& dir) {
        std::optional<FileChoice> one = OpenFile(title, filter, QString(), dir);
        return one ? QStringList{one->path} : QStringList{};
    }
    virtual std::optional<FileChoice> SaveFile(const QString& title, const QString& filter,
                                               const QString& defaultExt, const QString& dir,
                                               const QString& fileName, bool confirmOverwrite) = 0;
    virtual std::optional<QString> BrowseFolder(const QString& title, const QString& start) = 0;
    virtual std::optional<QColor> PickColor(const QColor& initial) = 0;
    // The print dialog for printer; true when it was confirmed (printer then holds the choice).
    // Where no print dialog can be shown, nothing is printed.
    virtual bool PrintSetup(QPrinter& printer, const QString& title) {
        (void)printer;
        (void)title;
        return false;
    }
};

}  // namespace vantum

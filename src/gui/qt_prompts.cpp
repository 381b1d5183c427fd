/*
 * Shows the program's prompts as modal Qt dialogs, each owned by the window held in parent_ (or by
 * none). Message, Ask and Choose build a QMessageBox titled with the application name and given an
 * icon from the prompt kind, and Input and Password use QInputDialog. The file dialogs first turn
 * the pipe-separated filter into Qt name filters with NameFilters. They then report the chosen
 * filter through IndexOf on that same list, which is why the filter texts must be unique. No state
 * is kept besides parent_.
 */
#include "gui/qt_prompts.h"

#include <QPushButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <vector>

namespace vantum::gui {

namespace {

// Maps the prompt kinds to box icons: Error shows the critical icon and Confirmation the question
// mark. A value outside the enum gets no icon.
QMessageBox::Icon IconOf(Prompts::Kind kind) {
    switch (kind) {
    case Prompts::Kind::Information: return QMessageBox::Information;
    case Prompts::Kind::Warning: return QMessageBox::Warning;
    case Prompts::Kind::Error: return QMessageBox::Critical;
    case Prompts::Kind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Turns a fixed button set into the flags QMessageBox takes. A value outside the enum falls back
// to a lone OK.
QMessageBox::StandardButtons ButtonsOf(Prompts::Buttons b) {
    switch (b) {
    case Prompts::Buttons::Ok: return QMessageBox::Ok;
    case Prompts::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompts::Buttons::YesCancel: return QMessageBox::Yes | QMessageBox::Cancel;
    case Prompts::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompts::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The application's title on every box, as the classic message boxes had.
QString Title() { return QApplication::applicationName(); }

// The filter index chosen in a dialog, 1-based.
int IndexOf(const QStringList& filters, const QString& chosen) {
    // Looks the text up in the very list handed to the dialog, so it matches exactly. With ["Text
    // (*.txt)", "CSV (*.csv)"] and "CSV (*.csv)" chosen, the answer is 2; a text not in the list
    // gives 1.
    int i = static_cast<int>(filters.indexOf(chosen));
    return i < 0 ? 1 : i + 1;
}

}  // namespace

// Pairs the parts as name and patterns: "Text|*.txt;*.log" gives "Text (*.txt *.log)", while "Text
// (*.txt)|*.txt" is kept as it is because the name already ends with its patterns. A trailing part
// with no partner is dropped.
QStringList QtPrompts::NameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; add them when the name lacks them,
        // keeping the whole name: "CSV (;)" and "CSV (,)" must stay two filters.
        if (!name.endsWith(QStringLiteral("(") + patterns + QLatin1Char(')')))
            name += QStringLiteral(" (") + patterns + QLatin1Char(')');
        // The chosen filter is found by its text: equal texts would all map to the first.
        const QString base = name;
        // A second "CSV (*.csv)" becomes "CSV (*.csv) [2]" and a third "CSV (*.csv) [3]", so every
        // text in the list differs.
        for (int n = 2; out.contains(name); ++n) name = base + QStringLiteral(" [%1]").arg(n);
        out << name;
    }
    // A filter with no name and pattern pair, such as "*.txt", is passed on whole as the only
    // filter, so the dialog still gets one.
    if (out.isEmpty() && !filter.isEmpty()) out << filter;
    return out;
}

void QtPrompts::Message(const QString& text, Kind kind) {
    QMessageBox box(IconOf(kind), Title(), text, QMessageBox::Ok, parent_);
    box.exec();
}

Prompts::Answer QtPrompts::Ask(const QString& text, Buttons buttons, Kind kind) {
    QMessageBox box(IconOf(kind), Title(), text, ButtonsOf(buttons), parent_);
    // exec returns the standard button pressed. Anything other than Ok, Yes or No is reported as
    // Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

int QtPrompts::Choose(const QString& text, const QStringList& buttons, Kind kind) {
    QMessageBox box(IconOf(kind), Title(), text, QMessageBox::NoButton, parent_);
    // Plain text keeps a message that holds "<" from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // Buttons are kept in caption order, so a position found after exec is the index into buttons.
    // All of them take the accept role.
    std::vector<QPushButton*> added;
    for (const QString& caption : buttons) added.push_back(box.addButton(caption, QMessageBox::AcceptRole));
    // Escape and the title bar's close button answer "closed", not the first button.
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    // clickedButton is null when the box was closed without a button, which falls through to -1.
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    return -1;
}

std::optional<QString> QtPrompts::Input(const QString& caption, const QString& prompt, const QString& value) {
    bool ok = false;
    // ok stays false when the dialog is cancelled, which tells a cancel apart from an empty
    // answer.
    QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::Password(const QString& caption, const QString& prompt) {
    bool ok = false;
    // Password echo hides the typing. Unlike Input, there is no starting value.
    QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

QStringList QtPrompts::OpenFiles(const QString& title, const QString& filter, const QString& dir) {
    QFileDialog d(parent_, title, dir);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setNameFilters(NameFilters(filter));
    // Every selected path is returned; no filter index is reported here.
    if (d.exec() != QDialog::Accepted) return {};
    return d.selectedFiles();
}

std::optional<Prompts::FileChoice> QtPrompts::OpenFile(const QString& title, const QString& filter,
                                                       const QString& defaultExt, const QString& dir) {
    QFileDialog d(parent_, title, dir);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(filter);
    d.setNameFilters(filters);
    // setDefaultSuffix takes the extension without its dot, so ".txt" becomes "txt".
    if (!defaultExt.isEmpty()) d.setDefaultSuffix(defaultExt.startsWith('.') ? defaultExt.mid(1) : defaultExt);
    // An accepted dialog with nothing selected counts as cancelled too. Only the first selected
    // path is returned.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return FileChoice{d.selectedFiles().front(), IndexOf(filters, d.selectedNameFilter())};
}

std::optional<Prompts::FileChoice> QtPrompts::SaveFile(const QString& title, const QString& filter,
                                                       const QString& defaultExt, const QString& dir,
                                                       const QString& fileName, bool confirmOverwrite) {
    QFileDialog d(parent_, title, dir);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters(filter);
    d.setNameFilters(filters);
    if (!defaultExt.isEmpty()) d.setDefaultSuffix(defaultExt.startsWith('.') ? defaultExt.mid(1) : defaultExt);
    // The proposed name is preselected only when one is given. The overwrite question is switched
    // off only when confirmOverwrite is false.
    if (!fileName.isEmpty()) d.selectFile(fileName);
    if (!confirmOverwrite) d.setOption(QFileDialog::DontConfirmOverwrite);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return FileChoice{d.selectedFiles().front(), IndexOf(filters, d.selectedNameFilter())};
}

std::optional<QString> QtPrompts::BrowseFolder(const QString& title, const QString& start) {
    QFileDialog d(parent_, title, start);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    // The folder is set again only when start is an existing folder.
    if (!start.isEmpty() && QFileInfo(start).isDir()) d.setDirectory(start);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return d.selectedFiles().front();
}

std::optional<QColor> QtPrompts::PickColor(const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parent_);
    // QColorDialog returns an invalid colour when cancelled, which becomes nullopt.
    if (!c.isValid()) return std::nullopt;
    return c;
}

bool QtPrompts::PrintSetup(QPrinter& printer, const QString& title) {
    // The printer is switched to PDF output only when the system lists no printer at all.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // The dialog then offers only "Print to File (PDF)": give it a file to start from.
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A file name already set on the printer is kept. Otherwise the file goes in Documents, or
        // in the home folder when Documents is missing, and is named after the document: docName
        // "Report" gives ".../Report.pdf" and an empty docName gives ".../print.pdf".
        if (printer.outputFileName().isEmpty()) {
            QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
            const QString name = printer.docName().isEmpty() ? QStringLiteral("print") : printer.docName();
            printer.setOutputFileName(dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        }
    }
    QPrintDialog d(&printer, parent_);
    d.setWindowTitle(title);
    // Returns true only when the dialog is accepted; the caller then prints with the settings held
    // by printer.
    return d.exec() == QDialog::Accepted;
}

}  // namespace vantum::gui

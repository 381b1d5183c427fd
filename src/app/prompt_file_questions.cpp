/*
 * Asks the questions of file operations through Prompts: confirming a delete, offering a permanent
 * delete when the trash refuses, resolving a name clash and showing errors. Each question holds an
 * ArrowWhileAsking for its whole duration, so the dialog shows the arrow pointer and the earlier
 * cursor comes back once the answer is in, whichever way the function returns.
 */
#include "app/prompt_file_questions.h"

#include <QApplication>
#include <iterator>
#include <QDateTime>
#include <QStringList>

#include "gui/path_text.h"
#include "gui/prompts.h"
#include "core/size_format.h"

namespace vantum::app {

namespace {

QString ItemFacts(const FileOpQuestions::Item& item) {
    QString facts = gui::FromBytes(item.path);
    // Folders show no size. FormatSize is given size / 2^20, so a size of 3145728 is passed as
    // 3.0.
    if (!item.folder) facts += QStringLiteral("\n    ") + QString::fromStdString(FormatSize(item.size / 1048576.0));
    // A modified time of 0 is taken as unknown and leaves the date out.
    if (item.modified)
        facts += QStringLiteral(", modified ") +
                 QDateTime::fromSecsSinceEpoch(item.modified).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return facts;
}

// A question asked in the middle of a busy command shows the normal pointer, not the wait one.
class ArrowWhileAsking {
public:
    // The arrow is pushed only over an existing override cursor; the destructor pops it, which
    // brings the wait cursor back. Copying is deleted, so the pop runs exactly once.
    ArrowWhileAsking() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

private:
    bool busy_;
};

}  // namespace

bool PromptFileQuestions::ConfirmDelete(const std::vector<std::string>& paths, bool toTrash) {
    QStringList names;
    for (const std::string& p : paths) names << gui::FromBytes(p);
    ArrowWhileAsking arrow;
    // With one path the text reads "this item"; with three it reads "these 3 items".
    const bool one = paths.size() == 1;
    const QString what = one ? QStringLiteral("this item") : QStringLiteral("these %1 items").arg(paths.size());
    const QString text = toTrash
                             ? QStringLiteral("Do you really want to move %1 to the trash?\n\n").arg(what)
                             : QStringLiteral("Do you really want to delete %1 permanently? This cannot be undone.\n\n")
                                   .arg(what);
    // Moving to the trash is reversible, so it asks as a confirmation; a permanent delete asks as
    // a warning. Any answer other than Yes, closing included, means no.
    return prompts_.Ask(text + names.join(QLatin1Char('\n')), Prompts::Buttons::YesNo,
                        toTrash ? Prompts::Kind::Confirmation : Prompts::Kind::Warning) == Prompts::Answer::Yes;
}

FileOpQuestions::Choice PromptFileQuestions::AskDeletePermanently(const std::string& path, const std::string& reason) {
    ArrowWhileAsking arrow;
    const QString text = QString::fromLocal8Bit(reason) +
                         QStringLiteral("\n\nNo trash can take \"%1\". Delete it permanently instead? "
                                        "This cannot be undone.")
                             .arg(gui::FromBytes(path));
    // Every answer other than Yes or No, closing the dialog included, is treated as Cancel.
    switch (prompts_.Ask(text, Prompts::Buttons::YesNoCancel, Prompts::Kind::Warning)) {
    case Prompts::Answer::Yes: return Choice::Yes;
    case Prompts::Answer::No: return Choice::No;
    default: return Choice::Cancel;
    }
}

FileOpQuestions::ConflictAnswer PromptFileQuestions::AskConflict(const Item& source, const Item& existing) {
    ArrowWhileAsking arrow;
    const QString text = QStringLiteral("This item exists already:\n%1\n\nReplace it with\n%2 ?")
                             .arg(ItemFacts(existing), ItemFacts(source));
    // One answer may stand for every later clash of the same transfer, as file managers offer.
    static const struct {
        const char* button;
        Conflict choice;
        bool applyToAll;
    } kAnswers[] = {{"&Replace", Conflict::Replace, false},    {"&Skip", Conflict::Skip, false},
                    {"&Keep both", Conflict::KeepBoth, false}, {"Replace &all", Conflict::Replace, true},
                    {"Skip a&ll", Conflict::Skip, true},       {"Cancel", Conflict::Cancel, false}};
    QStringList buttons;
    for (const auto& a : kAnswers) buttons << QString::fromLatin1(a.button);
    const int picked = prompts_.Choose(text, buttons, Prompts::Kind::Warning);
    ConflictAnswer a;  // closed: Cancel
    // An index outside the table, such as a closed dialog, keeps the default.
    if (picked >= 0 && picked < static_cast<int>(std::size(kAnswers))) {
        a.choice = kAnswers[picked].choice;
        a.applyToAll = kAnswers[picked].applyToAll;
    }
    return a;
}

void PromptFileQuestions::ShowError(const std::string& message) {
    ArrowWhileAsking arrow;
    prompts_.Message(QString::fromLocal8Bit(message), Prompts::Kind::Error);
}

}  // namespace vantum::app

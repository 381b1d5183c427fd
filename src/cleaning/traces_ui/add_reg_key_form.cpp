/*
 * Builds the dialog as a grid with two blocks of two rows each. The first row holds a caption and
 * a selectable example label; the second holds the edit field and a "..." button. Callers fill the
 * examples through SetExamples and read NewKey and NewValue after the dialog is accepted. Each
 * "..." button asks Prompts for a file and writes the chosen path into its own field.
 */
#include "cleaning/traces_ui/add_reg_key_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/prompts.h"

namespace vantum::cleaning {

TAdd_Reg_Key_Form::TAdd_Reg_Key_Form(Prompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("Add_Reg_Key_Form"));
    setWindowTitle(QStringLiteral("Add_Reg_Key_Form"));
    auto* grid = new QGridLayout;
    keyExample_ = new QLabel;
    valueExample_ = new QLabel;
    for (QLabel* l : {keyExample_, valueExample_}) {
        // Plain text keeps example strings taken from the list from being read as rich text.
        // Selection lets the user copy them.
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Both fields start with one blank, as the form always did; the entry is trimmed when added.
    keyEdit_ = new QLineEdit(QStringLiteral(" "));
    keyEdit_->setObjectName(QStringLiteral("KeyEdit"));
    valueEdit_ = new QLineEdit(QStringLiteral(" "));
    valueEdit_->setObjectName(QStringLiteral("ValueEdit"));
    keyEdit_->setMinimumWidth(360);

    // Each call fills grid rows r and r+1, so the second block must start at row 2. The closure
    // captures the edit pointer by value, so each button fills its own field.
    auto row = [&](int r, const QString& caption, QLabel* example, QLineEdit* edit, const char* name) {
        grid->addWidget(new QLabel(caption), r, 0);
        grid->addWidget(example, r, 1, 1, 2);
        grid->addWidget(edit, r + 1, 0, 1, 2);
        auto* browse = new QPushButton(QStringLiteral("..."));
        browse->setObjectName(QString::fromLatin1(name));
        browse->setFixedWidth(32);
        connect(browse, &QPushButton::clicked, this, [this, edit] { PickFile(edit); });
        grid->addWidget(browse, r + 1, 2);
    };
    row(0, QStringLiteral("(Key)   Example:"), keyExample_, keyEdit_, "KeyBrowse");
    row(2, QStringLiteral("(Value)  Example:"), valueExample_, valueEdit_, "ValueBrowse");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* col = new QVBoxLayout(this);
    col->addLayout(grid);
    col->addWidget(buttons);
}

void TAdd_Reg_Key_Form::SetExamples(const QString& name, const QString& value) {
    keyExample_->setText(name);
    valueExample_->setText(value);
}

// Both values come back untrimmed, including the initial blank, so trimming is up to the caller.
QString TAdd_Reg_Key_Form::NewKey() const { return keyEdit_->text(); }
QString TAdd_Reg_Key_Form::NewValue() const { return valueEdit_->text(); }

void TAdd_Reg_Key_Form::PickFile(QLineEdit* edit) {
    // Cancelling the file prompt leaves the field as it was.
    if (auto choice = prompts_.OpenFile(QStringLiteral("Open"), QStringLiteral("All files (*)|*"), {}, {}))
        edit->setText(choice->path);
}

}  // namespace vantum::cleaning

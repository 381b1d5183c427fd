/*
 * Builds the add-or-edit dialog for a temp-file type and keeps it open while the supplied check
 * refuses the entered values. The constructor lays out the two line edits, a hidden red refusal
 * label and OK/Cancel. OK reaches the overridden accept, which asks the check and either shows its
 * text or closes the dialog.
 */
#include "cleaning/pages/temp_type_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantum::cleaning {

TempTypeDialog::TempTypeDialog(Check check, QWidget* parent) : QDialog(parent), check_(std::move(check)) {
    setObjectName(QStringLiteral("TAdd_Element"));
    setWindowTitle(QStringLiteral("Vantu X"));
    auto* group = new QGroupBox(QStringLiteral("Add junk file type"));
    auto* form = new QFormLayout(group);
    pattern_ = new QLineEdit;
    pattern_->setObjectName(QStringLiteral("Edit1"));
    description_ = new QLineEdit;
    description_->setObjectName(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Extension (*.tmp)"), pattern_);
    form->addRow(QStringLiteral("Explaination"), description_);
    refusal_ = new QLabel;
    refusal_->setObjectName(QStringLiteral("Refusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
    refusal_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK goes to the overridden accept below, so the check runs before the dialog can close;
    // Cancel closes without any check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TempTypeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TempTypeDialog::reject);
    auto* col = new QVBoxLayout(this);
    col->addWidget(group);
    col->addWidget(refusal_);
    col->addWidget(buttons);
    setMinimumWidth(320);
}

void TempTypeDialog::SetValues(const QString& pattern, const QString& description) {
    pattern_->setText(pattern);
    description_->setText(description);
}

QString TempTypeDialog::Pattern() const { return pattern_->text(); }
QString TempTypeDialog::Description() const { return description_->text(); }
QString TempTypeDialog::Refusal() const { return refusal_->text(); }

void TempTypeDialog::accept() {
    // A missing check accepts anything. The label is rewritten on every OK, so an earlier refusal
    // disappears once the values pass, and Refusal() then returns an empty string.
    const QString why = check_ ? check_(Pattern(), Description()) : QString();
    refusal_->setText(why);
    refusal_->setVisible(!why.isEmpty());
    if (!why.isEmpty()) {
        pattern_->setFocus();
        pattern_->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace vantum::cleaning

#pragma once
// The small dialog that adds or edits a temp-file type: a pattern and its description. OK
// goes through a check that may refuse the pattern; the dialog then stays open.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace vantum::cleaning {

class TempTypeDialog : public QDialog {
    Q_OBJECT
public:
    // check: "" accepts, else the text shown and the dialog stays.
    using Check = std::function<QString(const QString& pattern, const QString& description)>;
    TempTypeDialog(Check check, QWidget* parent = nullptr);

    void SetValues(const QString& pattern, const QString& description);
    QString Pattern() const;
    QString Description() const;
    QString Refusal() const;  // the last refusal shown ("" when none)

    void accept() override;

private:
    Check check_;
    QLineEdit* pattern_;
    QLineEdit* description_;
    QLabel* refusal_;
};

}  // namespace vantum::cleaning

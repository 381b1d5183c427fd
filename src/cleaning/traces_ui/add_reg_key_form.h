#pragma once
// The small dialog that asks for a new entry of the registry list editor: a name and a value,
// each with an example taken from the list and a "..." button that fills in a chosen file.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantum {
class Prompts;
}

namespace vantum::cleaning {

class TAdd_Reg_Key_Form : public QDialog {
    Q_OBJECT
public:
    TAdd_Reg_Key_Form(Prompts& prompts, QWidget* parent = nullptr);

    void SetExamples(const QString& name, const QString& value);
    QString NewKey() const;
    QString NewValue() const;

    QLineEdit* KeyEdit() const { return keyEdit_; }
    QLineEdit* ValueEdit() const { return valueEdit_; }

private:
    void PickFile(QLineEdit* edit);

    Prompts& prompts_;
    QLabel* keyExample_;
    QLabel* valueExample_;
    QLineEdit* keyEdit_;
    QLineEdit* valueEdit_;
};

}  // namespace vantum::cleaning

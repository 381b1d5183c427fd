/*
 * Builds a group of large tool buttons, one for each entry of kTracesButtons, laid out five to a
 * grid row. The buttons are kept in a map by name, so other code can look them up or disable them
 * after construction. Each icon is chosen from the style's standard set according to the button's
 * name.
 */
#include "cleaning/traces_ui/traces_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantum::cleaning {

namespace {

// Buttons per grid row; the eighth button (i = 7) lands in row 1, column 2.
constexpr int kColumns = 5;

// Names starting with Edit, a few listed names and CleanAllBut get their own icons; every other
// name gets the discard icon.
QStyle::StandardPixmap IconOf(std::string_view name) {
    if (name.starts_with("Edit")) return QStyle::SP_FileDialogDetailedView;
    if (name == "SpeedButton1") return QStyle::SP_TrashIcon;
    if (name == "SpeedButton17" || name == "SpeedButton16" || name == "SpeedButton11") return QStyle::SP_ComputerIcon;
    if (name == "CleanAllBut") return QStyle::SP_DialogApplyButton;
    return QStyle::SP_DialogDiscardButton;
}

}  // namespace

TracesPage::TracesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TracesPage"));
    auto* group = new QGroupBox(QStringLiteral("Clean up internet traces and start system services "));
    group->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(group);
    grid->setSpacing(6);
    int i = 0;
    for (const TracesButton& b : kTracesButtons) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setIcon(style()->standardIcon(IconOf(b.name)));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        button->setMinimumSize(120, 72);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(button, i / kColumns, i % kColumns);
        // The map is keyed by each entry's name, which is the name Button and Disable look up.
        buttons_.emplace(b.name, button);
        ++i;
    }
    auto* col = new QVBoxLayout(this);
    col->addWidget(group);
    col->addStretch(1);
}

// An unknown name gives null, so callers must check the result.
QToolButton* TracesPage::Button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

// The reason replaces the hint as the tooltip, so a disabled button tells why it is disabled; an
// unknown name does nothing.
void TracesPage::Disable(std::string_view name, const QString& reason) {
    if (QToolButton* b = Button(name)) {
        b->setEnabled(false);
        b->setToolTip(reason);
    }
}

}  // namespace vantum::cleaning

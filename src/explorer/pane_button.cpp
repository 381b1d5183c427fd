/*
 * Turns presses and releases into a mouseUp signal carrying the button and the keys held, for
 * right clicks as well as left ones.
 */
#include "explorer/pane_button.h"

#include <QMouseEvent>

namespace vantum::explorer {

void PaneButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button();
    if (event->button() == Qt::RightButton) {
        setDown(true);
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void PaneButton::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    const bool inside = rect().contains(event->position().toPoint());
    if (button == Qt::RightButton) {
        setDown(false);
        event->accept();
    } else {
        QToolButton::mouseReleaseEvent(event);
    }
    // Only a release inside the button, made with the same button that pressed it, reports;
    // dragging off before the release reports nothing.
    if (inside && isEnabled() && button == pressed_) emit mouseUp(button, event->modifiers());
    pressed_ = Qt::NoButton;
}

}  // namespace vantum::explorer

#pragma once
// A tool button that also reports mouse-up with the button and the keys held: the pane's
// delete, paste and encryption buttons act on the right button too. A right press shows the
// button pushed down until the release.
#include <QToolButton>

namespace vantum::explorer {

class PaneButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

signals:
    // A release over the button of a press that began on it.
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace vantum::explorer

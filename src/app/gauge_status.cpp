/*
 * Drives the status bar for long commands. A command shows the gauge with ShowGauge, moves it with
 * SetPosition or SetRange, and ends with CommandEnded, which hides the gauge at once and arms the
 * single-shot Timer3. Timer3Timer then resets panels 0 and 1. Panel 2 keeps the tree state in
 * treeState_, so a hover text can stand there for a while and give way to it again.
 */
#include "app/gauge_status.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <algorithm>

#include "app/window_layout.h"

namespace vantum::app {

// Timer3 fires once, kTimer3Interval (2000 ms) after each start. The filter on the window catches
// its status tips.
GaugeStatus::GaugeStatus(Parts parts, QObject* parent) : QObject(parent), p_(std::move(parts)) {
    timer3_.setObjectName(QStringLiteral("Timer3"));
    timer3_.setSingleShot(true);
    timer3_.setInterval(kTimer3Interval);
    connect(&timer3_, &QTimer::timeout, this, &GaugeStatus::Timer3Timer);
    if (p_.window) p_.window->installEventFilter(this);
}

bool GaugeStatus::eventFilter(QObject* watched, QEvent* event) {
    // Swallowing StatusTip keeps the window's default handling from writing tips over the panels.
    // Other events pass on.
    if (event->type() == QEvent::StatusTip) return true;
    return QObject::eventFilter(watched, event);
}

void GaugeStatus::SetTreeState(const QString& text) {
    treeState_ = text;
    SetPanel(2, text);
}

// An empty hover text puts the stored tree state back.
void GaugeStatus::ShowHoverText(const QString& text) { SetPanel(2, text.isEmpty() ? treeState_ : text); }

void GaugeStatus::CommandEnded() {
    HideGauge();
    StartTimer3();
}

void GaugeStatus::HideGauge() {
    // The value goes back to 0 so a later ShowGauge starts empty. The explorer spacer is left to
    // Timer3Timer.
    p_.gauge->setValue(0);
    p_.gauge->hide();
    p_.sizeTreeSpacer->setFixedHeight(0);
}

void GaugeStatus::ShowGauge(int maximum) {
    // A maximum of zero or less changes nothing, and Timer3 keeps running.
    if (maximum <= 0) return;
    timer3_.stop();
    p_.gauge->setRange(0, maximum);
    p_.gauge->setValue(0);
    p_.sizeTreeSpacer->setFixedHeight(6);
    p_.explorerSpacer->setFixedHeight(6);
    p_.gauge->setFixedHeight(16);
    p_.gauge->show();
}

void GaugeStatus::SetPosition(int position) {
    // With a range of 0..50, a position of 70 shows as 50.
    p_.gauge->setValue(std::clamp(position, p_.gauge->minimum(), p_.gauge->maximum()));
}

void GaugeStatus::SetRange(int maximum) {
    // A range of 0..0 would turn the bar into a busy indicator; an empty pass shows as full.
    p_.gauge->setRange(0, std::max(maximum, 1));
    // SetRange(0) gives a range of 0..1 with value 1, a full bar.
    if (maximum <= 0) p_.gauge->setValue(1);
}

int GaugeStatus::Position() const { return p_.gauge->value(); }
int GaugeStatus::Maximum() const { return p_.gauge->maximum(); }
bool GaugeStatus::GaugeVisible() const { return !p_.gauge->isHidden(); }

void GaugeStatus::SetPanel(int index, const QString& text) {
    // An index outside 0..2 is ignored, as in Panel.
    if (index < 0 || index > 2) return;
    QLabel* panel = p_.panels[static_cast<size_t>(index)];
    panel->setText(text);
    // The tree state panel is as wide as its text, never narrower than its place.
    if (index == 2) {
        // Text 150 px wide with a margin of 2 needs 158; the panel takes the larger of that and
        // its configured width.
        const int textWidth = panel->fontMetrics().horizontalAdvance(text) + 2 * panel->margin() + 8;
        panel->setMinimumWidth(std::max(kStatusPanelWidths[2], textWidth));
    }
}

QString GaugeStatus::Panel(int index) const {
    if (index < 0 || index > 2) return {};
    return p_.panels[static_cast<size_t>(index)]->text();
}

void GaugeStatus::StartTimer3() { timer3_.start(); }

void GaugeStatus::Timer3Timer() {
    SetPanel(0, p_.currentPath ? p_.currentPath() : QString());
    SetPanel(1, QString());
    HideGauge();
    UpdateExplorerSpacer();
    // Timer3Timer can also be called directly; stopping drops a pending shot so it does not run
    // twice.
    timer3_.stop();
}

void GaugeStatus::UpdateExplorerSpacer() {
    p_.explorerSpacer->setFixedHeight(p_.historyShown && p_.historyShown() ? 20 : 0);
}

}  // namespace vantum::app

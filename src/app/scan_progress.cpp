/*
 * Drives the window's gauge and status panel from a tree operation's progress callbacks, and
 * decides when the event loop may run. Each callback stores the latest position and calls
 * MaybePump, which shows it and processes events at most once per kPumpIntervalMs. The stop and
 * Escape flags stay set until Reset. SinkScope attaches a sink to the tree for its lifetime.
 */
#include "app/scan_progress.h"

#include <QCoreApplication>

#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "core/size_tree.h"

namespace vantum::app {

SinkScope::SinkScope(TSizeTree& tree, ProgressSink& sink) : tree_(tree) { tree_.SetProgressSink(&sink); }

SinkScope::~SinkScope() { tree_.SetProgressSink(nullptr); }

ScanProgressSink::ScanProgressSink(GaugeStatus& status, EscapeWatcher& escape) : status_(status), escape_(escape) {}

void ScanProgressSink::SizeProgress(int position) {
    position_ = position;
    MaybePump();
}

void ScanProgressSink::SizeRange(int maximum) {
    Flush();
    status_.SetRange(maximum);
    // -1 matches no position, so the next Flush shows the new position even when it equals the one
    // shown under the old range.
    shownPosition_ = -1;
}

void ScanProgressSink::ScanCount(int folders) {
    status_.SetPanel(1, QString::number(folders) + QStringLiteral(" Directories"));
    MaybePump();
}

void ScanProgressSink::ScanPercent(int percent) {
    position_ = percent;
    MaybePump();
}

bool ScanProgressSink::AbortRequested() {
    MaybePump();
    // TakeAbortRequest consumes the Escape, so aborted_ keeps it and later questions in the same
    // operation still answer yes.
    if (escape_.TakeAbortRequest()) aborted_ = true;
    return aborted_ || stopped_;
}

bool ScanProgressSink::StopPending() {
    // Asked from inside long listings: events are processed so that Escape can arrive, but
    // the request stays for the next AbortRequested.
    MaybePump();
    return stopped_ || aborted_ || escape_.AbortPending();
}

void ScanProgressSink::StepStarted(Step step) {
    status_.SetPanel(1, step == Step::Sizing ? QStringLiteral("Calculate Size") : QStringLiteral("Counting folders"));
    Pump();
}

void ScanProgressSink::Idle() { MaybePump(); }

void ScanProgressSink::Reset() {
    Flush();
    stopped_ = false;
    aborted_ = false;
    position_ = shownPosition_ = -1;
    // An invalid timer makes the next MaybePump pump at once instead of waiting out the interval.
    sincePump_.invalidate();
}

void ScanProgressSink::Flush() {
    if (position_ >= 0 && position_ != shownPosition_) {
        status_.SetPosition(position_);
        shownPosition_ = position_;
    }
}

void ScanProgressSink::Pump() {
    Flush();
    QCoreApplication::processEvents();
    sincePump_.start();
}

void ScanProgressSink::MaybePump() {
    if (!sincePump_.isValid() || sincePump_.elapsed() >= kPumpIntervalMs) Pump();
}

}  // namespace vantum::app

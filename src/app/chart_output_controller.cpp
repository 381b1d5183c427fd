/*
 * Wires five actions to printing, copying and saving the charts and the size-tree list. Charts and
 * the tree view are looked up below their host widgets each time, so the controller holds no views
 * of its own. Each command checks that its chart or rows exist before any dialog, and the chart
 * commands check again after it. Each shows the hourglass while writing and reports a failure as a
 * message. Enabling rests on CommandStates: the constructor registers each action with a predicate
 * and re-evaluates them whenever the right panel's page changes.
 */
#include "app/chart_output_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QStackedWidget>
#include <QTreeView>

#include "app/command_states.h"
#include "app/window_layout.h"
#include "gui/prompts.h"
#include "views/chart_output.h"
#include "views/chart_view.h"
#include "views/tree_printout.h"

namespace vantum::app {
namespace {

// The hourglass for the lifetime of the scope, also when the work fails.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A null host, or a host with no ChartView anywhere below it, gives null; findChild searches
// recursively and returns the first match.
views::ChartView* ChartIn(QWidget* host) { return host ? host->findChild<views::ChartView*>() : nullptr; }

// A printer's failure names the file when it prints into one.
QString PrinterError(const QPrinter& printer, const QString& error) {
    // A printer without an output file prints to a device, so the error text stands alone.
    if (printer.outputFileName().isEmpty()) return error;
    return QStringLiteral("Cannot write \"%1\". %2").arg(printer.outputFileName(), error);
}

}  // namespace

ChartOutputController::ChartOutputController(Parts parts) : QObject(parts.parent), p_(std::move(parts)) {
    // Print and Save as picture need a current folder and a page with a chart; Print tree view
    // needs at least one row; the clipboard commands need only a folder, since they name their
    // host directly.
    auto onChartPage = [this] { return p_.haveFolder() && VisibleChart() != nullptr; };
    auto haveRows = [this] {
        QTreeView* v = TreeView();
        return p_.haveFolder() && v && v->model() && v->model()->rowCount() > 0;
    };
    p_.states.RegisterTreeCommand(p_.actPrint, onChartPage);
    p_.states.RegisterTreeCommand(p_.actSaveAsPicture, onChartPage);
    p_.states.RegisterTreeCommand(p_.actPrintVST, haveRows);
    p_.states.RegisterTreeCommand(p_.actBarClbd, p_.haveFolder);
    p_.states.RegisterTreeCommand(p_.actPieClbd, p_.haveFolder);
    // Switching pages changes which chart is visible, so the enabled states are recomputed.
    connect(p_.pages, &QStackedWidget::currentChanged, &p_.states, &CommandStates::Update);
    connect(p_.actPrint, &QAction::triggered, this, &ChartOutputController::PrintChart);
    connect(p_.actPrintVST, &QAction::triggered, this, &ChartOutputController::PrintTree);
    connect(p_.actBarClbd, &QAction::triggered, this, [this] { CopyChart(p_.barsHost); });
    connect(p_.actPieClbd, &QAction::triggered, this, [this] { CopyChart(p_.piesHost); });
    connect(p_.actSaveAsPicture, &QAction::triggered, this, &ChartOutputController::SaveAsPicture);
    // Sets the states once before any page change happens.
    p_.states.Update();
}

views::ChartView* ChartOutputController::VisibleChart() const {
    // Only the bars and pies pages have charts; any other index, including -1 for an empty stack,
    // gives null.
    switch (p_.pages->currentIndex()) {
        case kBarsPage: return ChartIn(p_.barsHost);
        case kPiesPage: return ChartIn(p_.piesHost);
        default: return nullptr;
    }
}

QTreeView* ChartOutputController::TreeView() const {
    return p_.sizeTreeHost ? p_.sizeTreeHost->findChild<QTreeView*>() : nullptr;
}

void ChartOutputController::PrintChart() {
    if (!VisibleChart()) return;
    QPrinter printer;  // at the screen's resolution: the chart prints as vectors
    printer.setDocName(QStringLiteral("chart"));
    printer.setPageOrientation(QPageLayout::Landscape);
    // When PrintSetup answers false nothing is printed.
    if (!p_.prompts.PrintSetup(printer, QStringLiteral("Print visible chart"))) return;
    // The page may have changed behind the dialog.
    views::ChartView* chart = VisibleChart();
    if (!chart) return;
    // Restores the cursor on every way out of this method, also when printing throws.
    WaitCursor wait;
    if (std::optional<QString> error = views::PrintChart(*chart, printer))
        p_.prompts.Message(PrinterError(printer, *error), Prompts::Kind::Error);
}

void ChartOutputController::PrintTree() {
    QTreeView* view = TreeView();
    // An empty list prints nothing, the same test that haveRows uses to enable the action.
    if (!view || !view->model() || view->model()->rowCount() == 0) return;
    QPrinter printer;
    printer.setDocName(QStringLiteral("size tree"));
    if (!p_.prompts.PrintSetup(printer, QStringLiteral("Print tree view"))) return;
    WaitCursor wait;
    // The rows are taken as the view shows them and printed in the view's font.
    const views::PrintoutResult r = views::PrintRows(views::ShownRows(*view), view->font(), printer);
    if (r.error) p_.prompts.Message(PrinterError(printer, *r.error), Prompts::Kind::Error);
}

void ChartOutputController::CopyChart(QWidget* host) {
    views::ChartView* chart = ChartIn(host);
    if (!chart) return;
    // release hands the MIME data to the clipboard, which takes ownership of it.
    QApplication::clipboard()->setMimeData(views::ChartMimeData(*chart).release());
}

void ChartOutputController::SaveAsPicture() {
    if (!VisibleChart()) return;
    std::optional<Prompts::FileChoice> choice =
        p_.prompts.SaveFile(QString::fromLatin1(views::kPictureDialogTitle), QString::fromLatin1(views::kPictureFilter),
                            QString::fromLatin1(views::kPictureDefaultExt), QString(), QString(), true);
    // A cancelled dialog or an empty path writes nothing.
    if (!choice || choice->path.isEmpty()) return;
    views::ChartView* chart = VisibleChart();
    if (!chart) return;
    // The dialog's filter index picks the picture type; values outside 1..4 are clamped, so 0
    // becomes type 1 and 7 becomes type 4.
    const int type = std::clamp(choice->filterIndex, 1, 4);
    WaitCursor wait;
    if (std::optional<QString> error =
            views::SaveChartPicture(*chart, static_cast<views::PictureType>(type), choice->path))
        p_.prompts.Message(*error, Prompts::Kind::Error);
}

}  // namespace vantum::app

#pragma once
// The charts on paper, on the clipboard and in picture files. Every form starts from the same
// drawing (ChartView::Draw) at the chart's size on screen in logical pixels; the vector forms
// (SVG, PDF, print) go through one SVG rendering so that they all look alike.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QMimeData;
class QPagedPaintDevice;

namespace vantum::views {

class ChartView;

// The types of "Save as picture", numbered as the 1-based index of kPictureFilter. The two
// metafile types of the classic program are SVG and PDF here.
enum class PictureType { Bitmap = 1, Svg = 2, Pdf = 3, Jpeg = 4 };
inline constexpr const char* kPictureFilter =
    " Bitmap file (*.bmpI|*.bmp|SVG picture (*.svg)|*.svg|PDF document (*.pdf)|*.pdf|Jpeg file (*.jpg)|*.jpg";
inline constexpr const char* kPictureDefaultExt = "bmp";
inline constexpr const char* kPictureDialogTitle = "Save Picture to File";

// The chart's size on screen; a chart that has never been laid out gets a default size.
QSize ChartOutputSize(const ChartView& chart);

// The chart as an SVG document at ChartOutputSize.
QByteArray ChartSvg(const ChartView& chart);

// What the clipboard gets: the chart as image/svg+xml and as a bitmap.
std::unique_ptr<QMimeData> ChartMimeData(const ChartView& chart);

// Writes the chart as a picture of the given type into path, replacing the file atomically.
// Bitmap and JPEG are drawn on white. Returns the error text when the file cannot be written.
std::optional<QString> SaveChartPicture(const ChartView& chart, PictureType type, const QString& path);

// Draws the chart onto the first page of device, as large as the page allows with its
// proportions kept. Returns the error text when the device could not be painted on.
std::optional<QString> PrintChart(const ChartView& chart, QPagedPaintDevice& device);

}  // namespace vantum::views

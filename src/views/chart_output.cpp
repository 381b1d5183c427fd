#include "views/chart_output.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "views/chart_view.h"

namespace vantum::views {
namespace {

constexpr QSize kDefaultSize(640, 400);

QImage ChartImage(const ChartView& chart) {
    QImage img = chart.Render(ChartOutputSize(chart));
    // Bitmaps and JPEG have no alpha: flatten onto the white the chart was drawn on.
    return img.convertToFormat(QImage::Format_RGB32);
}

QString CannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Cannot write \"%1\": %2").arg(path, why);
}

}  // namespace

QSize ChartOutputSize(const ChartView& chart) {
    const QSize s = chart.size();
    return s.width() < 2 || s.height() < 2 ? kDefaultSize : s;
}

QByteArray ChartSvg(const ChartView& chart) {
    const QSize size = ChartOutputSize(chart);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // Fonts in points must come out as large as on screen, where the layout was measured.
    svg.setResolution(chart.logicalDpiY());
    svg.setTitle(chart.Title());
    QPainter p(&svg);
    chart.Draw(p, QRect(QPoint(0, 0), size));
    p.end();
    // The generator gives the size in millimetres, which readers convert at their own
    // resolution: state it in pixels, the size the chart has on screen.
    static const QRegularExpression sizeAttributes(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    const QString head = QString::fromUtf8(bytes.left(512));
    const QRegularExpressionMatch m = sizeAttributes.match(head);
    if (m.hasMatch())
        bytes.replace(m.capturedStart(), m.capturedLength(),
                      QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()).toUtf8());
    return bytes;
}

std::unique_ptr<QMimeData> ChartMimeData(const ChartView& chart) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/svg+xml"), ChartSvg(chart));
    data->setImageData(ChartImage(chart));
    return data;
}

std::optional<QString> SaveChartPicture(const ChartView& chart, PictureType type, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return CannotWrite(path, file.errorString());
    bool written = false;
    switch (type) {
        case PictureType::Bitmap: written = ChartImage(chart).save(&file, "BMP"); break;
        case PictureType::Jpeg: written = ChartImage(chart).save(&file, "JPG"); break;
        case PictureType::Svg: written = file.write(ChartSvg(chart)) >= 0; break;
        case PictureType::Pdf: {
            // One page of exactly the chart's size at the screen's resolution, so that fonts in
            // points come out as large as on screen, where the layout was measured.
            const QSize size = ChartOutputSize(chart);
            const int dpi = chart.logicalDpiY();
            QPdfWriter pdf(&file);
            pdf.setTitle(chart.Title());
            pdf.setCreator(QStringLiteral("Vantum"));
            pdf.setResolution(dpi);
            pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size) * 72.0 / dpi, QPageSize::Point),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
            QPainter p;
            if (p.begin(&pdf)) {
                chart.Draw(p, QRect(QPoint(0, 0), size));
                written = p.end();
            }
            break;
        }
    }
    if (!written) {
        file.cancelWriting();
        return CannotWrite(path, file.error() != QFileDevice::NoError ? file.errorString()
                                                                      : QStringLiteral("the picture could not be encoded"));
    }
    if (!file.commit()) return CannotWrite(path, file.errorString());
    return std::nullopt;
}

std::optional<QString> PrintChart(const ChartView& chart, QPagedPaintDevice& device) {
    const QSize size = ChartOutputSize(chart);
    QPainter p;
    if (!p.begin(&device)) return QStringLiteral("The printer could not be started.");
    const QSizeF page(device.width(), device.height());
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    if (device.logicalDpiY() == chart.logicalDpiY()) {
        // Drawn as vectors: geometry and fonts grow alike.
        p.scale(scale, scale);
        chart.Draw(p, QRect(QPoint(0, 0), size));
    } else {
        // Fonts in points would grow with the printer's resolution but the layout would not:
        // print a picture of three times the screen's resolution instead.
        QImage img(size * 3, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter ip(&img);
        ip.scale(3, 3);
        chart.Draw(ip, QRect(QPoint(0, 0), size));
        ip.end();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size) * scale), img);
    }
    if (!p.end()) return QStringLiteral("The printout could not be finished.");
    return std::nullopt;
}

}  // namespace vantum::views

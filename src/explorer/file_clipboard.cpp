#include "explorer/file_clipboard.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace vantum::explorer {

QUrl PathUrl(const std::string& path) {
    // Percent-encoding keeps "/" as the separator and encodes the other reserved bytes, so a name
    // that is not valid UTF-8 still round-trips byte for byte.
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

std::string UrlPath(const QUrl& url, QString* error) {
    auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return std::string();
    };
    if (!url.isValid()) return refuse(QStringLiteral("not a valid address"));
    if (url.scheme() != QLatin1String("file")) return refuse(QStringLiteral("not a local file"));
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return refuse(QStringLiteral("a file on another computer"));
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    // This is checked while still encoded, because once decoded an encoded slash can no longer be
    // told from a separator and would split one name into folders.
    if (encoded.toLower().contains("%2f")) return refuse(QStringLiteral("a name holding \"/\""));
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    if (!bytes.startsWith('/') || bytes.contains('\0')) return refuse(QStringLiteral("not a local file"));
    return bytes.toStdString();
}

QMimeData* FilesMimeData(const std::vector<std::string>& paths, bool cut) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const std::string& p : paths) {
        const QUrl u = PathUrl(p);
        urls << u;
        gnome += '\n' + u.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QString::fromLatin1(kGnomeCopiedFilesMime), gnome);
    if (cut) data->setData(QString::fromLatin1(kKdeCutMime), "1");
    return data;
}

ClipboardFiles ReadFiles(const QMimeData* data) {
    ClipboardFiles out;
    if (!data) return out;
    QList<QUrl> urls;
    const QString gnomeType = QString::fromLatin1(kGnomeCopiedFilesMime);
    if (data->hasFormat(gnomeType)) {
        // "copy" or "cut", then one URI a line.
        const QList<QByteArray> lines = data->data(gnomeType).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            // The first line is the verb; anything other than "cut" counts as a copy.
            if (i == 0) out.cut = line == "cut";
            else if (!line.isEmpty()) urls << QUrl::fromEncoded(line);
        }
    }
    // The fallback runs when the GNOME block is absent or lists no URL; the KDE marker then marks
    // a cut only when its data starts with '1'.
    if (urls.isEmpty()) {
        urls = data->urls();
        out.cut = data->data(QString::fromLatin1(kKdeCutMime)).startsWith('1');
    }
    for (const QUrl& u : urls) {
        QString why;
        std::string path = UrlPath(u, &why);
        // A refused URL is reported with its reason rather than dropped.
        if (path.empty()) out.refused.push_back(u.toDisplayString() + QStringLiteral(": ") + why);
        else out.paths.push_back(std::move(path));
    }
    return out;
}

}  // namespace vantum::explorer

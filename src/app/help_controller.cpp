/*
 * Opens the manual for the three help actions. FindHelpFile looks for an installed manual once at
 * start. OpenHelp then asks EnsureHelpFile for a file on disk: the installed one, or else a cache
 * copy of the built-in resource, rewritten only when it differs. A file on disk goes to the URL
 * opener. If the opener fails, or no file exists, the page shows in a QTextBrowser that is kept in
 * a QPointer and reused.
 */
#include "app/help_controller.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBrowser>

#include "gui/prompts.h"

namespace vantum::app {

namespace {
// Path of the manual inside the program's resources; it is also used as a qrc URL.
const char* const kBuiltInManual = ":/vantum/help/manual.html";
}

// The actions map to anchors as they stand: "help" opens "contents", "contents" opens "search",
// "index" opens "index".
HelpController::HelpController(const Actions& a, Prompts& prompts, UrlOpener openUrl, QObject* parent)
    : QObject(parent), prompts_(prompts), openUrl_(std::move(openUrl)) {
    connect(a.help, &QAction::triggered, this, [this] { OpenHelp(QStringLiteral("contents")); });
    connect(a.contents, &QAction::triggered, this, [this] { OpenHelp(QStringLiteral("search")); });
    connect(a.index, &QAction::triggered, this, [this] { OpenHelp(QStringLiteral("index")); });
}

void HelpController::FindHelpFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    // The shared folder beside the program's bin folder is tried before the program's own folder.
    // The first regular file found wins.
    for (const QString& candidate : {dir + QStringLiteral("/../share/vantum/manual.html"),
                                     dir + QStringLiteral("/manual.html")}) {
        if (QFileInfo(candidate).isFile()) {
            helpFile_ = QFileInfo(candidate).canonicalFilePath();
            return;
        }
    }
    // With no installed manual, EnsureHelpFile falls back to the built-in one.
    helpFile_.clear();
}

QString HelpController::EnsureHelpFile() {
    if (!helpFile_.isEmpty()) return helpFile_;
    // The browser cannot read the program's resources: the built-in manual is copied to the
    // cache folder, refreshed when the program's copy differs.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/vantum");
    const QString target = dir + QStringLiteral("/manual.html");
    QFile source(QString::fromLatin1(kBuiltInManual));
    // Without the resource, the empty result makes OpenHelp show the qrc URL in its own window.
    if (!source.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = source.readAll();
    QFile existing(target);
    // Byte-for-byte identical content reuses the cached file and skips the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return target;
    existing.close();
    if (!QDir().mkpath(dir)) return {};
    QFile out(target);
    // A failed open or a short write returns empty, so the resource is shown instead.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) return {};
    return target;
}

bool HelpController::OpenHelp(const QString& anchor) {
    const QString file = EnsureHelpFile();
    QUrl url = file.isEmpty() ? QUrl(QStringLiteral("qrc") + QString::fromLatin1(kBuiltInManual))
                              : QUrl::fromLocalFile(file);
    url.setFragment(anchor);
    // Only a real file goes to the opener. A missing opener or a false result falls through to the
    // window.
    if (!file.isEmpty() && openUrl_ && openUrl_(url)) return true;
    // No browser on this desktop (or no copy a browser could read): the manual is plain HTML,
    // which a text browser of our own shows as well.
    ShowManualWindow(url);
    return true;
}

void HelpController::ShowManualWindow(const QUrl& url) {
    // The window is built once and reused. After WA_DeleteOnClose destroys it, the QPointer is
    // null and the next call builds a new one.
    if (!manualWindow_) {
        manualWindow_ = new QTextBrowser;
        manualWindow_->setObjectName(QStringLiteral("ManualWindow"));
        manualWindow_->setAttribute(Qt::WA_DeleteOnClose);
        manualWindow_->setWindowTitle(QStringLiteral("Vantum manual"));
        manualWindow_->setOpenExternalLinks(true);
        manualWindow_->resize(700, 600);
        // The window has no parent, so this connection deletes it with the controller.
        connect(this, &QObject::destroyed, manualWindow_.data(), &QObject::deleteLater);
    }
    manualWindow_->setSource(url);
    if (!url.fragment().isEmpty()) manualWindow_->scrollToAnchor(url.fragment());
    manualWindow_->show();
    manualWindow_->raise();
    manualWindow_->activateWindow();
}

}  // namespace vantum::app

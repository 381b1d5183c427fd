// Opening a folder of many entries in the explorer list: how long until every row is there,
// and the longest time the event loop was held up meanwhile, against `ls -l` of the same
// folder in the same run. bench_explorer [ENTRIES] (default 100000).
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>

#include "explorer/explorer_list.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = folder + "/entry-" + QByteArray::number(i) + ".dat";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return 1;
        ::close(fd);
    }

    QElapsedTimer peer;
    peer.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), dir.path()});
    ls.waitForFinished(-1);
    const qint64 lsMs = peer.elapsed();

    // The list style lays its items out in columns, the details style in rows: both are timed.
    bool complete = true;
    const std::pair<const char*, vantum::explorer::ViewStyle> styles[] = {
        {"details", vantum::explorer::ViewStyle::Details}, {"list", vantum::explorer::ViewStyle::List}};
    for (const auto& [styleName, style] : styles) {
        vantum::explorer::ExplorerList list;
        list.SetViewStyle(style);
        list.resize(900, 600);
        list.show();
        QApplication::processEvents();
        QElapsedTimer sinceTick, total;
        qint64 longestStall = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.elapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        tick.start();
        total.start();
        list.SetFolder(dir.path());
        auto* model = list.Model();
        while (model->rowCount() < entries && total.elapsed() < 300000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 loadMs = total.elapsed();
        // Sorting and painting follow the last rows.
        while (total.elapsed() < loadMs + 2000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("%d entries, %s style: list %lld ms, ls -l %lld ms, ratio %.2f; longest event-loop stall %lld ms\n",
                    entries, styleName, static_cast<long long>(loadMs), static_cast<long long>(lsMs),
                    lsMs > 0 ? double(loadMs) / double(lsMs) : 0.0, static_cast<long long>(longestStall));
        complete = complete && model->rowCount() == entries;
        if (style != vantum::explorer::ViewStyle::Details) continue;
        // A file that appears while the folder is shown, and a second click on the name column.
        longestStall = 0;
        const QByteArray extra = folder + "/entry-new.dat";
        ::close(::open(extra.constData(), O_CREAT | O_WRONLY, 0644));
        total.restart();
        while (model->rowCount() == entries && total.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 changeMs = total.elapsed();
        ::unlink(extra.constData());
        while (model->rowCount() != entries && total.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("a file added and removed: shown after %lld ms; longest event-loop stall %lld ms\n",
                    static_cast<long long>(changeMs), static_cast<long long>(longestStall));
        // Sorting: until the first row is the last one's, and the longest stall meanwhile.
        longestStall = 0;
        const QString last = model->fileName(model->index(entries - 1, 0));
        QElapsedTimer sorting;
        sorting.start();
        list.DetailsView()->sortByColumn(0, Qt::DescendingOrder);
        while (model->fileName(model->index(0, 0)) != last && sorting.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("sorting by name descending: %lld ms; longest event-loop stall %lld ms\n",
                    static_cast<long long>(sorting.elapsed()), static_cast<long long>(longestStall));
    }
    return complete ? 0 : 1;
}

// The explorer list's rows on real folders: what is listed and how, the order both ways, and
// changes on disk arriving while the selection stays on its items.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QThread>
#include <cstring>
#include <filesystem>

#include "explorer/pane_model.h"
#include "support/temp_dir.h"

using namespace vantum::explorer;
using vantum::test::TempDir;

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_explorer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        App().processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QStringList Names(const PaneModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.fileName(m.index(r, 0));
    return out;
}

}  // namespace

TEST(PaneModel, ListsEverythingFoldersFirstInNaturalOrder) {
    App();
    TempDir d;
    for (const char* f : {"file10", "File2", ".hidden", "b\x01.lec"}) d.write(f, "12345");
    d.mkdir("zdir");
    ASSERT_EQ(::symlink((d / "zdir").c_str(), (d / "alink").c_str()), 0);
    PaneModel m;
    m.SetFolder(QString::fromStdString(d.path()));
    ASSERT_TRUE(WaitFor([&] { return !m.Loading(); }));
    EXPECT_EQ(Names(m), QStringList({"alink", "zdir", ".hidden", "b\x01.lec", "File2", "file10"}));
    const QModelIndex link = m.index(QString::fromStdString(d / "alink"));
    EXPECT_TRUE(m.isDir(link));  // a link to a folder opens as one
    EXPECT_EQ(m.data(link.siblingAtColumn(kTypeColumn), Qt::DisplayRole).toString(), "Folder");
    const QModelIndex lec = m.index(QString::fromStdString(d / "b\x01.lec"));
    EXPECT_EQ(m.data(lec, Qt::DisplayRole).toString(), "b\\x01.lec");  // shown escaped
    EXPECT_EQ(m.data(lec, Qt::EditRole).toString(), "b\x01.lec");      // edited as it is
    EXPECT_EQ(m.data(lec.siblingAtColumn(kTypeColumn), Qt::DisplayRole).toString(), "LEC file");
    EXPECT_EQ(m.filePath(lec).toStdString(), d / "b\x01.lec");

    m.sort(kNameColumn, Qt::DescendingOrder);
    EXPECT_EQ(Names(m), QStringList({"zdir", "alink", "file10", "File2", "b\x01.lec", ".hidden"}));
    m.sort(kSizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(Names(m).mid(0, 2), QStringList({"alink", "zdir"}));
}

TEST(PaneModel, ChangesOnDiskArriveAndTheSelectionStays) {
    App();
    TempDir d;
    d.write("b.txt", "b");
    d.write("d.txt", "d");
    PaneModel m;
    m.SetFolder(QString::fromStdString(d.path()));
    ASSERT_TRUE(WaitFor([&] { return m.rowCount() == 2 && !m.Loading(); }));
    QItemSelectionModel sel(&m);
    sel.select(m.index(QString::fromStdString(d / "d.txt")), QItemSelectionModel::Select);
    d.write("a.txt", "a");
    std::filesystem::remove(d / "b.txt");
    ASSERT_TRUE(WaitFor([&] { return Names(m) == QStringList({"a.txt", "d.txt"}); }));
    ASSERT_EQ(sel.selectedIndexes().size(), 1);
    EXPECT_EQ(m.fileName(sel.selectedIndexes().front()), "d.txt");

    // Another folder: the rows of the last one go at once.
    TempDir other;
    m.SetFolder(QString::fromStdString(other.path()));
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_TRUE(sel.selectedIndexes().isEmpty());

    // A folder that cannot be read says why; the next one read clears it.
    const std::string gone = other / "gone";
    m.SetFolder(QString::fromStdString(gone));
    ASSERT_TRUE(WaitFor([&] { return !m.Loading(); }));
    EXPECT_EQ(m.LoadError().toStdString(), std::strerror(ENOENT));
    m.SetFolder(QString::fromStdString(other.path()));
    ASSERT_TRUE(WaitFor([&] { return !m.Loading(); }));
    EXPECT_TRUE(m.LoadError().isEmpty());
}

// A folder too large to sort at once is sorted beside the window: the rows arrive in order,
// and a second click reverses them, with the selection on the same item.
TEST(PaneModel, LargeFolderSortsBesideTheWindow) {
    App();
    TempDir d;
    const int n = 20100;
    for (int i = 0; i < n; ++i) {
        const std::string name = d / ("f" + std::to_string(i));
        ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    PaneModel m;
    m.SetFolder(QString::fromStdString(d.path()));
    ASSERT_TRUE(WaitFor([&] { return m.rowCount() == n && !m.Loading(); }));
    EXPECT_EQ(m.fileName(m.index(0, 0)), "f0");
    EXPECT_EQ(m.fileName(m.index(9, 0)), "f9");
    EXPECT_EQ(m.fileName(m.index(10, 0)), "f10");
    QItemSelectionModel sel(&m);
    sel.select(m.index(QString::fromStdString(d / "f5")), QItemSelectionModel::Select);
    m.sort(kNameColumn, Qt::DescendingOrder);
    ASSERT_TRUE(WaitFor([&] { return m.fileName(m.index(0, 0)) == QString("f%1").arg(n - 1); }));
    EXPECT_EQ(m.fileName(m.index(n - 1, 0)), "f0");
    ASSERT_EQ(sel.selectedIndexes().size(), 1);
    EXPECT_EQ(m.fileName(sel.selectedIndexes().front()), "f5");
    EXPECT_EQ(sel.selectedIndexes().front().row(), n - 6);
}

// Encrypting and shredding from the explorer pane of the window (the commands the buttons run,
// with the window's progress and busy state) against vantum-cli encrypt and shred of the same
// file, measured in the same run, alternating, median of the runs.
// Usage: bench_pane_commands VANTUM_CLI [ENCRYPT_MIB (1024)] [SHRED_MIB (256)] [RUNS (3)]
// The files go into $BENCH_DIR (default: the current folder).
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/explorer_controller.h"
#include "app/main_window.h"
#include "explorer/explorer_pane.h"
#include "gui/prompts.h"
#include "window_bench_support.h"

namespace {

using vantum::bench::BenchPrompts;
using vantum::bench::Median;

// The same passphrase is written to the file that vantum-cli reads and is given by the prompts to
// the pane, so both sides encrypt under it.
const QString kPass = QStringLiteral("bench passphrase");

// A file of random bytes, written through to the device.
bool WriteRandom(const QString& path, qint64 mib) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A fixed seed gives the same bytes on every run of the benchmark.
    std::mt19937_64 rng(42);
    // 2^17 words of 8 bytes make 1 MiB; each write must take the whole block, or the function
    // fails.
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    for (qint64 i = 0; i < mib; ++i) {
        for (auto& w : block) w = rng();
        if (f.write(reinterpret_cast<const char*>(block.data()), 1 << 20) != (1 << 20)) return false;
    }
    f.flush();
    // fsync puts the bytes on the device before any timing starts, so no run pays for writing back
    // this file.
    return ::fsync(f.handle()) == 0;
}

// The target is removed first because QFile::copy does not overwrite an existing file; the reopen
// is only there to get a handle for fsync.
bool CopySynced(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    QFile f(to);
    return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

// Returns wall seconds including process start-up, or -1 when the process crashes or exits
// non-zero; callers treat any negative value as a failure.
double RunCli(const QString& cli, const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(cli, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "vantum-cli %s failed: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// Shows the folder in the pane, selects the file once the list has it and runs the command.
template <class Command>
double RunPane(vantum::explorer::ExplorerPane& pane, const QString& folder, const QString& file, Command command) {
    // The list may fill only later, so the selection is retried every 20 ms until exactly this one
    // path is selected, for at most 10 s, and -1 means it never was.
    pane.ShowFolder(folder);
    pane.RefreshPane();
    QElapsedTimer wait;
    wait.start();
    const std::vector<std::string> want{file.toStdString()};
    while (pane.SelectedPaths() != want && wait.elapsed() < 10000) {
        pane.List().SelectPaths({file});
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (pane.SelectedPaths() != want) return -1;
    QElapsedTimer t;
    t.start();
    // Only the command is timed; the figure is only meaningful if the command returns when its
    // work is done, and main checks the files afterwards.
    command();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pane_commands VANTUM_CLI [ENCRYPT_MIB] [SHRED_MIB] [RUNS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString cli = QString::fromLocal8Bit(argv[1]);
    // Sizes in MiB, clamped to at least 1.
    const qint64 encryptMib = argc > 2 ? std::max(1, atoi(argv[2])) : 1024;
    const qint64 shredMib = argc > 3 ? std::max(1, atoi(argv[3])) : 256;
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 3;

    // The work folder lives under BENCH_DIR so that the files land on the disk being measured; the
    // settings stay in the system's temporary folder.
    QTemporaryDir work(qEnvironmentVariable("BENCH_DIR", QStringLiteral(".")) + QStringLiteral("/pane-bench-XXXXXX"));
    QTemporaryDir settings;
    const QString dir = work.path();
    const QString big = dir + QStringLiteral("/big"), lec = dir + QStringLiteral("/big_.lec");
    const QString original = dir + QStringLiteral("/original"), victim = dir + QStringLiteral("/victim");
    const QString passFile = dir + QStringLiteral("/pass");
    {
        QFile p(passFile);
        // The check compares bytes written with the QString length, which matches only because the
        // passphrase is plain ASCII.
        if (!p.open(QIODevice::WriteOnly) || p.write(kPass.toUtf8()) != kPass.size()) return 1;
    }
    std::printf("writing %lld MiB and %lld MiB of random bytes into %s\n", static_cast<long long>(encryptMib),
                static_cast<long long>(shredMib), qPrintable(dir));
    if (!WriteRandom(big, encryptMib) || !WriteRandom(original, shredMib)) return 1;

    // Answers as the user would: the passphrase, Yes to the shredder's question.
    BenchPrompts prompts(vantum::Prompts::Answer::Yes, kPass);
    vantum::app::MainWindowOptions o;
    o.prompts = &prompts;
    o.settingsPath = (settings.path() + QStringLiteral("/AppData/Vantu.ini")).toStdString();
    o.openUrl = [](const QUrl&) { return true; };
    o.showWelcome = [] {};
    vantum::app::MainWindow w(o);
    w.Activate();
    QApplication::processEvents();
    vantum::explorer::ExplorerPane& pane = w.Explorer().Pane();

    std::vector<double> encCli, encPane, shredCli, shredPane;
    for (int i = 0; i <= runs; ++i) {  // the first round warms the cache and is not counted
        // The output file is deleted before each side, so its existence afterwards shows that this
        // side wrote it; the source big must still be there too.
        QFile::remove(lec);
        const double c = RunCli(cli, {QStringLiteral("encrypt"), QStringLiteral("--passphrase-file"), passFile, big});
        QFile::remove(lec);
        const double p = RunPane(pane, dir, big, [&] { pane.EncryptSelection(false); });
        if (c < 0 || p < 0 || !QFile::exists(lec) || !QFile::exists(big)) {
            std::fprintf(stderr, "the encryption from the pane did not run\n");
            return 1;
        }
        // The victim is restored from the synced original before each side because each shred
        // removes it; success means the file is gone.
        if (!CopySynced(original, victim)) return 1;
        const double sc = RunCli(cli, {QStringLiteral("shred"), QStringLiteral("-n"), QStringLiteral("4"), victim});
        if (!CopySynced(original, victim)) return 1;
        const double sp = RunPane(pane, dir, victim, [&] { pane.DeleteSelection(vantum::explorer::DeleteMode::Shredder); });
        if (sc < 0 || sp < 0 || QFile::exists(victim)) {
            std::fprintf(stderr, "the shredder of the pane did not run (%.3f s, %.3f s, %s)\n", sc, sp,
                         QFile::exists(victim) ? "the file is still there" : "the file went");
            return 1;
        }
        // Round 0 runs both sides and all checks but is left out of the medians.
        if (i == 0) continue;
        encCli.push_back(c);
        encPane.push_back(p);
        shredCli.push_back(sc);
        shredPane.push_back(sp);
    }
    const double ec = Median(encCli), ep = Median(encPane), sc = Median(shredCli), sp = Median(shredPane);
    std::printf("%-34s %10s\n", "median of runs", "s");
    std::printf("%-34s %10.3f\n", "vantum-cli encrypt", ec);
    std::printf("%-34s %10.3f\n", "pane: encrypt (right button)", ep);
    std::printf("%-34s %10.3f\n", "vantum-cli shred -n 4", sc);
    std::printf("%-34s %10.3f\n", "pane: delete to shredder (4)", sp);
    // A ratio prints as 0 when the command's median is 0.
    std::printf("encrypt: pane / vantum-cli = %.2f  (goal <= 1.10)\n", ec > 0 ? ep / ec : 0.0);
    std::printf("shred:   pane / vantum-cli = %.2f  (goal <= 1.10)\n", sc > 0 ? sp / sc : 0.0);
    return 0;
}

#pragma once
// A QApplication, scripted prompts and a progress recorder for the command tests, and a way to
// work the modal dialog that a command opens.
#include <QApplication>
#include <QString>
#include <ostream>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <set>
#include <filesystem>
#include <string>

#include "core/progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/qt_app.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vantum::test {

struct GaugeRecorder : ProgressSink {
    int range = -1;
    int last = -1;
    bool abort = false;
    void SizeRange(int m) override { range = m; }
    void SizeProgress(int p) override { last = p; }
    bool AbortRequested() override { return abort; }
};

// Runs work on the dialog that the next command opens, once it is shown.
template <class Dialog>
void OnNextDialog(std::function<void(Dialog&)> work) {
    QTimer::singleShot(0, [work] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog of the expected kind";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        work(*d);
    });
}

inline std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace vantum::test

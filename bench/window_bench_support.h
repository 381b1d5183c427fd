#pragma once
// What the benchmarks that drive the real window share: prompts that answer like a user who
// says the same to every question (and gives the passphrase, if any) and cancels every file
// dialog, and the median of the timed rounds.
#include <QColor>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "gui/prompts.h"

namespace vantum::bench {

class BenchPrompts : public Prompts {
public:
    explicit BenchPrompts(Answer answer, std::optional<QString> passphrase = {})
        : answer_(answer), passphrase_(std::move(passphrase)) {}
    void Message(const QString& t, Kind) override { std::fprintf(stderr, "message: %s\n", qPrintable(t)); }
    Answer Ask(const QString&, Buttons, Kind) override { return answer_; }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> Password(const QString&, const QString&) override { return passphrase_; }
    std::optional<FileChoice> OpenFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<FileChoice> SaveFile(const QString&, const QString&, const QString&, const QString&,
                                       const QString&, bool) override {
        return {};
    }
    std::optional<QString> BrowseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> PickColor(const QColor&) override { return {}; }

private:
    Answer answer_;
    std::optional<QString> passphrase_;
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace vantum::bench

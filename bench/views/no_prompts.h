/*
 * Supplies a Prompts implementation that shows nothing and returns at once from every method, so
 * benchmarks can build views that ask the user without waiting on anyone.
 */
#pragma once
// Prompts for benchmarks: nothing is asked, everything is cancelled.

#include "gui/prompts.h"

namespace vantum::bench {

struct NoPrompts : Prompts {
    void Message(const QString&, Kind) override {}
    // Cancel comes back whatever buttons are offered.
    Answer Ask(const QString&, Buttons, Kind) override { return Answer::Cancel; }
    // An empty optional stands for no input, file, folder or colour chosen.
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<FileChoice> OpenFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<FileChoice> SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&,
                                       bool) override {
        return {};
    }
    std::optional<QString> BrowseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> PickColor(const QColor&) override { return {}; }
};

}  // namespace vantum::bench

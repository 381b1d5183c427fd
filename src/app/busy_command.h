#pragma once
// Runs a page's long command in the window's busy state: every tree command disabled, the
// gauge shown, Escape armed; afterwards the gauge and state are right whether the work ended,
// was stopped or threw (an exception becomes an error message).
#include <functional>

namespace vantum {
class ProgressSink;
class Prompts;
}  // namespace vantum

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class ScanProgressSink;

struct BusyCommandParts {
    CommandStates& states;
    GaugeStatus& status;
    EscapeWatcher& escape;
    ScanProgressSink& sink;
    Prompts& prompts;
};

void RunBusyCommand(const BusyCommandParts& parts, const std::function<void(ProgressSink&)>& work);

}  // namespace vantum::app

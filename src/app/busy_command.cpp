/*
 * Runs one piece of work in the busy state with the gauge shown, Escape cleared and the sink
 * reset, then ends the gauge after the busy scope closes.
 */
#include "app/busy_command.h"

#include <QString>
#include <exception>

#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/scan_progress.h"
#include "gui/prompts.h"

namespace vantum::app {

void RunBusyCommand(const BusyCommandParts& p, const std::function<void(ProgressSink&)>& work) {
    {
        CommandStates::BusyScope busy(p.states);
        p.status.ShowGauge(1);
        p.escape.EscapePressed = false;
        p.escape.ClearAbort();
        p.sink.Reset();
        try {
            work(p.sink);
        } catch (const std::exception& e) {
            // On an exception the gauge ends and the message shows while still busy; the scope
            // closes on return.
            p.status.CommandEnded();
            p.prompts.Message(QString::fromLocal8Bit(e.what()), Prompts::Kind::Error);
            return;
        }
    }
    p.status.CommandEnded();
}

}  // namespace vantum::app

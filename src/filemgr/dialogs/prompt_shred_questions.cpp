/*
 * Asks, per hard-linked file, whether to shred it, unless an earlier answer to the same object
 * chose to shred all.
 */
#include "filemgr/dialogs/prompt_shred_questions.h"

#include <QStringList>

#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum {

bool PromptShredQuestions::AllowOtherLinks(const std::string& path, std::uint64_t other_links) {
    if (all_) return true;
    const QString text =
        QStringLiteral("%1\nhas %2 other hard link(s). Shredding it overwrites the data of those names too.\n\n"
                       "Shred it all the same?")
            .arg(gui::FromBytes(path))
            .arg(other_links);
    const int button = prompts_.Choose(
        text, {QStringLiteral("&Shred"), QStringLiteral("Shred &all"), QStringLiteral("&Keep")}, Prompts::Kind::Warning);
    // Button 0 shreds this file, 1 shreds it and every later one without asking, and 2 or a closed
    // box keeps it.
    if (button == 1) all_ = true;
    return button == 0 || button == 1;
}

}  // namespace vantum

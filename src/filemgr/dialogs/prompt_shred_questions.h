#pragma once
// The shredder's question in the window: a file with other hard links is shredded only when
// the user says so, since those names lose their data too. "Yes to all" holds for the rest of
// one command (one object per command).
#include "filemgr/shredder.h"

namespace vantum {

class Prompts;

class PromptShredQuestions : public ShredQuestions {
public:
    explicit PromptShredQuestions(Prompts& prompts) : prompts_(prompts) {}
    bool AllowOtherLinks(const std::string& path, std::uint64_t other_links) override;

private:
    Prompts& prompts_;
    bool all_ = false;
};

}  // namespace vantum

#include "filemgr/display_name.h"

#include <gtest/gtest.h>

#include "filemgr/lec_names.h"

namespace vantum {
namespace {

TEST(DisplayName, EscapesWhatCannotBeShown) {
    const std::pair<std::string, std::string> cases[] = {
        {"report.txt", "report.txt"},
        {"Grüße €.odt", "Grüße €.odt"},
        {"tab\there", "tab\\x09here"},
        {"line\nbreak", "line\\x0Abreak"},
        {"del\x7F", "del\\x7F"},
        {"c1\xC2\x85", "c1\\xC2\\x85"},           // NEL, a C1 control
        {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},  // not UTF-8
        {"cut \xE2\x82", "cut \\xE2\\x82"},        // a sequence cut short
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"", ""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(DisplayName(name), shown);
}

TEST(DisplayName, EncryptedCopyOfAFileEndingInADot) {
    // "x." has the extension "."; its scrambled form is one control byte.
    const std::string copy = EncryptedCopyName("/tmp/x.");
    EXPECT_EQ(DisplayName(copy), "/tmp/x_\\x01.lec");
}

}  // namespace
}  // namespace vantum

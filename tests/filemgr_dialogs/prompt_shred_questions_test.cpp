/*
 * Checks the questions PromptShredQuestions asks when ShredFile meets a file that has other hard
 * links. Choosing "Keep" makes the shred fail and leaves the data untouched. "Shred all" answers
 * for every later file given to the same questions object without asking again. Closing the box
 * also keeps the file.
 */
#include "filemgr/dialogs/prompt_shred_questions.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "dialogs_fixture.h"

namespace vantum {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(PromptShredQuestions, AsksNamingTheLinksAndShredAllHoldsForTheCommand) {
    test::EnsureApplication();
    TempDir dir;
    const std::string a = dir.write("a", "aaaa");
    const std::string b = dir.write("b", "bbbb");
    const std::string c = dir.write("c", "cccc");
    for (const std::string& f : {a, b, c}) ASSERT_EQ(link(f.c_str(), (f + ".link").c_str()), 0);

    test::ScriptedPrompts prompts;
    // The indexes count the buttons "&Shred|Shred &all|&Keep" from zero, so 2 is Keep and 1 is
    // Shred all.
    prompts.choices = {2, 1};  // Keep a; Shred all from b on
    PromptShredQuestions questions(prompts);
    EXPECT_FALSE(ShredFile(a, 1, NullProgress(), &questions).ok);
    EXPECT_TRUE(ShredFile(b, 1, NullProgress(), &questions).ok);
    EXPECT_TRUE(ShredFile(c, 1, NullProgress(), &questions).ok);
    const QStringList asked = prompts.texts("choose");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QString::fromStdString(a) + "\nhas 1 other hard link(s)")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith("|&Shred|Shred &all|&Keep"));
    EXPECT_EQ(ReadFile(a + ".link"), "aaaa");
    // c is shredded without a third question. Its link shares the overwritten data, so the link
    // reads back the pass pattern.
    EXPECT_EQ(ReadFile(c + ".link"), std::string(4, '\xFF'));  // pass 1's pattern

    // Closing the box keeps the file.
    const std::string d = dir.write("d", "dddd");
    ASSERT_EQ(link(d.c_str(), (d + ".link").c_str()), 0);
    // A new object does not carry the earlier "Shred all", so d is asked about again. With no
    // choice left, the box counts as closed.
    PromptShredQuestions fresh(prompts);
    EXPECT_FALSE(ShredFile(d, 1, NullProgress(), &fresh).ok);
    EXPECT_EQ(ReadFile(d), "dddd");
}

}  // namespace
}  // namespace vantum

#pragma once
// Folders on disk for the window tests: T holding A (with B below it) and C, with files of
// different sizes in T, A, B and C, so that every folder has its own place in a size order.
#include <string>

#include "support/temp_dir.h"

namespace vantum::test {

struct TabcFolders {
    TempDir dir;
    std::string t, a, b, c;
    TabcFolders() {
        t = dir.mkdir("T");
        a = dir.mkdir("T/A");
        b = dir.mkdir("T/A/B");
        c = dir.mkdir("T/C");
        dir.write("T/t.bin", std::string(3000, 't'));
        dir.write("T/A/a.bin", std::string(40000, 'a'));
        dir.write("T/A/B/b.bin", std::string(70000, 'b'));
        dir.write("T/C/c.bin", std::string(20000, 'c'));
    }
};

}  // namespace vantum::test

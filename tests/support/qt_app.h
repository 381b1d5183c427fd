#pragma once
// One QApplication per test program, made by whichever test asks first (widgets need it).
#include <QApplication>

namespace vantum::test {

inline void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "vantum-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace vantum::test

#pragma once
// A test's path (UTF-8) as the text the window shows and takes.
#include <QString>
#include <string>

namespace vantum::test {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace vantum::test

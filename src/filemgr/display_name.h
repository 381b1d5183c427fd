#pragma once
// File names as a list shows them: a name may hold any byte but '/' and NUL (the encrypted
// copy of "x." holds 0x01), so control bytes and bytes that are not UTF-8 are shown as \xNN.
// For display only; the name itself is never changed.
#include <string>
#include <string_view>

namespace vantum {

// Control characters (C0, DEL, C1) and every byte of an invalid UTF-8 sequence become "\xNN"
// (upper-case hex); everything else is kept as it is.
std::string DisplayName(std::string_view name);

}  // namespace vantum

/*
 * Builds a printable form of a file name. At each position one UTF-8 sequence is decoded; it is
 * kept when valid and not a control character, and each of its bytes is escaped as \xNN otherwise.
 * Any byte string therefore yields output without control characters.
 */
#include "filemgr/display_name.h"

#include <cstdint>

namespace vantum {

namespace {

// High nibble first, then low: byte 0x1B gives "\x1B".
void Escape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Length of the valid UTF-8 sequence starting at s[i] and its code point, or 0.
std::size_t Utf8Sequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // Every continuation byte must have the form 10xxxxxx, and its six low bits are appended,
        // so C3 A9 gives 0xE9.
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return len;
}

}  // namespace

std::string DisplayName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = Utf8Sequence(name, i, cp);
        if (len == 0) {
            // Only the bad lead byte is escaped; decoding restarts at the next byte, which may
            // begin a valid sequence.
            Escape(out, static_cast<unsigned char>(name[i++]));
            continue;
        }
        // Valid control code points have all their bytes escaped: U+0085, encoded C2 85, shows as
        // "\xC2\x85".
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            for (std::size_t k = 0; k < len; ++k) Escape(out, static_cast<unsigned char>(name[i + k]));
        } else {
            out.append(name.substr(i, len));
        }
        i += len;
    }
    return out;
}

}  // namespace vantum

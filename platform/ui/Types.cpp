#include "platform/ui/Types.h"

#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace ui {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

TAlphaColor ParseAlphaColor(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    if (digits.size() != 8 && digits.size() != 6)
        throw rtl::EConvertError("'" + std::string(text) + "' is not an ARGB colour");
    TAlphaColor value = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) throw rtl::EConvertError("'" + std::string(text) + "' is not an ARGB colour");
        value = (value << 4) | static_cast<TAlphaColor>(d);
    }
    if (digits.size() == 6) value |= 0xFF000000u;  // RGB alone is opaque
    return value;
}

std::string AlphaColorToString(TAlphaColor color) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(color));
    return buffer;
}

}  // namespace ui

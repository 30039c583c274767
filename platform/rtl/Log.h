#pragma once
#include <string_view>

namespace rtl {

// The application's log: one line on standard error, safe from any thread. Nothing secret is
// ever passed here.
void Log(std::string_view line);

}  // namespace rtl

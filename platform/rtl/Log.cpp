#include "platform/rtl/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace rtl {

void Log(std::string_view line) {
    static std::mutex mutex;
    std::string out(line);
    out += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

}  // namespace rtl

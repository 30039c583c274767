#include "platform/dac/Dac.h"

namespace dac {

void RegisterClasses() {
    rtl::RegisterClass<TLiteConnection>("TLiteConnection");
    rtl::RegisterClass<TLiteQuery>("TLiteQuery");
    rtl::RegisterClass<TLiteScript>("TLiteScript");
    rtl::RegisterClass<TLiteUserFunction>("TLiteUserFunction");
}

}  // namespace dac

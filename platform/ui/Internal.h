#pragma once
// Helpers shared by the layer's own sources; not for its users.
#include <string>
#include <string_view>

namespace rtl {
class TComponent;
}

namespace ui {
class TBackend;
class TfgControl;

namespace detail {
void ForgetReleased(rtl::TComponent* component);
// The running application's backend, nullptr without an application.
TBackend* CurrentBackend();
// Name for logs and recordings: the component's name, else its class.
std::string NameOf(const rtl::TComponent& component);
// The first dotted segment of `name` equals `prefix` ("TextSettings" in "TextSettings.Font.Size");
// `rest` receives what follows the dot.
bool SplitPrefix(std::string_view name, std::string_view prefix, std::string_view& rest);
}  // namespace detail
}  // namespace ui

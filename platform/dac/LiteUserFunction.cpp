#include "platform/dac/LiteUserFunction.h"

#include "platform/dac/LayoutValues.h"
#include "platform/dac/LiteConnection.h"
#include "platform/dac/ParamsLayout.h"

namespace dac {

TLiteUserFunction::~TLiteUserFunction() {
    const auto connections = registeredWith_;  // unregistering edits the list
    for (TLiteConnection* c : connections) c->UnregisterUserFunction(*this);
}

bool TLiteUserFunction::SetProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "FunctionName") {
        FunctionName = detail::LayoutString(value, name);
        return true;
    }
    if (name == "Params") {
        detail::ReadLayoutParams(value, name, params_);
        return true;
    }
    return TLiteClient::SetProperty(name, value);
}

bool TLiteUserFunction::BindEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) {
    if (event != "OnExecute") return false;
    OnExecute = root.Methods().Find<void(rtl::TComponent*, TDAParams&, TDAValue&)>(handler);
    return true;
}

}  // namespace dac

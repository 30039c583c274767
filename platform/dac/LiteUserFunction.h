#pragma once
// A scalar SQL function implemented by the program. Registered with the engine every time its
// connection opens, taking as many arguments as the component has parameters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/DAParams.h"
#include "platform/dac/DAValue.h"
#include "platform/dac/LiteClient.h"

namespace dac {

class TLiteUserFunction : public TLiteClient {
public:
    using TExecuteEvent = std::function<void(rtl::TComponent* Sender, TDAParams& Params, TDAValue& ResultValue)>;

    explicit TLiteUserFunction(rtl::TComponent* AOwner) : TLiteClient(AOwner) {}
    ~TLiteUserFunction() override;

    std::string FunctionName;
    // Each call stores its arguments here by position before OnExecute runs.
    TDAParams& Params() { return params_; }
    // ResultValue starts NULL. An exception thrown here fails the statement that called the
    // function with the exception's message.
    TExecuteEvent OnExecute;

    std::string ClassName() const override { return "TLiteUserFunction"; }
    bool SetProperty(std::string_view name, const nlohmann::json& value) override;
    bool BindEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) override;

private:
    friend class TLiteConnection;
    TDAParams params_;
    std::vector<TLiteConnection*> registeredWith_;  // open connections that know this function
};

}  // namespace dac

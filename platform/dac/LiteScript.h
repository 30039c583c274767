#pragma once
// A script: statements separated by ";" run one after another.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/DAParams.h"
#include "platform/dac/LiteClient.h"
#include "platform/rtl/StringList.h"

namespace dac {

class TLiteScript : public TLiteClient {
public:
    explicit TLiteScript(rtl::TComponent* AOwner) : TLiteClient(AOwner) {}

    // Whether ":name" in the text is taken as a parameter (bound from Params()); when off,
    // such parameters stay NULL.
    bool ScanParams = true;

    rtl::TStringList& SQL() { return sql_; }
    const rtl::TStringList& SQL() const { return sql_; }
    TDAParams& Params() { return params_; }

    // Runs the statements of the text in order. A ";" ends a statement except inside quotes,
    // square brackets, backticks or comments; empty statements are skipped. The first failing
    // statement throws EDatabaseError; the statements before it stay done.
    void Execute();

    // The statements Execute would run, for tests and tools.
    static std::vector<std::string> SplitStatements(std::string_view text);

    std::string ClassName() const override { return "TLiteScript"; }
    bool SetProperty(std::string_view name, const nlohmann::json& value) override;

private:
    rtl::TStringList sql_;
    TDAParams params_;
};

}  // namespace dac

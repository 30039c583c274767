#include "platform/dac/LiteScript.h"

#include "platform/dac/Engine.h"
#include "platform/dac/LayoutValues.h"
#include "platform/dac/LiteConnection.h"
#include "platform/dac/ParamsLayout.h"
#include "platform/dac/SqlText.h"

namespace dac {

void TLiteScript::Execute() {
    TLiteConnection& connection = RequireConnection();
    const std::string text = sql_.Text();
    if (ScanParams) params_.Rebuild(detail::ParamNames(text));
    sqlite3* db = connection.Handle();
    for (const std::string& statement : SplitStatements(text))
        detail::Run(db, statement, ScanParams ? &params_ : nullptr, false);
}

std::vector<std::string> TLiteScript::SplitStatements(std::string_view text) { return detail::SplitStatements(text); }

bool TLiteScript::SetProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "SQL") {
        detail::LayoutLines(value, name, sql_);
    } else if (name == "ScanParams") {
        ScanParams = detail::LayoutBool(value, name);
    } else if (name == "Params") {
        detail::ReadLayoutParams(value, name, params_);
    } else {
        return TLiteClient::SetProperty(name, value);
    }
    return true;
}

}  // namespace dac

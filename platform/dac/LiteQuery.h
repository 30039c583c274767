#pragma once
// A query: a statement held as lines, named parameters (":name" in the text), macros, and a
// result that Open copies whole into the query, so that its rows stay readable while other
// statements run on the same connection.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/DAFields.h"
#include "platform/dac/DAParams.h"
#include "platform/dac/DAValue.h"
#include "platform/dac/LiteClient.h"
#include "platform/rtl/StringList.h"

namespace dac {

// A macro "&name" of the statement text, replaced by its value when the statement runs.
struct TMacro {
    std::string Name;
    std::string Value;
    bool Active = true;
};

class TLiteQuery : public TLiteClient {
public:
    explicit TLiteQuery(rtl::TComponent* AOwner);
    ~TLiteQuery() override;

    // Rows are always copied whole at Open; the flag is kept as a setting.
    bool FetchAll = true;

    // The statement, as lines joined with "\n". Changing it takes effect at the next Open or
    // ExecSQL (an open query is closed and reopened by Open when its text was touched).
    rtl::TStringList& SQL();
    const rtl::TStringList& SQL() const { return sql_; }

    // Parameters named in the statement text, in order of first appearance.
    TDAParams& Params();
    TDAParam& ParamByName(std::string_view name) { return Params().ParamByName(name); }

    std::vector<TMacro>& Macros() { return macros_; }
    // Throws EDatabaseError when there is no macro of that name.
    TMacro& MacroByName(std::string_view name);

    const std::vector<TFieldDecl>& FieldDecls() const { return fieldDecls_; }
    void AddFieldDecl(TFieldDecl decl) { fieldDecls_.push_back(std::move(decl)); }

    // Runs the statement and copies its rows; the current row is the first. Opening an open
    // query whose text was not touched does nothing. Throws EDatabaseError with the engine's
    // message when the statement fails; the query stays closed then.
    void Open();
    void Close();  // closing a closed query does nothing
    bool Active() const { return active_; }
    void Active(bool value) { value ? Open() : Close(); }
    // Runs the statement (every statement of the text), keeping no rows.
    void ExecSQL();
    // Rows changed by the last ExecSQL.
    int RowsAffected() const { return rowsAffected_; }

    int RecordCount() const;
    int RecNo() const;  // 1-based; 0 when there are no rows
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    bool IsEmpty() const { return RecordCount() == 0; }

    int FieldCount() const;
    // Fields of the open result; rtl::EListError out of range, EDatabaseError when closed.
    TField& Fields(int index);
    TField& FieldByName(std::string_view name);
    TField* FindField(std::string_view name);

    std::string ClassName() const override { return "TLiteQuery"; }
    bool SetProperty(std::string_view name, const nlohmann::json& value) override;
    bool ReadSpecial(std::string_view key, const nlohmann::json& value, rtl::TComponent& root) override;

    // For TField: the value of `column` in the current row.
    const TDAValue& CurrentValue(int column) const;

private:
    void SyncParams();
    std::string StatementText() const;  // macros applied
    void RequireActive() const;
    void BuildFields(const std::vector<TFieldType>& types);
    void ReadFieldDecls(const nlohmann::json& value);
    void ReadMacros(const nlohmann::json& value);

    rtl::TStringList sql_;
    bool sqlTouched_ = false;
    std::string parsedText_;
    bool parsed_ = false;
    TDAParams params_;
    std::vector<TMacro> macros_;
    std::vector<TFieldDecl> fieldDecls_;

    bool active_ = false;
    std::vector<std::string> columns_;
    std::vector<std::vector<TDAValue>> rows_;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    int rowsAffected_ = 0;
    std::vector<std::unique_ptr<TField>> fields_;  // only grows, so a TField& stays valid
    int fieldCount_ = 0;
};

}  // namespace dac

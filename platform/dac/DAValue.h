#pragma once
// One value as it travels between the engine and the program: NULL, an integer, a floating-point
// number, a text (UTF-8) or a blob.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace dac {

// Declared data types of parameters and fields (what a stored layout names).
enum class TFieldType { ftUnknown, ftString, ftWideString, ftInteger, ftLargeint, ftFloat, ftMemo, ftWideMemo, ftBlob };

// "ftInteger" -> TFieldType::ftInteger; throws EDatabaseError for a name it does not know.
TFieldType FieldTypeFromName(std::string_view name);
std::string FieldTypeName(TFieldType type);

class TDAValue {
public:
    enum class Kind { Null, Integer, Float, Text, Blob };

    TDAValue() = default;
    TDAValue(std::int64_t v) : v_(v) {}
    TDAValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    TDAValue(double v) : v_(v) {}
    TDAValue(std::string v) : v_(std::move(v)) {}
    TDAValue(const char* v) : v_(std::string(v)) {}
    static TDAValue Blob(std::string bytes);

    TDAValue& operator=(std::int64_t v) { v_ = v; return *this; }
    TDAValue& operator=(int v) { v_ = static_cast<std::int64_t>(v); return *this; }
    TDAValue& operator=(double v) { v_ = v; return *this; }
    TDAValue& operator=(std::string v) { v_ = std::move(v); return *this; }
    TDAValue& operator=(const char* v) { v_ = std::string(v); return *this; }

    Kind kind() const;
    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    void Clear() { v_ = std::monostate{}; }

    // Readers convert as the program expects: NULL gives "" / 0 / 0.0; a number gives its
    // decimal text; a text that is no number throws rtl::EConvertError naming the text.
    std::string AsString() const;
    int AsInteger() const;              // floats round half to even; out of int range throws
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    // The raw bytes of a text or blob value (empty for other kinds).
    const std::string& Bytes() const;

    void AsString(std::string v) { v_ = std::move(v); }
    void AsInteger(int v) { v_ = static_cast<std::int64_t>(v); }
    void AsLargeInt(std::int64_t v) { v_ = v; }
    void AsFloat(double v) { v_ = v; }

    bool operator==(const TDAValue& other) const = default;

private:
    struct BlobBytes {
        std::string bytes;
        bool operator==(const BlobBytes&) const = default;
    };
    std::variant<std::monostate, std::int64_t, double, std::string, BlobBytes> v_;
};

}  // namespace dac

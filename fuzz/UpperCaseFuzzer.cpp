// Upper case as the SQL function LiteUserFunc_upcase gives it: the data module's own handler,
// called by the engine on a connection of the module. Any argument (text of any bytes, a number,
// NULL, a blob) gives a text, never NULL, equal to the runtime library's upper case of the
// argument's text; the result is valid UTF-8 and keeps digits, blanks and punctuation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/Unit2_DT.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/Utf8.h"
#include "platform/rtl/Text.h"

namespace {

struct Module {
    Module() : module(std::make_unique<TDataModule2>(nullptr)), query(std::make_unique<TLiteQuery>(nullptr)) {
        // The engine alone, in memory: the function does not need the reference database.
        module->LiteConnection1->BeforeConnect = nullptr;
        module->LiteConnection1->Database(":memory:");
        query->Connection(module->LiteConnection1);
        query->SQL().Add("SELECT LiteUserFunc_upcase(:v), typeof(LiteUserFunc_upcase(:v))");
    }
    std::unique_ptr<TDataModule2> module;
    std::unique_ptr<TLiteQuery> query;
};

Module& TheModule() {
    static Module m;
    return m;
}

void CheckAsciiKept(const std::string& in, const std::string& out) {
    for (unsigned char c : in)
        if (c >= 0x80) return;  // only an all-ASCII text maps byte for byte
    FUZZ_CHECK(in.size() == out.size(), "ASCII text changed length");
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        const char expected = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        FUZZ_CHECK(out[i] == expected, "ASCII character mapped wrongly");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the kind of argument, the rest is the text.
    const int kind = size > 0 ? data[0] % 5 : 0;
    const std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    const std::string direct = rtl::UpperCase(text);
    FUZZ_CHECK(fuzzsupport::IsValidUtf8(direct), "upper case is not valid UTF-8");
    FUZZ_CHECK(rtl::UpperCase(direct) == direct, "upper case of an upper-cased text changes it");
    CheckAsciiKept(text, direct);

    Module& m = TheModule();
    TDAParam& p = m.query->ParamByName("v");
    std::string expected;
    switch (kind) {
        case 0:
        case 1:
            p.AsString(text);
            expected = direct;
            break;
        case 2: {
            std::uint64_t bits = 0;
            for (unsigned char c : text.substr(0, 8)) bits = (bits << 8) | c;
            const auto n = static_cast<std::int64_t>(bits);
            p.AsLargeInt(n);
            expected = std::to_string(n);
            break;
        }
        case 3:
            p.Clear();
            expected = "";
            break;
        default:
            p.Value(TDAValue::Blob(text));
            expected = rtl::UpperCase(TDAValue::Blob(text).AsString());
            break;
    }
    m.query->Close();
    m.query->Open();
    FUZZ_CHECK(m.query->RecordCount() == 1, "one row expected");
    FUZZ_CHECK(m.query->Fields(1).AsString() == "text", "the function gave something other than a text");
    FUZZ_CHECK(m.query->Fields(0).AsString() == expected, "the SQL function and the program disagree");
    return 0;
}

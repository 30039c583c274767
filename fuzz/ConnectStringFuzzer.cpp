// The connection's reader of "name=value;..." strings. Any text either sets the connection or
// fails with EDatabaseError; no other failure, and a key set earlier in the same string never
// shows up in the message of the failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/dac/Dac.h"

namespace {

constexpr const char* kKey = "Fz?Secret7731";

void ReadOne(const std::string& text, bool keyOnlyFromPrefix) {
    TLiteConnection connection(nullptr);
    try {
        connection.ConnectString(text);
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        FUZZ_CHECK(!message.empty(), "a failure without a message");
        FUZZ_CHECK(!keyOnlyFromPrefix || message.find(kKey) == std::string::npos, "the key appears in the message");
        return;
    }
    FUZZ_CHECK(connection.ConnectString() == text, "the string read is not the string kept");
    const std::string& database = connection.Database();
    FUZZ_CHECK(database.empty() || (static_cast<unsigned char>(database.front()) > ' ' &&
                                    static_cast<unsigned char>(database.back()) > ' '),
               "blanks kept around the file name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadOne(text, false);
    // The data module's own shape: the key first, then whatever follows.
    ReadOne(std::string("Database=/tmp/x.db;Encryption Key=") + kKey + " ;" + text,
            text.find(kKey) == std::string::npos);
    return 0;
}

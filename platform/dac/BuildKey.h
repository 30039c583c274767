#pragma once
#include <string>

namespace dac {

// The key the build enciphers the shipped database under (a build setting). Never log it.
std::string BuildDatabaseKey();

}  // namespace dac

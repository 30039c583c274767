#pragma once
#include <string>

#include "platform/rtl/Exceptions.h"

namespace dac {

// Every failure of the data-access layer: a statement the engine rejects, a database file that
// cannot be opened or deciphered, a bad connection setting. The message never holds the key.
class EDatabaseError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

}  // namespace dac

#include "platform/dac/DAFields.h"

#include "platform/dac/LiteQuery.h"

namespace dac {

const TDAValue& TField::Value() const { return owner_->CurrentValue(column_); }

}  // namespace dac

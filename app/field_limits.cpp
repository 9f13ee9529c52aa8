#include "app/field_limits.h"

namespace app {

FieldLimits Limits;

}  // namespace app

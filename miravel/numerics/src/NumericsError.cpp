#include <miravel/numerics/NumericsError.h>

namespace MIRAVEL::numerics {

// Out of line, so the type information of the numerics errors lives in one library.
NumericsError::~NumericsError() = default;

} // namespace MIRAVEL::numerics

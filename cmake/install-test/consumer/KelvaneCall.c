/* Calls Kelvane through its C interface from a C translation unit, so the
 * installed header must be valid C and the function must have C linkage. */
#include <kelvane/KelvaneC.h>

double consumerDeltaE(void)
{
    const double reference[3] = { 50.0, 0.0, 0.0 };
    const double sample[3] = { 53.0, 4.0, 0.0 };
    return KVCalculateDeltaE(reference, sample);
}

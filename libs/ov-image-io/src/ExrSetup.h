#pragma once

namespace ov::detail {

/// Runs the OpenEXR library's static initialisation once per process and
/// sets its global thread count to 0, so that all OpenEXR work runs in the
/// calling thread. Concurrent first calls wait until it is done.
void initialiseOpenEXR();

} // namespace ov::detail

#pragma once

#include <string>
#include <vector>

namespace lumf {

class LumfBaseNode;

/// A one-dimensional float dataset ("half" data widened): false with
/// `values` untouched when it is absent or of another rank; otherwise
/// `values` takes its element count and the read's result is answered (false
/// for an empty dataset).
bool readArrayDataset(
    const LumfBaseNode& node, const std::string& name, std::vector<float>& values);

} // namespace lumf

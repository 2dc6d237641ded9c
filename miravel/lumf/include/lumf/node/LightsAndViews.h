#pragma once

#include <lumf/node/RepresentationNodes.h>

#include <cstdint>

namespace lumf {

/// One row of a representation's light table, values as stored (radians for
/// the angles). Optional columns the table lacks read as 0.
struct LightRecord {
    std::int32_t lampId = 0;
    std::int32_t llsId = 0;
    float rotation = 0.0f;
    float llsAngle = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

/// One row of a representation's view table, values as stored.
struct ViewRecord {
    std::int32_t cameraId = 0;
    float rotation = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

} // namespace lumf

#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

namespace kelvane {

/// The CIE 1997 interim appearance model CIECAM97s (CIE 131) as a step with
/// values J, C, h, under the descriptor's white and `m_yb`, `m_la`, `m_c`,
/// `m_nc`, `m_fll`, `m_f`, `m_emissive` (scaling as for CIECAM02). Departures
/// from the publication: a negative cone response post-adapts to exactly 1,
/// and the inverse post-adaptation gives positive responses only. The
/// inverse is the published approximate one, so a round trip is close but
/// not exact.
/// Thread safety: immutable after construction.
class KELVANE_EXPORT cColorSpaceCIECAM97s final : public cColorSpace {
public:
    explicit cColorSpaceCIECAM97s(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double m_scale;
    double m_cSurround;
    double m_nc;
    double m_fl;
    double m_n;
    double m_nbb; ///< also Ncb
    double m_z;
    double m_d;
    double m_whiteCone[3]; ///< Bradford responses of the white, normalised by Yw
    double m_p; ///< exponent of the blue channel's adaptation
    double m_aw;
};

} // namespace kelvane

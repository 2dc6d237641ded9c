#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// A chromatic-adaptation matrix: row-major 3 x 3, applied to XYZ columns.
struct KELVANE_EXPORT AdaptationMatrix {
    int m_method = 0;
    double m_matrix[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
};

/// The matrix that moves XYZ from `sourceWhite` to `destinationWhite`:
/// method 0 identity, 1 scaling in XYZ, 2 Bradford, 3 Sharp, 4 CMCCAT2000,
/// 5 CAT02 (von Kries scaling in the method's cone space, M^-1 diag M).
/// Another method gives the identity. Fills and answers `record`.
KELVANE_EXPORT AdaptationMatrix& buildAdaptationMatrix(AdaptationMatrix& record, int method,
    const double sourceWhite[3], const double destinationWhite[3]);

} // namespace kelvane

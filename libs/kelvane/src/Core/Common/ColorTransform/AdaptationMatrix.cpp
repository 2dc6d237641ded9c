/*
 * Fills a record with the 3 by 3 matrix that adapts colours from one white to another. Method 1
 * scales the three components directly, methods 2 to 5 scale them in one of four cone spaces, and
 * other methods leave the identity.
 */
#include <kelvane/Core/Common/ColorTransform/AdaptationMatrix.h>

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <algorithm>

namespace kelvane {

namespace {

// One row-by-row matrix for each of the methods 2 to 5, picked by method - 2, so the order of the
// rows matters.
constexpr double coneSpaces[4][9] = {
    { 0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296 },
    { 1.2694, -0.0988, -0.1706, -0.8364, 1.8006, 0.0357, 0.0297, -0.0315, 1.0018 },
    { 0.7982, 0.3389, -0.1371, -0.5918, 1.5512, 0.0406, 0.0008, 0.0239, 0.9753 },
    { 0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.0030, 0.0136, 0.9834 },
};

constexpr double identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };

} // namespace

AdaptationMatrix& buildAdaptationMatrix(AdaptationMatrix& record, int method,
    const double sourceWhite[3], const double destinationWhite[3])
{
    record.m_method = method;
    std::copy(std::begin(identity), std::end(identity), record.m_matrix);
    if (method == 1) {
        // Index 4 * i walks the diagonal: 0, 4 and 8. Each source component must be non-zero.
        for (int i = 0; i < 3; ++i)
            record.m_matrix[4 * i] = destinationWhite[i] / sourceWhite[i];
    } else if (method >= 2 && method <= 5) {
        cMatrixDC cone;
        cone.resizeAndCopy(3, 3, coneSpaces[method - 2]);
        cMatrixDC source;
        source.resizeAndCopy(3, 1, sourceWhite);
        cMatrixDC destination;
        destination.resizeAndCopy(3, 1, destinationWhite);
        const cMatrixDC rhoSource = cone * source;
        const cMatrixDC rhoDestination = cone * destination;
        cMatrixDC scaling;
        scaling.resizeAndCopy(3, 3, identity);
        for (int i = 0; i < 3; ++i)
            scaling.setElement(i, i, rhoDestination.valueAt(i) / rhoSource.valueAt(i));
        // Applied from right to left: into cone space, scale, and back. The source white therefore
        // lands on the destination white, up to rounding.
        const cMatrixDC result = cone.pseudoInverse() * scaling * cone;
        std::copy_n(result.data(), 9, record.m_matrix);
    }
    return record;
}

} // namespace kelvane

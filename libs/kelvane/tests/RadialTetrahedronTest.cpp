#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/ComputationalGeometry/RadialTetrahedron.h>

#include "CheckCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kelvane {
namespace {

const double originPoint[3] = { 0, 0, 0 };
const double unitX[3] = { 1, 0, 0 };
const double unitY[3] = { 0, 1, 0 };
const double unitZ[3] = { 0, 0, 1 };

TEST(RadialTetrahedron, UnitCornerGivesBarycentricWeights)
{
    const cRadialTetrahedron t(originPoint, unitX, unitY, unitZ, 10, 11, 12, 13);
    ASSERT_TRUE(t.isUsable());
    const RadialPoint centroid { 0.25, 0.25, 0.25 };
    EXPECT_DOUBLE_EQ(cRadialTetrahedron::volume(centroid, t.m_face0), 0.25);
    EXPECT_DOUBLE_EQ(cRadialTetrahedron::volume(centroid, t.m_face3), 0.25);
    double w[4];
    ASSERT_TRUE(t.weights({ 1, 0, 0 }, w));
    EXPECT_NEAR(w[0], 0.0, 1e-15);
    EXPECT_NEAR(w[1], 1.0, 1e-15);
    EXPECT_NEAR(w[2], 0.0, 1e-15);
    EXPECT_NEAR(w[3], 0.0, 1e-15);
    ASSERT_TRUE(t.weights(centroid, w));
    for (double weight : w)
        EXPECT_NEAR(weight, 0.25, 1e-15);
    EXPECT_EQ(t.minFaceVolume({ 0, 0, 1 }), 0.0);
    EXPECT_TRUE(t.contains(centroid));
    EXPECT_TRUE(t.contains({ 0.5, 0.5, 0.0 }));
    EXPECT_FALSE(t.contains({ 0.6, 0.6, 0.1 }));
    EXPECT_EQ(t.itemIndex(2), 12);
}

TEST(RadialTetrahedron, WrongOrientationThrows)
{
    const std::string volumeCondition
        = "(volume(avg,mFace0) >=0) && (volume(avg,mFace1) >=0) && (volume(avg,mFace2) >=0) && "
          "(volume(avg,mFace3) >=0)";
    // (P0, P2, P1, P3) of the unit corner, and one point pushed through a face.
    const double through[3] = { 1, 1, 1 };
    const double* const orders[][4]
        = { { originPoint, unitY, unitX, unitZ }, { through, unitX, unitY, unitZ } };
    for (const auto& p : orders)
        EXPECT_EQ(
            test::failedCheckOf([&] { cRadialTetrahedron(p[0], p[1], p[2], p[3], 0, 1, 2, 3); }),
            volumeCondition);
}

TEST(RadialTetrahedron, FlatTetrahedronContainsNothing)
{
    const double a[3] = { 0, 0, 0 };
    const double b[3] = { 1, 0, 0 };
    const double c[3] = { 0, 1, 0 };
    const double d[3] = { 1, 1, 0 };
    const cRadialTetrahedron flat(a, b, c, d, 0, 1, 2, 3);
    EXPECT_FALSE(flat.isUsable());
    EXPECT_FALSE(flat.contains({ 0.5, 0.5, 0.0 }));
    double w[4] = { 9, 9, 9, 9 };
    EXPECT_FALSE(flat.weights({ 0.5, 0.5, 0.0 }, w));
    EXPECT_EQ(w[0], 9.0);
}

/// A cylindrical cell as the hue-linear model lays it out: levels L, chroma
/// rings and two neighbouring hue pages.
std::array<RadialPoint, 8> hexCorners()
{
    auto node = [](double l, double c, double hDeg) {
        const double h = hDeg * M_PI / 180.0;
        return RadialPoint { l, c * std::cos(h), c * std::sin(h) };
    };
    // Q1..Q8: (level, ring, page) = (0,0,0) (0,0,1) (0,1,0) (0,1,1) (1,0,0) (1,0,1) (1,1,0) (1,1,1)
    return { node(10, 20, 0), node(10, 20, 30), node(10, 40, 0), node(10, 40, 30), node(20, 20, 0),
        node(20, 20, 30), node(20, 40, 0), node(20, 40, 30) };
}

TEST(RadialTetrahedron, CellsCutIntoTetrahedraWithBoundingBoxes)
{
    cRadialCell wedge;
    // Axis (lower, upper), then the ring: page p + 1 and page p at the lower
    // level, the same at the upper level. The three tetrahedra then fill the
    // wedge: none is flat, and their volumes add up to the wedge's.
    const std::array<RadialPoint, 6> wedgeCorners { RadialPoint { 10, 0, 0 },
        RadialPoint { 20, 0, 0 }, RadialPoint { 10, 0, 10 }, RadialPoint { 10, 10, 0 },
        RadialPoint { 20, 0, 10 }, RadialPoint { 20, 10, 0 } };
    makeWedgeCell(wedge, wedgeCorners, { 0, 1, 2, 3, 4, 5 });
    EXPECT_EQ(wedge.m_count, 3);
    EXPECT_EQ(wedge.m_tetrahedra[3], nullptr);
    EXPECT_EQ(wedge.m_tetrahedra[5], nullptr);
    EXPECT_EQ(wedge.m_min[0], 10.0);
    EXPECT_EQ(wedge.m_max[0], 20.0);
    EXPECT_EQ(wedge.m_max[1], 10.0);
    EXPECT_EQ(wedge.m_max[2], 10.0);
    double total = 0.0;
    for (int k = 0; k < 3; ++k) {
        const cRadialTetrahedron& t = *wedge.m_tetrahedra[static_cast<size_t>(k)];
        ASSERT_TRUE(t.isUsable()) << k;
        const RadialPoint& a = t.vertex(0);
        const RadialFace opposite { t.vertex(1), t.vertex(2), t.vertex(3) };
        total += std::fabs(cRadialTetrahedron::volume(a, opposite)) / 6.0;
    }
    EXPECT_NEAR(total, 10.0 * 0.5 * 10.0 * 10.0, 1e-9);
    EXPECT_TRUE(wedge.boxContains({ 15, 5, 5 }));
    EXPECT_FALSE(wedge.boxContains({ 15, 11, 5 }));

    cRadialCell hex;
    makeHexahedronCell(hex, hexCorners(), { 0, 1, 2, 3, 4, 5, 6, 7 });
    EXPECT_EQ(hex.m_count, 6);
    // A point inside the cell lies in one of its tetrahedra, whose weights
    // reproduce it from the corners.
    const std::array<RadialPoint, 8> q = hexCorners();
    const RadialPoint inside { 14.0, 29.0, 6.0 };
    int found = 0;
    for (const auto& t : hex.m_tetrahedra) {
        double w[4];
        if (!t->contains(inside) || !t->weights(inside, w))
            continue;
        ++found;
        for (size_t axis = 0; axis < 3; ++axis) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += w[k] * q[static_cast<size_t>(t->itemIndex(k))][axis];
            EXPECT_NEAR(sum, inside[axis], 1e-9);
        }
    }
    EXPECT_GE(found, 1);
    EXPECT_GT(minVolumeInCell(hex, inside), 0.0);
    EXPECT_EQ(minVolumeInCell(hex, q[0]), 0.0);
    cRadialCell empty;
    EXPECT_EQ(minVolumeInCell(empty, inside), 0.0);
}

} // namespace
} // namespace kelvane

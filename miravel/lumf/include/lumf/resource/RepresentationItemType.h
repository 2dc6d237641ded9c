#pragma once

namespace lumf::resource {

/// The item type that representation nodes report (their feature code) and
/// representation items store. It tells node classes apart; the
/// representation class ("SVBRDF", "CarPaint2", ...) is a separate notion.
/// The numbers are stored in item trees and compared as ints: never renumber.
struct RepresentationItemType {
    enum Value : int {
        CarPaint = 0,
        Svbrdf = 1,
        Layered = 2,
        LambertDiffuseModel = 3,
        /// Gaussian, Phong, BlinnPhong, Ward, CookTorrance and GGX models.
        SpecularModel = 4,
        /// Refractive and non-refractive Dirac and GGX transmission models.
        TransmissionModel = 5,
        TabulatedBrdf = 6,
        FlakesBtf = 7,
        ClearCoatFilter = 8,
        TransparencyFilter = 9,
        DisplacementFilter = 10,
        SummationOperator = 11,
        MultiplicationOperator = 12,
        SubtractionOperator = 13,
        DivisionOperator = 14,
        LayeringOperator = 15,
        Volumetric = 16,
        Dfmf = 17,
        Dpvf = 18,
        DiffuseCompensationModel = 19,
        SpecularCompensationModel = 20,
        SheenCompensationModel = 21,
        CharlieSheenModel = 22,
        /// Sparse, car-paint flakes, chunked and BDI nodes, and items that
        /// no reader accepted.
        None = 23,
    };
};

} // namespace lumf::resource

#pragma once

#include <miravel/utils/ColorMetaData.h>

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <boost/shared_ptr.hpp>

namespace lumf::resource {
class ColorSpec;
}

namespace MIRAVEL::mview {

/// The colour data of a kind of scene light (the environment, the point
/// lights) at the scene's wavelengths, derived from its colour metadata.
struct SceneColorData {
    using MatrixXdR = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    /// Copies the metadata, makes its colour specification (named
    /// "custom") and resamples its spectra to `wavelengths`; then throws
    /// ov::ErrorOf<std::runtime_error> `invalidText` when the specification
    /// is missing or not valid, leaving the matrices as they were; else
    /// derives the camera-to-XYZ matrix, the spectral transform and the
    /// system response at `wavelengths`.
    void set(const utils::ColorMetaData& metaData, const ov::VectorXf& wavelengths,
        const char* invalidText);

    utils::ColorMetaData metaData;
    boost::shared_ptr<const lumf::resource::ColorSpec> colorSpec;
    Eigen::MatrixXd resampledSpectra;
    ov::ColorMatrix toXYZ;
    MatrixXdR spectralTransform;
    MatrixXdR systemResponse;
};

} // namespace MIRAVEL::mview

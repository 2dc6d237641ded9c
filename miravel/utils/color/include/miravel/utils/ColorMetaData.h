#pragma once

#include <miravel/utils/ImageHeader.h>

#include <lumf/resource/SpectralSolver.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/Colorimetry.h>
#include <ov/color/SpectrumArray.h>

#include <boost/shared_ptr.hpp>

#include <string>

namespace lumf::resource {
class ColorSpec;
}

namespace MIRAVEL::utils {

/// How the values of a picture relate to colour: an RGB space (or an
/// explicit camera-to-XYZ matrix), or a camera's spectral channel responses
/// with sample spectra of the light (`spectra`) and of materials
/// (`materialSpectra`). Data types of the getters: 0 reflectance data
/// (materials), 1 illumination data. A plain value type; one thread at a
/// time. Texts of its exceptions (std::runtime_error): "Meta data
/// interpretation error: can't read floats", "Meta data interpretation
/// error: wavelengths and spectral entries do not match in size", "Meta
/// data interpretation error: wavelengths do not strictly ascend", "Wrong
/// color matrix size", "Unsupported data type in getMatrixCameraToXYZ",
/// "Unsupported data type in getSystemResponse", "Unsupported data type in
/// getColorSpace".
class ColorMetaData {
public:
    ColorMetaData();
    virtual ~ColorMetaData() = default;
    ColorMetaData(const ColorMetaData&) = default;
    ColorMetaData& operator=(const ColorMetaData&) = default;

    /// Back to sRGB with equal-energy white and no spectra; keeps `name` and
    /// the stored camera matrix values.
    virtual void reset();

    /// Fills the description from an OpenEXR header (chromaticities and the
    /// spectral attributes "R_eff", "Spectra", "MatSpectra"). True when it
    /// describes a colour space or camera responses. After an exception the
    /// object holds what was read before the failing attribute.
    bool readFromHeader(const ImageHeader& header);

    /// The camera-to-XYZ matrix for the data type.
    ov::ColorMatrix getMatrixCameraToXYZ(int dataType) const;
    /// The channels' spectral sensitivities at the wavelengths (3 × n).
    lumf::resource::MatrixXdR getSystemResponse(
        const ov::VectorXf& wavelengths, int dataType) const;
    /// The matrix mapping camera values to spectra at the wavelengths.
    lumf::resource::MatrixXdR getSpectralTransform(
        const ov::VectorXf& wavelengths, int dataType) const;

    /// The colour specification of the picture's values, named by `name`'s
    /// part before the first underscore (or `defaultName` when that is
    /// empty). `canonical` derives the reconstruction from the material
    /// (data type 0) or light (1) spectra. With camera responses only data
    /// types 0 and 1 are supported (std::runtime_error otherwise).
    boost::shared_ptr<const lumf::resource::ColorSpec> getColorSpace(
        int dataType, bool canonical, const std::string& defaultName) const;

    /// Its part before the first underscore names the colour space.
    std::string name;
    lumf::resource::TrichromaticSpace colorSpace;
    bool hasColorSpace = true;
    ov::ColorMatrix cameraToXYZ;
    bool hasCameraToXYZ = false;
    ov::SpectrumArray responses;
    ov::SpectrumArray spectra;
    ov::SpectrumArray materialSpectra;
};

/// A fitted 3 × 3 colour matrix as float, scaled so its elements have the
/// mean 0.333333. Throws std::runtime_error "Wrong color matrix size".
ov::ColorMatrix normalizedColorMatrix(const lumf::resource::MatrixXdR& fitted);

/// A spectral attribute's text: the wavelengths on line 1, the values of all
/// spectra one after another on line 2.
ov::SpectrumArray parseSpectralAttribute(const std::string& text);

} // namespace MIRAVEL::utils

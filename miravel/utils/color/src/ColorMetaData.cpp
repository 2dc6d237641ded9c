/*
 * Turns the colour attributes of an image header into spectra and a colour space, and derives
 * matrices and colour specifications from them on request. readFromHeader() resets the object and
 * fills its public fields; the const getters compute their results from those fields at each call,
 * so a changed field takes effect at once. Camera responses come first where they can be used,
 * then an explicit matrix or the RGB space, then an sRGB default chosen by data type. For material
 * data the responses are weighted by the mean light spectrum when light spectra exist, because
 * materials are seen under that light.
 */
#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/UtilsError.h>

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/CIEData.h>
#include <ov/color/MatrixT.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/WavelengthGrid.h>

#include <boost/make_shared.hpp>

#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::utils {

using lumf::resource::MatrixXdR;
using lumf::resource::TrichromaticSpace;

namespace {

// Reads numbers separated by white space until extraction fails. An empty or blank line gives an
// empty list and no error.
std::vector<float> readNumbers(const std::string& line)
{
    std::istringstream in(line);
    // Keeps a global locale with a decimal comma from changing how "0.5" is read.
    in.imbue(std::locale::classic());
    std::vector<float> numbers;
    numbers.reserve(100);
    float value = 0;
    while (in >> value)
        numbers.push_back(value);
    // Running out of text sets eof, while a stop at a foreign character does not: "400 500 x" ends
    // here with an exception instead of two numbers.
    if (!in.eof())
        throw UtilsErrorOf<std::runtime_error>("Meta data interpretation error: can't read floats");
    return numbers;
}

// A missing attribute and one that is not text both give an empty array. Text that cannot be
// interpreted throws from parseSpectralAttribute().
ov::SpectrumArray attributeSpectra(const ImageHeader& header, const char* name)
{
    const auto found = header.attributes.find(name);
    if (found == header.attributes.end())
        return {};
    const auto* text = std::get_if<std::string>(&found->second.value);
    return text ? parseSpectralAttribute(*text) : ov::SpectrumArray {};
}

// Counts spectra, not wavelengths: an attribute with a wavelength line but no values has
// wavelengths and is still empty.
bool isEmpty(const ov::SpectrumArray& array)
{
    return array.values.rows() == 0;
}

/// The array's spectra at the wavelengths, one per row (none for an empty array).
MatrixXdR resampledRows(const ov::SpectrumArray& array, const ov::VectorXf& wavelengths)
{
    // Keeps the column count even without rows, so the result still matches the wavelengths it is
    // used with.
    if (isEmpty(array))
        return MatrixXdR(0, wavelengths.size());
    return ov::resampled(array, wavelengths).values.cast<double>();
}

/// The wavelengths of the array and the mean of its spectra; empty without
/// spectra.
ov::Spectrum meanSpectrum(const ov::SpectrumArray& array)
{
    ov::Spectrum mean;
    if (isEmpty(array))
        return mean;
    mean.wavelengths.assign(
        array.wavelengths.data(), array.wavelengths.data() + array.wavelengths.size());
    // Averages each column, that is each wavelength: the spectra (1, 3) and (3, 5) give (2, 4).
    // Storing the result in a vector provides the contiguous data that the next line copies.
    const ov::VectorXf means = array.values.colwise().mean().transpose();
    mean.values.assign(means.data(), means.data() + means.size());
    return mean;
}

// "cam_a_b" and "cam" both give "cam", since a name without an underscore is taken whole. "_a" has
// an empty prefix and gives the default name.
std::string specNameOf(const std::string& name, const std::string& defaultName)
{
    const std::string prefix = name.substr(0, name.find('_'));
    return prefix.empty() ? defaultName : prefix;
}

} // namespace

ov::SpectrumArray parseSpectralAttribute(const std::string& text)
{
    const std::size_t feed = text.find('\n');
    const std::string first = text.substr(0, feed);
    // Without a line feed there are no values, which later gives an array of zero spectra and not
    // an error.
    const std::string second = feed == std::string::npos ? std::string() : text.substr(feed + 1);
    const std::vector<float> wavelengths = readNumbers(first);
    // Text after the second line is ignored.
    const std::vector<float> values = readNumbers(second.substr(0, second.find('\n')));
    // No wavelengths would make every value count a mismatch (and the count
    // of spectra a division by zero).
    if (wavelengths.empty() || values.size() % wavelengths.size() != 0)
        throw UtilsErrorOf<std::runtime_error>(
            "Meta data interpretation error: wavelengths and spectral entries "
            "do not match in size");
    // The spectra are interpolated between neighbouring wavelengths: a
    // repeated one would turn the colours computed from them into NaN.
    if (!ov::isStrictlyAscending(wavelengths))
        throw UtilsErrorOf<std::runtime_error>(
            "Meta data interpretation error: wavelengths do not strictly ascend");
    const auto n = static_cast<Eigen::Index>(wavelengths.size());
    // Three wavelengths and six values give two rows, the first three values being the first
    // spectrum.
    const auto m = static_cast<Eigen::Index>(values.size() / wavelengths.size());
    ov::SpectrumArray array;
    // The maps only view the local vectors. Assigning them to the array copies the numbers, so the
    // result may outlive this function.
    array.wavelengths = Eigen::Map<const ov::VectorXf>(wavelengths.data(), n);
    array.values = Eigen::Map<const ov::RowMajorMatrixXf>(values.data(), m, n);
    return array;
}

ov::ColorMatrix normalizedColorMatrix(const MatrixXdR& fitted)
{
    if (fitted.rows() != 3 || fitted.cols() != 3)
        throw UtilsErrorOf<std::runtime_error>("Wrong color matrix size");
    // One factor for all elements keeps their ratios. With a sum of 18 the mean is 2 and the
    // factor 0.1666665, so an element of 3 becomes about 0.5.
    const double scale = 0.333333 / (fitted.sum() / 9.0);
    ov::ColorMatrix matrix;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix(i, j) = static_cast<float>(fitted(i, j) * scale);
    return matrix;
}

ColorMetaData::ColorMetaData()
    : colorSpace(TrichromaticSpace::sRGB_EqualEnergy())
{
}

void ColorMetaData::reset()
{
    responses = {};
    spectra = {};
    materialSpectra = {};
    colorSpace = TrichromaticSpace::sRGB_EqualEnergy();
    hasColorSpace = true;
    // Clearing the flag is enough, because the getters look at cameraToXYZ only while it is set.
    hasCameraToXYZ = false;
}

bool ColorMetaData::readFromHeader(const ImageHeader& header)
{
    reset();
    // Replaces the true that reset() has just set: without chromaticities the sRGB space stays in
    // colorSpace but does not count as described by the header.
    hasColorSpace = header.chromaticities.present;
    if (hasColorSpace) {
        const auto& c = header.chromaticities;
        auto xy = [](const ImageHeader::XY& v) { return ov::Chromaticity { v[0], v[1] }; };
        ov::ColorSpace space;
        space.primaries = { xy(c.red), xy(c.green), xy(c.blue) };
        space.whitePoint = xy(c.white);
        colorSpace = TrichromaticSpace::fromColorSpace(space);
    }
    // The three attributes are read in this order, and a bad one throws before the later ones are
    // touched, which therefore stay empty from the reset.
    responses = attributeSpectra(header, "R_eff");
    // An RGB space has three channels, so with any other number of responses it is not used. The
    // function still returns true because of the responses.
    if (!isEmpty(responses) && responses.values.rows() != 3)
        hasColorSpace = false;
    spectra = attributeSpectra(header, "Spectra");
    materialSpectra = attributeSpectra(header, "MatSpectra");
    // Light or material spectra alone describe no colour space and do not make the result true.
    return hasColorSpace || !isEmpty(responses);
}

ov::ColorMatrix ColorMetaData::getMatrixCameraToXYZ(int dataType) const
{
    // Only three responses can give a 3 x 3 matrix. With another count the code goes on to the
    // explicit matrix, the colour space and the defaults.
    if (responses.values.rows() == 3) {
        const ov::VectorXf& wavelengths = responses.wavelengths;
        const MatrixXdR response = responses.values.cast<double>();
        MatrixXdR fitted;
        // Without light spectra the material spectra serve every data type, so an unsupported type
        // throws only when light spectra are present.
        if (isEmpty(spectra))
            fitted = lumf::resource::computeMatrixToXYZ(
                wavelengths, response, resampledRows(materialSpectra, wavelengths), 1);
        else if (dataType == 1)
            fitted = lumf::resource::computeMatrixToXYZ(
                wavelengths, response, resampledRows(spectra, wavelengths), 2);
        else if (dataType == 0)
            fitted = lumf::resource::computeMatrixToXYZ(wavelengths,
                lumf::resource::weightRowsByMeanSpectrum(
                    response, resampledRows(spectra, wavelengths)),
                resampledRows(materialSpectra, wavelengths), 1);
        else
            throw UtilsErrorOf<std::runtime_error>("Unsupported data type in getMatrixCameraToXYZ");
        return normalizedColorMatrix(fitted);
    }
    if (hasCameraToXYZ)
        return cameraToXYZ;
    if (hasColorSpace)
        return colorSpace.rgbToXyz;
    // The defaults differ in white point: equal energy for reflectance data, D65 for illumination
    // data. Other types get a zero matrix instead of an exception.
    if (dataType == 0)
        return TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
    if (dataType == 1)
        return TrichromaticSpace::sRGB_D65().rgbToXyz;
    return ov::ColorMatrix::zero();
}

MatrixXdR ColorMetaData::getSystemResponse(const ov::VectorXf& wavelengths, int dataType) const
{
    if (isEmpty(responses)) {
        // XYZ = M * rgb means rgb = inverse(M) * XYZ. The channel sensitivities are therefore the
        // inverse matrix times the three CIE 1931 observer curves, (3 x 3) * (3 x n).
        const ov::ColorMatrix inverse = ov::inverse(getMatrixCameraToXYZ(dataType));
        MatrixXdR inverseMatrix(3, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inverseMatrix(i, j) = inverse(i, j);
        return inverseMatrix * resampledRows(ov::getCIEXYZ_1931(), wavelengths);
    }
    const MatrixXdR response = resampledRows(responses, wavelengths);
    // Illumination data is the light itself, so the responses are returned unweighted. Reflectance
    // data without light spectra has nothing to be weighted with.
    if (dataType == 1 || (dataType == 0 && isEmpty(spectra)))
        return response;
    if (dataType == 0)
        return lumf::resource::weightRowsByMeanSpectrum(
            response, resampledRows(spectra, wavelengths));
    throw UtilsErrorOf<std::runtime_error>("Unsupported data type in getSystemResponse");
}

MatrixXdR ColorMetaData::getSpectralTransform(const ov::VectorXf& wavelengths, int dataType) const
{
    MatrixXdR system;
    if (isEmpty(responses)) {
        system = getSystemResponse(wavelengths, dataType);
    } else {
        // Repeats the weighting of getSystemResponse() instead of calling it, because that
        // function throws for data types other than 0 and 1, which are served here without
        // weighting.
        system = resampledRows(responses, wavelengths);
        if (dataType == 0 && !isEmpty(spectra))
            system = lumf::resource::weightRowsByMeanSpectrum(
                system, resampledRows(spectra, wavelengths));
    }
    if (dataType == 1)
        return lumf::resource::computeSpectralReconstruction(
            wavelengths, system, resampledRows(spectra, wavelengths), 2);
    if (dataType == 0)
        return lumf::resource::computeSpectralReconstruction(
            wavelengths, system, resampledRows(materialSpectra, wavelengths), 1);
    // Other data types have no matching sample spectra, so the reconstruction gets a matrix with
    // no rows.
    return lumf::resource::computeSpectralReconstruction(
        wavelengths, system, MatrixXdR(0, wavelengths.size()), 0);
}

boost::shared_ptr<const lumf::resource::ColorSpec> ColorMetaData::getColorSpace(
    int dataType, bool canonical, const std::string& defaultName) const
{
    using namespace lumf::resource;
    const std::string specName = specNameOf(name, defaultName);

    if (isEmpty(responses)) {
        ColorSpecPtr spec;
        // An explicit matrix that differs from the colour space takes precedence. When both are
        // equal the colour space is used, which keeps this choice in line with
        // getMatrixCameraToXYZ().
        if (hasColorSpace && (!hasCameraToXYZ || cameraToXYZ == colorSpace.rgbToXyz))
            spec = ColorSpec::fromTrichromaticSpace(colorSpace, true, specName);
        else if (hasCameraToXYZ)
            spec = ColorSpec::fromTrichromaticMatrix(cameraToXYZ, false, specName);
        else if (dataType == 1)
            spec = ColorSpec::fromTrichromaticSpace(
                TrichromaticSpace::sRGB_D65(), false, "sRGB,D65");
        else
            spec = ColorSpec::fromTrichromaticSpace(
                TrichromaticSpace::sRGB_EqualEnergy(), false, "sRGB,E");
        // For other data types `canonical` has no effect and the specification stays as chosen
        // above.
        if (canonical && dataType == 0)
            spec = spec->canonicalize(materialSpectra, 1, false);
        else if (canonical && dataType == 1)
            spec = spec->canonicalize(spectra, 2, false);
        return spec;
    }

    // Reached only with camera responses. Without them the branch above has returned for any data
    // type.
    if (dataType != 0 && dataType != 1)
        throw UtilsErrorOf<std::runtime_error>("Unsupported data type in getColorSpace");
    // Reflectances are seen under the light, so the material projection
    // weights the responses by the mean light spectrum.
    const ov::Spectrum light = dataType == 0 ? meanSpectrum(spectra) : ov::Spectrum {};
    // The projection and the reconstruction share this object, so both rest on the same weighted
    // responses. The light is also empty for data type 0 when there are no light spectra.
    const auto canonicalProjection = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responses, light, ov::VectorXf());
    SpectralReconstructionSpecPtr reconstruction;
    if (canonical)
        reconstruction = dataType == 1
            ? SpectralReconstructionSpec::derive(canonicalProjection, spectra, 2)
            : SpectralReconstructionSpec::derive(canonicalProjection, materialSpectra, 1);
    // Covers a call without `canonical` as well as a null result of derive(), so the specification
    // below always gets a reconstruction object from one of the two sources.
    if (!reconstruction)
        reconstruction = SpectralReconstructionSpec::getEmpty();
    return boost::make_shared<const NonSpectralColorSpec>(
        specName, SpectralProjectionSpec::create(canonicalProjection, nullptr), reconstruction);
}

} // namespace MIRAVEL::utils

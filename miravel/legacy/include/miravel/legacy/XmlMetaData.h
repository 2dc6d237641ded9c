#pragma once

#include <miravel/legacy/CameraCalibration.h>
#include <miravel/utils/FactorizedBRDFSampler.h>
#include <miravel/utils/Texture.h>
#include <miravel/utils/Xml.h>

#include <ov/base/MatrixT.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::legacy::common {

/// Orders narrow texts by their upper-cased characters (classic locale).
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using Vec2 = ov::MatrixT<float, 2, 1>;
using Vec3 = ov::MatrixT<float, 3, 1>;
using Vec4 = ov::MatrixT<float, 4, 1>;
using Matrix3 = ov::MatrixT<float, 3, 3>;
using ColorMatrixMap = std::map<std::string, Matrix3, CaseInsensitiveLess>;

struct CameraInfo {
    int id = 0;
    CameraCalibration calibration;
    float viewAngles[2] = { 0.0f, 0.0f }; ///< theta, phi
    int sensorWidth = 0;
    int sensorHeight = 0;
    bool hasPhysical = false;
    int roiLeft = 0;
    int roiTop = 0;
    int roiWidth = 0;
    int roiHeight = 0;
    bool hasRoi = false;
    ov::SpectrumArray spectralResponse;
    ColorMatrixMap colorMatrices;
};

struct LightInfo {
    Vec3 position;
    ov::Spectrum spectrum;
};

struct LinearLightInfo {
    Vec3 rotAxis;
    Vec3 rotCenter;
    Vec3 slitLeftTop;
    Vec3 slitX;
    Vec3 slitY;
    float angleOffset = 0.0f;
    ov::Spectrum spectrum;
};

/// What a file reader passes with the XML text.
struct XmlMetaDataDefaults {
    float pixelSizeMM[2] = { 0.05615234375f, 0.05615234375f };
    float phongExponent = 0.0f;
    int renderQuality = 0;
};

/// The XML metadata record every legacy decoder owns: capture geometry,
/// cameras, lights, spectra, colour matrices, the tile synthesis map and the
/// importance sampler. A value: it owns everything but the sampler, which it
/// shares with whoever asked the decoder for it. One thread at a time; never
/// touches the process's locale.
struct XmlMetaData {
    XmlMetaData();

    float unitScale = 10.0f;
    bool rightHanded = false;
    float pixelSizeMM[2] = { 0.0f, 0.0f };
    XmlKeyValueMap entries;
    bool hasTarget = false;
    bool targetRightHanded = false;
    std::array<Vec3, 4> targetPoints {};
    std::string name;
    std::string owner;
    Vec3 turntableAxis { 0.0f, 0.0f, -1.0f };
    Vec3 turntableCenter;
    utils::Texture<unsigned char> synthMap;
    int tileWidth = 0;
    int tileHeight = 0;
    std::uint32_t numTilesX = 0;
    std::uint32_t numTilesY = 0;
    float phongExponent = 0.0f;
    int renderQuality = 0;
    std::string copyright;
    std::uint32_t perturbationSize = 0;
    float perturbationPersistence = 0.5f;
    std::uint32_t perturbationOctaves = 4;
    float perturbationWeight = 0.1f;
    float perturbationScale = 0.1f;
    std::string baseDir;
    std::map<int, CameraInfo> cameras;
    std::map<int, LightInfo> lights;
    std::map<int, LinearLightInfo> linearLights;
    ov::SpectrumArray spectralResponse;
    ColorMatrixMap colorMatrices;
    ov::Spectrum lightSpectrum;
    ov::SpectrumArray spectra;
    std::map<std::pair<int, float>, std::array<Vec2, 4>> wbCorners;
    bool wbUndistorted = true;
    std::shared_ptr<utils::FactorizedBRDFSampler> brdfSampler;
    bool hasRect = false;
    int rectLeft = 0;
    int rectTop = 0;
    int rectWidth = 0;
    int rectHeight = 0;
    int blendArea = 0;
    std::uint32_t totalHor = 0;
    std::uint32_t totalVer = 0;
    float down = 0.0f;
    std::string xmlText;

    /// Resets the record (keeping target points, rectangle, tile sizes,
    /// copyright, perturbation, base folder and linear lights) and reads the
    /// text; an empty text prints "Xml not found!" and reads nothing. Numbers
    /// are read in the classic notation whatever the locale. Throws
    /// std::runtime_error with the fixed messages of the metadata format and
    /// passes on the XML parser's errors; the record then keeps what was read.
    void parse(const std::string& xml, const XmlMetaDataDefaults& defaults);

    /// The entry's value (name compared ignoring case) as Latin-1, or empty.
    std::string entryText(const std::wstring& name) const;
};

/// Element readers of the metadata.
std::vector<float> readFloats(const std::wstring& text);
std::vector<float> readFloatVector(const xercesc::DOMElement* element);
Vec3 readVec3(const xercesc::DOMElement* element);
Vec4 readVec4(const xercesc::DOMElement* element);
Matrix3 readMatrix3(const xercesc::DOMElement* element);
/// Row-major rows x columns from the attributes "M" and "N".
std::vector<float> readMatrix(
    const xercesc::DOMElement* element, std::uint64_t& rows, std::uint64_t& columns);
ColorMatrixMap readColorMatrices(const xercesc::DOMElement* element);
ov::SpectrumArray readSpectralResponse(const xercesc::DOMElement* element);
ov::SpectrumArray readSpectra(const xercesc::DOMElement* element, const std::wstring& childName);

} // namespace MIRAVEL::legacy::common

#pragma once

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintColorTable.h>
#include <miravel/carpaint/FlakeBtf.h>

#include <boost/shared_ptr.hpp>
#include <boost/variant/variant.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfRepresentationNode;
namespace resource {
class ColorSpec;
}
} // namespace lumf

namespace MIRAVEL::carpaint {

/// A preset property: int, float, list of ints or list of floats.
using PresetValue = boost::variant<int, float, std::vector<int>, std::vector<float>>;

/// What the first car-paint generation's decoders evaluate and pack.
struct CarPaintData {
    std::string m_name;
    CarPaintBrdf m_brdf;
    CarPaintColorTable m_colorTable;
    FlakeBtf m_flakes;
    /// By preset property name; a load adds and overwrites, never clears.
    std::map<std::string, PresetValue> m_presets;
};

/// The settings every first-generation car-paint decoder carries, and the
/// loading of a car-paint representation of a material file into them and
/// a `CarPaintData`.
class CarPaintBase {
public:
    virtual ~CarPaintBase();

    /// Mean angular spacing (radians) of the flake lights around the centre
    /// of the light interpolation; 0 without flakes.
    float m_lightSigma = 1.0f;
    float m_brdfScale = 1.0f;
    float m_flakeScale = 1.0f;
    float m_clearCoatScale = 1.0f;
    bool m_flakeBoost = false;
    /// Degrees.
    float m_hueRotation = 0.0f;
    std::int32_t m_reserved = 0;
    /// From the diffuse colour's space into the target: a three-channel
    /// result c maps to out_i = sum_j c_j m_colorMatrix[j][i].
    float m_colorMatrix[3][3] {};

    /// True exactly for a car-paint representation node.
    static bool canLoad(const lumf::LumfRepresentationNode* node);

    /// Reads the flakes, the clear coat's binder index and compression, the
    /// tabulated colour table, the diffuse value, the Cook-Torrance lobes and
    /// the default preset, then prepares the data (`applyPresets`). The
    /// flakes' light interpolation is read from the material's
    /// "FlakesLightInterp" table, or built and written there when the
    /// material has a hemisphere table collection and the file is writable.
    /// `precompute` non-zero builds the flake mip levels. Throws
    /// CarPaintErrorOf<std::runtime_error> "Incompatible TabulatedBrdf Node",
    /// "Corrupt TabulatedBrdf Node" (not four non-zero extents, or a read
    /// failure), "Diffuse color could not be read.", "Corrupt SVBRDF Node"
    /// (more than 5 lobes, a lobe that cannot be read), the errors of the
    /// flake reader and of `readPresetProperty`, and
    /// CarPaintErrorOf<std::invalid_argument> "Not a car-paint
    /// representation" for another node.
    void loadRepresentation(lumf::LumfRepresentationNode* node, int precompute, CarPaintData& data,
        const boost::shared_ptr<const lumf::resource::ColorSpec>& target);

    /// Prepares the colour table and the flakes, applies the presets
    /// "Rough_Scale", "Spatial_Scale", "Hue_Rot", "BRDF_Scale" and
    /// "Flake_Scale" (letter case ignored; a value other than a float throws
    /// boost::bad_get) and computes the light spacing. `progress` may be null.
    void applyPresets(int precompute, CarPaintData& data, utils::ProgressListener* progress);

    /// One dataset of a preset node as an int or float (a scalar or a single
    /// value) or a list of them. Throws CarPaintErrorOf<std::runtime_error>
    /// "CarpaintBase: property not supported yet" for two or more dimensions
    /// and "CarpaintBase: scalar type not supported yet" for other kinds.
    /// False, with `value` unspecified, when the values cannot be read.
    static bool readPresetProperty(
        const lumf::LumfBaseNode& preset, const std::string& name, PresetValue& value);
};

} // namespace MIRAVEL::carpaint

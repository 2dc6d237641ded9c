#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>
#include <lumf/resource/ResourceSummary.h>
#include <ov/base/LocalizableString.h>

#include <map>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfMaterialNode;
class LumfRepresentationNode;
class LumfResourceOperatorNode;
} // namespace lumf

namespace lumf::resource {

/// A summary of one representation read straight from the file, without
/// building its items or decoding it: class, format version, display text,
/// the flags spatially varying / spectral / layered and, in detailed mode
/// (summary 0), the resource operators grouped by the item type that owns
/// their semantic (`RepresentationItemType` values as keys).
///
/// A plain value: copies are deep, a move leaves the source with an empty
/// text and no resources, nothing points into the file. Built by one thread,
/// never changed afterwards, so copies may be handed to other threads.
/// Missing nodes, groups or datasets give an unset class, version
/// -1.-1.-1, empty texts and false flags, never an error; only the file
/// layer's own failures propagate out of the constructors.
class RepresentationDescription {
public:
    using ResourceMap = std::map<int, std::vector<ResourceSummary>>;

    /// A representation node; `summary` 1 computes the flags, 0 groups the
    /// resources.
    RepresentationDescription(const LumfRepresentationNode& node, int summary);
    /// A node that stands where a representation is expected but is none: its
    /// own "Version", "RepresentationClass" and "RepresentationDescription"
    /// datasets (parents are not asked), flags from the lookup operators
    /// below it in summary mode.
    RepresentationDescription(const LumfBaseNode& plainNode, int summary);

    RepresentationDescription(const RepresentationDescription& other) = default;
    RepresentationDescription(RepresentationDescription&& other) noexcept;
    RepresentationDescription& operator=(const RepresentationDescription& other) = default;
    RepresentationDescription& operator=(RepresentationDescription&& other) noexcept;
    virtual ~RepresentationDescription() = default;

    /// The process-wide description of a missing layer: summary mode, unset
    /// class, version -1.-1.-1, empty text, false flags, no resources.
    static const RepresentationDescription& empty();

    virtual bool isDetailed() const;
    int getSummaryMode() const { return m_summary; }
    const RepresentationClass& getRepresentationClass() const { return m_representationClass; }
    const LumfVersion& getVersion() const { return m_version; }
    const std::wstring& getDescription() const { return m_description; }
    bool isSpatiallyVarying() const { return m_spatiallyVarying; }
    bool isSpectral() const { return m_spectral; }
    bool isLayered() const { return m_layered; }
    const ResourceMap& getResources() const { return m_resources; }

    /// "%1% (Version %2%)" in context "lumf::resource::RepresentationDescription",
    /// with the description and the short version ("1.5").
    ov::LocalizableString getDisplayText() const;

protected:
    RepresentationDescription();
    /// Replaces the resources by those of `operators`, grouped by item type.
    void setResources(const std::vector<LumfResourceOperatorNode*>& operators);

private:
    int m_summary = 1;
    RepresentationClass m_representationClass;
    LumfVersion m_version { -1, -1, -1 };
    std::wstring m_description;
    bool m_spatiallyVarying = false;
    bool m_spectral = false;
    bool m_layered = false;
    ResourceMap m_resources;
};

/// The description of a material's top-level representation together with
/// its layers: for TransmissiveLayered the operands of its layering operator
/// (bottom first), for any other class the one main layer found below its
/// transparency and displacement filters. Its own part is always built in
/// summary mode; the layers, and in detailed mode its own resources (those
/// of the wrappers enclosing the layers), follow the mode asked for. Same
/// value semantics and errors as the base.
class RootRepresentationDescription final : public RepresentationDescription {
public:
    RootRepresentationDescription(const LumfRepresentationNode& node, int summary);
    RootRepresentationDescription(const LumfBaseNode& plainNode, int summary);

    bool isDetailed() const override;
    int getRootSummaryMode() const { return m_rootSummary; }
    const std::vector<RepresentationDescription>& getLayers() const { return m_layers; }

    /// True when the root or any layer varies over the surface.
    bool anySpatiallyVarying() const;
    /// 2: the root itself; 0: the top layer; 1: the layer below the top; any
    /// other selector, or a layer that is not there: `empty()`.
    const RepresentationDescription& getLayer(int selector) const;
    const RepresentationDescription& getTopLayer() const { return getLayer(0); }

private:
    void addLayers(const LumfBaseNode& node, bool isRepresentation);

    int m_rootSummary = 1;
    std::vector<RepresentationDescription> m_layers;
};

/// One root description per representation of `material`, in the order of
/// its preferred representations; an index with a node that is no
/// representation is described as a plain node, one without a node skipped.
std::vector<RootRepresentationDescription> describeRepresentations(
    const LumfMaterialNode& material, int summary);

/// A material's name and the descriptions of its representations.
struct MaterialDescription {
    MaterialDescription(const LumfMaterialNode& material, int summary);

    std::string name;
    std::vector<RootRepresentationDescription> representations;
};

/// The layered rule: never for Volumetric; true for a layering operator
/// (the node or its only one below it) with more than one operand, or for a
/// clear coat (the node or its only one below it) whose "IOR" resource has
/// a value other than 1.0.
bool isLayeredRepresentation(
    const LumfBaseNode& node, const RepresentationClass& representationClass);

} // namespace lumf::resource

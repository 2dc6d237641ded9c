#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/ResourceOperatorType.h>
#include <lumf/resource/LumfItem.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/ResourceCache.h>
#include <lumf/resource/WrittenResourceMap.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfRepresentationNode;
class LumfResourceOperatorNode;
class LumfResourceLookupOperatorNode;
} // namespace lumf

namespace lumf::resource {

/// One node of a resource tree of a representation item: a lookup leaf that
/// holds one decoded resource, or an arithmetic item ("mul", "add", "div",
/// "sub") that combines its operands element by element.
///
/// Ownership: owns its operands; the resource is shared (its identity is
/// meaningful: hashes and equality compare it). Thread safety: none.
/// Exceptions: building from a lookup node passes on the std::runtime_error
/// of the resource's node constructor; everything else reports failure
/// through its result.
class LumfResourceItem final : public LumfItem {
public:
    /// An empty item (no parent), then `assign(other, deep)`.
    LumfResourceItem(const LumfResourceItem& other, bool deep);
    /// A lookup leaf around `resource` (a deep copy of it with `deep`).
    LumfResourceItem(const ResourcePtr& resource, bool deep);
    /// A lookup leaf holding `values` as a uniform resource of `type`.
    LumfResourceItem(const std::vector<float>& values, const RepresentationParameterType& type);
    /// Read from a resource operator node through `cache`; what the read
    /// could not take stays empty.
    LumfResourceItem(const LumfBaseNode* node, ResourceCache& cache);
    /// An enabled item of `kind` and nothing else, for builders that append
    /// operands afterwards.
    explicit LumfResourceItem(const ResourceOperatorType& kind);
    ~LumfResourceItem() override;

    /// A new leaf item sharing `resource`, owned by the caller.
    static std::unique_ptr<LumfResourceItem> create(const ResourcePtr& resource);

    /// @name Item tree
    /// @{
    void setWidthMM(double widthMM) override;
    void setHeightMM(double heightMM) override;
    PixelExtent getMaxSizePixels() const override;
    SizeMM getMaxSizeMM() const override;
    SizeMM getMinSizeMM() const override;
    std::size_t getNumChildren() const override { return operands.size(); }
    LumfItem* getChild(std::size_t index) const override;
    void collectResourceLocations(std::set<std::string>& locations) const override;
    void assign(const LumfResourceItem& other, bool deep);
    std::unique_ptr<LumfResourceItem> clone(bool deep) const;
    /// Appends `item` as the last operand; null for a null item.
    LumfResourceItem* addChild(std::unique_ptr<LumfResourceItem> item);
    /// @}

    /// @name Data
    /// @{
    void setResource(const ResourcePtr& resource, bool deep);
    ResourcePtr getResource() const { return resource; }
    const ResourceOperatorType& getKind() const { return kind; }
    void setKind(const ResourceOperatorType& operatorKind) { kind = operatorKind; }
    bool getEnabledFlag() const { return enabled; }
    void setEnabled(bool enable) { enabled = enable; }
    const std::vector<std::string>& getResourceLocations() const { return resourceLocations; }
    void setResourceLocations(std::vector<std::string> locations)
    {
        resourceLocations = std::move(locations);
    }
    void clearResourceLocations() { resourceLocations.clear(); }
    /// @}

    /// @name Tree predicates
    /// @{
    bool isLeaf() const;
    bool isLookupLeaf() const;
    /// "mul", "add", "div" or "sub".
    bool isArithmetic() const;
    bool isEnabled() const;
    bool hasEnabledResource() const;
    bool hasResource() const;
    bool isSpectral() const;
    bool isCanonical(bool ignore) const;
    bool isTexture() const;
    /// True when the tree varies over the surface: more than one texel and
    /// a physical size on both axes.
    bool isSpatiallyVarying() const;
    /// @}

    /// @name Operands
    /// @{
    std::vector<LumfResourceItem*> getOperands(bool onlyEnabled) const;
    LumfResourceItem* getFirstOperand(bool onlyEnabled) const;
    std::size_t countOperands(bool onlyEnabled) const;
    /// @}

    /// The tree evaluated into one resource; null when there is nothing
    /// enabled to evaluate or the arithmetic refuses a combination. Shared
    /// resources are never modified: a result that is combined or asked for
    /// with `copy` is a deep copy, reported through `copied`.
    ResourcePtr computeResource(bool copy = false, bool* copied = nullptr) const;
    std::size_t computeHash(bool onlyEnabled) const;
    bool isEquivalent(const LumfResourceItem* other, bool onlyEnabled) const;
    LumfVersion getRequiredVersion() const;
    /// The semantic (0 to 36) under which the enclosing representation item
    /// holds this tree; 37 when none does.
    int getParameterKey() const;
    RepresentationParameterType getParameterType() const;

    /// @name Building from nodes
    /// @{
    LumfResourceItem* addOperandFromNode(const LumfBaseNode* node, ResourceCache& cache);
    bool initFromOperatorNode(const LumfBaseNode* node, ResourceCache& cache);
    bool initFromArithmeticOperatorNode(const LumfBaseNode* node, ResourceCache& cache);
    bool initFromLookupOperatorNode(const LumfBaseNode* node, ResourceCache& cache);
    /// @}

    /// Writes the tree under `semanticKey` into the resources of
    /// `representationNode`.
    bool writeToFile(LumfRepresentationNode* representationNode, int semanticKey, bool onlyEnabled,
        int writeMode, const std::shared_ptr<WrittenResourceMap>& written, bool updateVersion);

private:
    /// Writes this item into `node` (null: nothing to write into), replacing
    /// a node of the wrong class; operands go into its "Operands".
    bool writeToOperatorNode(LumfResourceOperatorNode* node, bool onlyEnabled, int writeMode,
        WrittenResourceMap& written);
    /// Makes the locations of a lookup leaf usable under `writeMode` and
    /// tells whether the data must be written.
    void assignResourceLocations(
        int semanticKey, int writeMode, LumfBaseNode* scope, bool& mustWriteData);
    /// Points `node` at data written for the lookup operators `writtenNodes`
    /// instead of writing it again.
    bool linkToWrittenResource(LumfResourceLookupOperatorNode* node,
        std::vector<LumfResourceLookupOperatorNode*>& writtenNodes, bool allowOtherMaterials);

    LumfResourceItem();

    ResourceOperatorType kind;
    bool enabled = true;
    std::vector<std::unique_ptr<LumfResourceItem>> operands;
    ResourcePtr resource;
    std::vector<std::string> resourceLocations;
};

/// Whether two trees have the same shape, kinds and enabled leaves, and
/// their leaves share the same `Resource` objects.
bool isSameResourceTree(const LumfResourceItem* a, const LumfResourceItem* b);

/// True when the item belongs to a layer above the bottom one of an
/// enclosing layered representation, where semantics take their in-layer
/// defaults.
bool isResourceReferencedByLayer(const LumfResourceItem& item);

} // namespace lumf::resource

#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/LumfItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemFactory.h>
#include <lumf/resource/ResourceCache.h>
#include <lumf/resource/WrittenResourceMap.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfClearCoatFilterNode;
class LumfCompensationModelNode;
class LumfDiffuseModelNode;
class LumfFlakesBtfNode;
class LumfLayeredNode;
class LumfMaterialNode;
class LumfRepresentationFilterNode;
class LumfRepresentationNode;
class LumfRepresentationOperatorNode;
class LumfResourceOperatorNode;
class LumfSheenCompensationModelNode;
class LumfSheenModelNode;
class LumfSpecularModelNode;
class LumfTabulatedBrdfNode;
class LumfTransmissionModelNode;
class LumfVolumetricRepresentationNode;
} // namespace lumf

namespace lumf::resource {

class FresnelProductCache;

/// The in-memory form of one representation node and every representation
/// node nested in it (a specular model inside an SVBRDF, the layers under a
/// layering operator, the input of a filter): item type, version, class,
/// named parameters, resource trees by semantic key and sub-items.
///
/// Ownership: owns its sub-items and resource items; resource data is
/// shared. Thread safety: none; one thread at a time. Exceptions: the typed
/// parameter getters throw boost::bad_get for a parameter that holds another
/// alternative; reading from nodes passes on the file layer's exceptions.
class LumfRepresentationItem : public LumfItem {
public:
    /// The item type that stands for none.
    static constexpr int noItemType = 23;

    LumfRepresentationItem(const LumfRepresentationItem& other, int deep);
    /// Reads the item from `node`, sharing resources through `cache` (one
    /// made for this call when null). A null node gives the initial values.
    LumfRepresentationItem(const LumfRepresentationNode* node, ResourceCache* cache);
    explicit LumfRepresentationItem(
        int itemType = noItemType, const LumfVersion& version = { -1, -1, -1 });
    ~LumfRepresentationItem() override;

    /// @name Item tree
    /// @{
    void setWidthMM(double widthMM) override;
    void setHeightMM(double heightMM) override;
    PixelExtent getMaxSizePixels() const override;
    SizeMM getMaxSizeMM() const override;
    SizeMM getMinSizeMM() const override;
    /// Resource items first (ascending key), then sub-items.
    std::size_t getNumChildren() const override;
    LumfItem* getChild(std::size_t index) const override;
    void collectResourceLocations(std::set<std::string>& locations) const override;
    virtual void assign(const LumfRepresentationItem& other, int deep);
    virtual std::unique_ptr<RepresentationItemFactory> createFactory() const;
    virtual bool isValid() const;
    /// Writes the item as representation `*index` of `materialNode` (a new
    /// one for -1); `*index` becomes the index written, -1 on failure.
    virtual bool writeToFile(LumfMaterialNode* materialNode, int* index, int writeMode,
        bool asEditInput, std::shared_ptr<WrittenResourceMap> written);
    virtual LumfResourceItem* setResourceItem(int key, std::unique_ptr<LumfResourceItem>&& item);
    virtual LumfResourceItem* setResourceData(int key, ResourcePtr data, ResourcePtr factor);
    virtual bool storeParameters(
        LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled);
    virtual std::unique_ptr<LumfRepresentationItem> clone(int deep) const;
    std::unique_ptr<LumfRepresentationItem> cloneUnique(int deep) const { return clone(deep); }
    /// @}

    /// @name Fields
    /// @{
    int getItemType() const { return itemType; }
    void setItemType(int type) { itemType = type; }
    const LumfVersion& getVersion() const { return version; }
    void setVersion(const LumfVersion& itemVersion) { version = itemVersion; }
    /// The own class; with `inherit`, else the nearest representation
    /// ancestor's.
    RepresentationClass getRepresentationClass(bool inherit) const;
    void setRepresentationClass(const RepresentationClass& cls) { representationClass = cls; }
    const std::wstring& getDescription() const { return description; }
    void setDescription(const std::wstring& text) { description = text; }
    int getIndex() const { return index; }
    void setIndex(int representationIndex) { index = representationIndex; }
    /// @}

    /// @name Validity and versions
    /// @{
    bool isValidRepresentation() const;
    /// The largest version the tree needs; raises the stored versions of
    /// this item and its sub-items, never lowers one.
    LumfVersion getRequiredVersion();
    /// "com.orvane." and the node type name the item is written as; empty
    /// when it cannot be written.
    std::string getNodeTypeKey() const;
    /// @}

    /// @name Sub-items
    /// @{
    std::size_t getNumSubItems() const { return subItems.size(); }
    LumfRepresentationItem* getSubItem(std::size_t position) const;
    /// Appends `item` as the last sub-item; null for a null item.
    LumfRepresentationItem* addSubItem(std::unique_ptr<LumfRepresentationItem> item);
    LumfRepresentationItem* insertChild(
        std::unique_ptr<LumfRepresentationItem> item, std::size_t index);
    void removeChild(std::size_t index);
    LumfRepresentationItem* findChild(int type) const;
    LumfRepresentationItem* findAncestorOfType(int type) const;
    /// The nearest ancestor whose sub-items are summed lobes: a summation,
    /// or an SVBRDF or car paint, which files store as summations (the
    /// readers look for compensation siblings there too). Null when there
    /// is none.
    LumfRepresentationItem* findEnclosingSummation() const;
    std::vector<LumfRepresentationItem*> findItemsOfType(int type);
    void collectItemsOfType(int type, std::vector<LumfRepresentationItem*>& items);
    bool hasChildOfType(int type, bool recursive) const;
    bool containsItemType(int type) const;
    int indexOfSubItem(const LumfRepresentationItem* item) const;
    /// @}

    /// @name Resources
    /// @{
    std::size_t getNumResources() const { return resources.size(); }
    const std::map<int, std::unique_ptr<LumfResourceItem>>& getResources() const
    {
        return resources;
    }
    LumfResourceItem* findResource(int key, bool recursive) const;
    LumfResourceItem* getResourceAt(std::size_t position) const;
    /// The key of that very item in this item's map; 37 when absent.
    int getResourceKey(const LumfResourceItem* item) const;
    int getNumEnabledResources() const;
    bool hasResource(int key) const;
    void removeResource(int key);
    /// @}

    /// @name Layers
    /// @{
    /// The only item of `type` at or below `item` (the item itself first);
    /// null for none or several (several are logged).
    static LumfRepresentationItem* findDescendant(LumfItem* item, int type);
    std::size_t getNumLayers() const;
    LumfRepresentationItem* getLayer(std::size_t index) const;
    LumfRepresentationItem* selectLayer(int selector) const;
    std::vector<int> getLayerSelectors() const;
    /// @}

    /// @name Parameters
    /// @{
    bool hasParameter(const std::string& name) const;
    /// The text of `name`, `defaultValue` when absent.
    std::wstring getStringParameter(
        const std::string& name, const std::wstring& defaultValue = {}) const;
    void setStringParameter(const std::string& name, const std::wstring& value);
    std::string getNarrowStringParameter(const std::string& name) const;
    void setStringParameter(const std::string& name, const std::string& value);
    float getFloatParameter(const std::string& name, float defaultValue) const;
    /// A copy of the float list `name`; `defaultValue` when absent.
    std::vector<float> getFloatArrayParameter(
        const std::string& name, std::vector<float> defaultValue) const;
    std::vector<std::int32_t> getIntVectorParameter(
        const std::string& name, std::vector<std::int32_t> defaultValue) const;
    void setIntVectorParameter(const std::string& name, const std::vector<std::int32_t>& value);
    void setBoolParameter(const std::string& name, bool value);
    void setIntParameter(const std::string& name, std::int32_t value);
    void setFloatListParameter(const std::string& name, const std::vector<float>& value);
    /// @}

    /// @name Reading from nodes
    /// Each family reader returns false for a null node (the node is of
    /// another family), else what its read gave.
    /// @{
    bool readFromNode(const LumfRepresentationNode* node, ResourceCache& cache);
    LumfRepresentationItem* addChildFromNode(
        const LumfRepresentationNode* node, ResourceCache& cache);
    LumfResourceItem* setResourceFromNode(
        int key, const LumfResourceOperatorNode* node, ResourceCache& cache);
    void readProcessingInfo(const LumfRepresentationNode* node);
    bool readOperatorNode(const LumfRepresentationOperatorNode* node, ResourceCache& cache);
    bool readFilterNode(const LumfRepresentationFilterNode* node, ResourceCache& cache);
    bool readClearCoatFilterNode(const LumfClearCoatFilterNode* node, ResourceCache& cache);
    bool readLayeredNode(const LumfLayeredNode* node, ResourceCache& cache);
    bool readDiffuseModelNode(const LumfDiffuseModelNode* node, ResourceCache& cache);
    bool readSpecularModelNode(const LumfSpecularModelNode* node, ResourceCache& cache);
    bool readSheenModelNode(const LumfSheenModelNode* node, ResourceCache& cache);
    bool readCompensationModelNode(const LumfCompensationModelNode* node, ResourceCache& cache);
    bool readSheenCompensationModelNode(
        const LumfSheenCompensationModelNode* node, ResourceCache& cache);
    bool readTransmissionModelNode(const LumfTransmissionModelNode* node, ResourceCache& cache);
    bool readVolumetricNode(const LumfVolumetricRepresentationNode* node, ResourceCache& cache);
    bool readTabulatedBrdfNode(const LumfTabulatedBrdfNode* node, ResourceCache& cache);
    bool readFlakesBtfNode(const LumfFlakesBtfNode* node, ResourceCache& cache);
    /// @}

    // Typed parameter access.
    /// @name Typed parameter access
    /// The options of one model item of one layer, for the decoders, the
    /// renderer and the profiles. `layer` is a selector of selectLayer (0 top,
    /// 1 the layer below it, 2 the item itself); in it the only item of the
    /// getter's item type is taken (findDescendant, which logs several). Item
    /// getters give null, entry getters an unset entry, for a null item, a
    /// missing layer or model item, or an absent or empty text; an unknown
    /// text gives its table's unknown entry. A parameter that holds another
    /// alternative throws boost::bad_get.
    /// @{
    /// The bool `name`; `defaultValue` when absent.
    bool getParameterByName(const std::string& name, bool defaultValue) const;
    /// The int `name`; `defaultValue` when absent.
    std::int32_t getIntParameter(const std::string& name, std::int32_t defaultValue) const;

    static LumfRepresentationItem* getDiffuseItem(const LumfRepresentationItem* item, int layer);
    static DiffuseModel readDiffuseModel(const LumfRepresentationItem* item, int layer);
    static LumfRepresentationItem* getSpecularItem(const LumfRepresentationItem* item, int layer);
    static SpecularModel readBrdfModelKind(const LumfRepresentationItem* item, int layer);
    static BrdfVariant readSpecularVariant(const LumfRepresentationItem* item, int layer);
    static FresnelVariant readFresnelVariant(const LumfRepresentationItem* item, int layer);
    static AnisotropyVariant readAnisotropyVariant(const LumfRepresentationItem* item, int layer);
    static LumfRepresentationItem* getTransmissionItem(
        const LumfRepresentationItem* item, int layer);
    static TransmissionModel readTransmissionModel(const LumfRepresentationItem* item, int layer);
    static TransmissionVariant getTransmissionVariant(
        const LumfRepresentationItem* item, int layer);
    static FresnelVariant readTransmissionFresnelVariant(
        const LumfRepresentationItem* item, int layer);
    static LumfRepresentationItem* getDiffuseCompensationItem(
        const LumfRepresentationItem* item, int layer);
    static EnergyPreservationVariant readDiffuseCompensationVariant(
        const LumfRepresentationItem* item, int layer);
    static LumfRepresentationItem* getSpecularCompensationItem(
        const LumfRepresentationItem* item, int layer);
    static EnergyPreservationVariant readSpecularCompensationVariant(
        const LumfRepresentationItem* item, int layer);
    static LumfRepresentationItem* getSheenItem(const LumfRepresentationItem* item, int layer);
    static SheenModel readSheenModel(const LumfRepresentationItem* item, int layer);
    static SheenVariant readSheenVariant(const LumfRepresentationItem* item, int layer);
    /// The class of the selected layer, inherited when the layer has none.
    static RepresentationClass getLayerClass(const LumfRepresentationItem* item, int layer);
    /// "TransmissionModel" of the only clear coat at or below `item`; without
    /// one, that of the transmission item of the first layer selector.
    static TransmissionModel readCoatTransmissionModel(const LumfRepresentationItem* item);
    /// "TransmissionVariant", found as readCoatTransmissionModel finds its model.
    static TransmissionVariant readCoatTransmissionVariant(const LumfRepresentationItem* item);
    /// @}

    // Writing into nodes.
    /// @name Writing model parameters
    /// @{
    /// Writes the class, the description and the class-specific parameters
    /// back into `node`, the mirror of the node readers. `onlyEnabled` is
    /// true for ordinary saves, false in edit mode. False for a null node, or
    /// a flakes table whose length is not "MaxThetaI" x "MaxThetaF" (nothing
    /// of the table is written then). A parameter of another alternative
    /// throws boost::bad_get; datasets written before stay written.
    bool storeModelParameters(LumfRepresentationNode* node, bool onlyEnabled);
    /// @}

    /// @name Writing the item's node
    /// Each returns false for a null node; a parameter of another alternative
    /// throws boost::bad_get.
    /// @{
    /// Every resource tree under its key, and for a compensation model
    /// without a specular amount of its own the sibling specular model's.
    bool storeResources(
        LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled);
    /// The input of a filter or the operands of an operator; surplus operand
    /// nodes of a reused operator are removed. Other nodes: true.
    bool storeChildren(
        LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled);
    /// "RepresentationClass", "RepresentationDescription" and the
    /// "ProcessingInfo" link, each only when the item has a value.
    bool storeClassAndDescription(LumfRepresentationNode* node);
    /// @}

    // Conversions.
    /// @name Conversions
    /// Both leave the item unchanged when they give false or nothing.
    /// @{
    /// For a specular (4) or transmission (5) model with "Fresnel" true and
    /// the variant "Schlick1994" or "Schlick1994Colored": folds the Fresnel
    /// resource into the colour resource (unless it is all ones) and switches
    /// to the variant that needs no separate factor ("Schlick1994Normalized",
    /// or "Schlick1994ColoredNoSeparateF0" without the Fresnel resource),
    /// keeping the old variant in "FresnelVariantExternal". False, with
    /// nothing changed, for other items, a missing colour or Fresnel resource,
    /// or a product the arithmetic refuses. Throws boost::bad_get for a
    /// "Fresnel" or "FresnelVariant" parameter of another kind.
    bool premultiplyFresnel(FresnelProductCache& cache);
    /// A copy that a file of version `target` can hold: a shallow copy when
    /// the target is not older than the item's version; for 1.0.x, a plain
    /// SVBRDF (diffuse plus specular model, alpha under 33 and height under
    /// 34) made from an SVBRDF whose tree maps onto one; else nothing.
    std::unique_ptr<LumfRepresentationItem> convertForVersion(const LumfVersion& target);
    /// @}

private:
    int itemType = noItemType;
    LumfVersion version { -1, -1, -1 };
    std::vector<std::unique_ptr<LumfRepresentationItem>> subItems;
    std::map<int, std::unique_ptr<LumfResourceItem>> resources;
    RepresentationClass representationClass;
    std::wstring description;
    int index = -1;
};

/// Whether `version` lies between 0.1.0 and the current version, both
/// included.
bool isVersionInSupportedRange(const LumfVersion& version);

/// @name Layers of the enclosing representation
/// @{
LumfRepresentationItem* getRootRepresentation(LumfItem* item);
LumfRepresentationItem* getEnclosingRootRepresentation(LumfItem* item);
int getLayerIndex(const LumfItem* item);
/// The selector (0 top, 1 lower) of the layer of the enclosing root
/// representation that is `item` or holds it; 3 on no layer.
int getLayerSelector(const LumfItem* item);
/// Resource items of the subtree by (layer index, semantic key); the item
/// met last in the walk wins.
std::map<std::pair<int, int>, LumfResourceItem*> collectResourcesByLayer(
    LumfItem* item, bool normalizeKeys);
/// @}

/// @name Tree operations
/// @{
void clearResourceLocations(LumfItem* item);
bool usesSpectralResources(LumfItem* item);
/// Gives the tree below `item` its own resource data: every distinct
/// `Resource` is copied once, and items that shared one share its copy.
void detachSharedResources(LumfItem* item);
/// @}

} // namespace lumf::resource

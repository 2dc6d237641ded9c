#pragma once

#include <lumf/resource/LumfItem.h>
#include <lumf/resource/WrittenResourceMap.h>

#include <ov/color/SpectrumArray.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfFile;
} // namespace lumf

namespace lumf::resource {

class LumfRepresentationItem;

/// The root of the item tree of one material: its representation items,
/// the material's name and file, and its example reflectance spectra.
/// Holds no pointer into the file.
///
/// Ownership: owns its representation items; resource data below them may
/// be shared with other trees after a shallow copy. Thread safety: none.
/// Exceptions: reading and writing pass on the file layer's exceptions.
class LumfMaterialItem final : public LumfItem {
public:
    explicit LumfMaterialItem(const std::string& materialName = {});
    /// Reads the material that holds `node` and one representation item
    /// from `node`; a null node gives an empty item.
    explicit LumfMaterialItem(const LumfBaseNode* node);
    ~LumfMaterialItem() override;

    /// @name Item tree
    /// @{
    void setWidthMM(double widthMM) override;
    void setHeightMM(double heightMM) override;
    PixelExtent getMaxSizePixels() const override;
    SizeMM getMaxSizeMM() const override;
    SizeMM getMinSizeMM() const override;
    std::size_t getNumChildren() const override { return representations.size(); }
    LumfItem* getChild(std::size_t index) const override;
    void collectResourceLocations(std::set<std::string>& locations) const override;
    /// A copy of other's tree; with `deep` equal to 1 it owns its own
    /// resource data, else it shares other's.
    void assign(const LumfMaterialItem& other, int deep);
    std::unique_ptr<LumfMaterialItem> clone(int deep) const;
    /// @}

    /// Takes ownership of `item` and appends it; null for a null item.
    LumfRepresentationItem* addRepresentation(std::unique_ptr<LumfRepresentationItem>&& item);
    LumfRepresentationItem* getRepresentation(std::size_t index) const;

    const std::string& getMaterialName() const { return materialName; }
    void setMaterialName(const std::string& name) { materialName = name; }
    const std::wstring& getFilePath() const { return filePath; }
    const ov::SpectrumArray& getExampleSpectra() const { return exampleSpectra; }
    void setExampleSpectra(const ov::SpectrumArray& spectra) { exampleSpectra = spectra; }

    /// Writes the material as `name` into `file`, its representations in
    /// index order, then renumbers them to this item's order. False for a
    /// null or read-only file or when a representation cannot be written.
    bool writeToFile(LumfFile* file, const std::string& name, int resourceWriteMode,
        bool asEditInput, std::shared_ptr<WrittenResourceMap> written, bool* versionChanged);

    /// Clears the location list of every resource item of `items` whose
    /// stored locations another item already claims with other data, so
    /// that it is written as a new resource.
    static void detachConflictingResourceLocations(
        const std::vector<LumfRepresentationItem*>& items);

private:
    std::vector<std::unique_ptr<LumfRepresentationItem>> representations;
    std::string materialName;
    std::wstring filePath;
    ov::SpectrumArray exampleSpectra;
};

} // namespace lumf::resource

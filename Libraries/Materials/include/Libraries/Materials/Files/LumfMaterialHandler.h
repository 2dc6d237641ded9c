#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <lumf/LumfVersion.h>

#include <ov/measurement/MeasurementFwd.h>

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
class LumfDocument;
class LumfFile;
class LumfMaterialNode;
class LumfRepresentationNode;
template <class Element, class Base> class LumfCollectionNode;
} // namespace lumf

namespace Libraries::Materials::Files {

/// Reads one material file for listing: selects a material and its
/// representation, answers what the loaders ask of the file and builds its
/// descriptors. Lives for one task on one control thread; holds the file
/// (and its entry of the file lock table) until closed or destroyed. No
/// lock of its own; neither copied nor shared.
///
/// The default material of a file is the one "DefaultItemName" names, else
/// the first in name order (getMaterialName); selectDefaultMaterial takes
/// the first in creation order instead.
class LumfMaterialHandler {
public:
    /// Opens the file. Throws FilesystemException 1 for a missing path, 4
    /// for a write-protected one asked writable; LumfException 0 for a file
    /// that does not open, and with the version check 2 below 0.6 and 3 for
    /// other versions below 1.0 (third text the short version).
    LumfMaterialHandler(const std::filesystem::path& path, bool readOnly, bool skipVersionCheck);
    /// Opens the file, then selects the material, throwing LumfException 4
    /// or 5 when it or its representation is missing.
    LumfMaterialHandler(const std::filesystem::path& path, const std::string& materialName,
        bool readOnly, bool skipVersionCheck);
    ~LumfMaterialHandler();
    LumfMaterialHandler(const LumfMaterialHandler&) = delete;
    LumfMaterialHandler& operator=(const LumfMaterialHandler&) = delete;

    void close();

    // --- the file ---
    /// (-1, -1, -1) without an open file.
    lumf::LumfVersion getFileVersion() const;
    /// Whole seconds since 1970 UTC; throws the file system's error.
    boost::posix_time::ptime getLastWriteTime() const;
    bool isFormatNoLongerSupported() const;
    std::size_t getNumMaterials() const;
    /// Creation order (name order when the file does not track it).
    std::vector<std::string> getMaterialNames() const;
    /// "DefaultItemName" of the materials, else the first in name order;
    /// empty without materials. Errors become LumfException 0.
    std::string getMaterialName() const;
    /// The default material (getMaterialName) is layered and every other
    /// material is one of its layers. Errors become LumfException 0.
    bool isMultiLayeredFile() const;

    // --- selection ---
    /// An empty name takes the first material in name order. True when a
    /// material and a representation are selected; with `throwOnFailure`
    /// LumfException 4 or 5 (first text the name) instead of false.
    bool selectMaterial(const std::string& name, bool throwOnFailure);
    /// The first material in creation order; false (or LumfException 4
    /// without texts) for a file without materials.
    bool selectDefaultMaterial(bool throwOnFailure);
    /// -1 for an index outside the representation list.
    int getRepresentationListEntry(int index) const;

    // --- the selected material ---
    /// Null without a selected representation.
    Descriptor::ThumbnailListPtr createThumbnails(int minimumSize, int maximumSize) const;
    /// Null without a selected material; an empty document when its metadata
    /// gives no root entry.
    std::shared_ptr<lumf::LumfDocument> createDocument() const;
    /// Every child "0", "1", ... of the material's measurements, read by the
    /// material-file measurement reader; empty without a material or
    /// measurements. A child that is missing or no measurement throws
    /// std::out_of_range.
    std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>> getMeasurements() const;

    // --- descriptors ---
    /// Null unless a material and a representation are selected.
    Descriptor::MaterialDescriptorPtr createDescriptor();
    Descriptor::MaterialDescriptorPtr createMaterialDescriptor(const std::string& name);
    /// Bare descriptors (name, origin, sub-material flag) of every material.
    Descriptor::MaterialDescriptorListPtr createAllMaterialDescriptors();
    Descriptor::MaterialDescriptorPtr createCatalogDescriptor();
    /// Null unless the default material can be selected.
    Descriptor::MaterialDescriptorPtr createMultiLayeredDescriptor();

private:
    using MaterialsNode = lumf::LumfCollectionNode<lumf::LumfMaterialNode, lumf::LumfBaseNode>;

    void open(const std::filesystem::path& path, bool readOnly, bool skipVersionCheck);
    /// The default material's name without the exception wrapping.
    std::string defaultMaterialName() const;
    Descriptor::MaterialDescriptorPtr makeDescriptorOfClass(
        const lumf::LumfMaterialNode& material) const;
    void fillDescriptor(Descriptor::SingleMaterialDescriptor& descriptor) const;
    std::optional<bool> readApproval() const;
    std::int32_t findRepresentationIndex() const;
    std::vector<lumf::MeasurementInfo> readMeasurementSummaries() const;
    bool acceptAnyNode(const lumf::LumfBaseNode* node) const;

    std::shared_ptr<lumf::LumfFile> m_file;
    std::filesystem::path m_path;
    // Read once at opening: each reading of the file's version costs three
    // attribute reads, and the listing asks for it more than once per file.
    lumf::LumfVersion m_version { -1, -1, -1 };
    MaterialsNode* m_materialsNode = nullptr;
    lumf::LumfMaterialNode* m_materialNode = nullptr;
    lumf::LumfRepresentationNode* m_representationNode = nullptr;
    std::vector<std::uint64_t> m_representationList;
};

/// A folder with the thumbnails of its first listable material file (files
/// ending in ".lumf" in any case, in listing order); none when the search
/// fails.
Descriptor::MaterialDescriptorPtr createFolderDescriptor(const std::filesystem::path& folder);

} // namespace Libraries::Materials::Files

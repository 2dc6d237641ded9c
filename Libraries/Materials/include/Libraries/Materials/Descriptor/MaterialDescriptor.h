#pragma once

#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Monitoring/Descriptor/MonitorableDescriptor.h>

#include <lumf/measurement/MeasurementNodeReader.h>
#include <lumf/resource/RepresentationDescription.h>

#include <ov/base/NotNull.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumf {
class LumfDocument;
}
namespace MIRAVEL::mview {
class Material;
}

namespace Libraries::Materials::Descriptor {

class MaterialDescriptor;
using MaterialDescriptorPtr = std::shared_ptr<MaterialDescriptor>;
using MaterialDescriptorListPtr = std::shared_ptr<std::vector<MaterialDescriptorPtr>>;

using ThumbnailList = std::vector<ov::not_null<Thumbnails::ThumbnailPtr>>;
using ThumbnailListPtr = std::shared_ptr<ThumbnailList>;
using ThumbnailMap = std::map<Thumbnails::EThumbnailType, ThumbnailListPtr>;

/// Carried over by copies and reloads; nothing here gives it a meaning.
struct MaterialSyncParameters {
    std::wstring text;
    std::int64_t value = 0;
};

/// The light-weight record of one listed item: its name, origin and
/// thumbnails per type. Built on a control thread, then treated as a value
/// (a job that changes one works on its clone). Two descriptors stand for
/// the same item when their type codes are equal and their origins are the
/// same origin. No locks.
class MaterialDescriptor : public Libraries::Monitoring::Descriptor::MonitorableDescriptor {
public:
    enum TypeCode : std::int32_t {
        SingleMaterial = 0,
        UnsupportedMaterial = 1,
        MaterialCatalog = 2,
        MultiLayeredMaterial = 3,
        LayeredCombinedMaterial = 4,
        LayeredPartialMaterial = 5,
        MaterialSlot = 6,
        FileSystemFolder = 7,
    };

    virtual ~MaterialDescriptor();
    virtual MaterialDescriptorPtr clone() const = 0;
    /// The monitor's copy: `clone`.
    Monitoring::Descriptor::MonitorableDescriptorPtr cloneMonitorable() const final
    {
        return clone();
    }
    /// Same type code, both origins set and the same origin.
    virtual bool equals(const MaterialDescriptor* other) const;
    virtual bool isInMultiMaterialFile() const { return false; }

    std::int32_t getTypeCode() const noexcept { return m_typeCode; }
    const std::wstring& getName() const noexcept { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }
    const MaterialOriginPtr& getOrigin() const noexcept { return m_origin; }
    void setOrigin(MaterialOriginPtr origin) { m_origin = std::move(origin); }
    bool hasOriginType(int code) const { return m_origin && m_origin->getTypeCode() == code; }
    const std::shared_ptr<MaterialSyncParameters>& getSyncParameters() const noexcept
    {
        return m_syncParameters;
    }
    void setSyncParameters(std::shared_ptr<MaterialSyncParameters> parameters)
    {
        m_syncParameters = std::move(parameters);
    }
    std::int64_t getLastUseTime() const noexcept { return m_lastUseTime; }
    /// Stamps the steady clock's time, in nanoseconds, as the last use.
    void touch();
    bool isSubMaterial() const noexcept { return m_isSubMaterial; }
    void setSubMaterial(bool subMaterial) { m_isSubMaterial = subMaterial; }

    /// Appends to the type's list (creating it); null sets a null list.
    void addThumbnail(
        const Thumbnails::ThumbnailPtr& thumbnail, const Thumbnails::EThumbnailType& type);
    /// A new list of only that thumbnail (other holders keep the old list);
    /// null sets a null list.
    void setThumbnail(
        const Thumbnails::ThumbnailPtr& thumbnail, const Thumbnails::EThumbnailType& type);
    /// Null: nothing changes. Otherwise the map is rebuilt from the list,
    /// each thumbnail under "Default" when it is one, else "Custom".
    void setThumbnails(const ThumbnailListPtr& thumbnails);
    /// Null when the map has no entry for the type.
    ThumbnailListPtr getThumbnails(const Thumbnails::EThumbnailType& type) const;
    /// The thumbnail nearest (width, height) in squared pixel distance,
    /// 100000 added for one smaller in either direction; the first of equal
    /// ones. Null without thumbnails of the type.
    Thumbnails::ThumbnailPtr getBestThumbnail(int width, int height,
        const Thumbnails::EThumbnailType& type
        = Thumbnails::EThumbnailType(Thumbnails::EThumbnailType::Default)) const;
    const ThumbnailMap& getThumbnailMap() const noexcept { return m_thumbnails; }

    /// The file name of a file origin; empty otherwise.
    std::filesystem::path getFileName() const;
    /// A file origin whose path is `path` ignoring case.
    bool isFromFile(const std::filesystem::path& path) const;
    /// A file origin whose folder is `folder` or lies below it, comparing
    /// elements exactly (letter case matters).
    bool isInFolder(const std::filesystem::path& folder) const;

protected:
    explicit MaterialDescriptor(std::int32_t typeCode)
        : m_typeCode(typeCode)
    {
    }
    MaterialDescriptor(const MaterialDescriptor&) = delete;
    MaterialDescriptor& operator=(const MaterialDescriptor&) = delete;
    /// Every member but the type code: the thumbnail lists shared, the
    /// origin cloned, the sync parameters copied deeply.
    void copyFrom(const MaterialDescriptor& other);

private:
    std::int32_t m_typeCode;
    std::wstring m_name;
    ThumbnailMap m_thumbnails;
    MaterialOriginPtr m_origin;
    std::shared_ptr<MaterialSyncParameters> m_syncParameters;
    std::int64_t m_lastUseTime = 0;
    bool m_isSubMaterial = false;
};

/// One material of a file with its metadata, representations and
/// measurements (also the base of the layered kinds, types 3 to 5).
class SingleMaterialDescriptor : public MaterialDescriptor {
public:
    using Representations = std::vector<lumf::resource::RootRepresentationDescription>;

    SingleMaterialDescriptor()
        : SingleMaterialDescriptor(SingleMaterial)
    {
    }
    /// Type 0 with every member of `other`, as clone copies them.
    explicit SingleMaterialDescriptor(const SingleMaterialDescriptor& other);

    MaterialDescriptorPtr clone() const override;
    /// The base rule; for materials taken from a scene (origin type 7) also
    /// the same renderer material.
    bool equals(const MaterialDescriptor* other) const override;
    bool isInMultiMaterialFile() const override { return m_inMultiMaterialFile; }
    void setInMultiMaterialFile(bool inMultiMaterialFile)
    {
        m_inMultiMaterialFile = inMultiMaterialFile;
    }

    const std::shared_ptr<lumf::LumfDocument>& getDocument() const noexcept { return m_document; }
    void setDocument(std::shared_ptr<lumf::LumfDocument> document)
    {
        m_document = std::move(document);
    }
    const std::string& getMaterialName() const noexcept { return m_materialName; }
    void setMaterialDescription(const lumf::resource::MaterialDescription& description);
    const Representations& getRepresentationDescriptions() const noexcept
    {
        return m_representations;
    }
    std::int32_t getRepresentationIndex() const noexcept { return m_representationIndex; }
    /// An index outside the descriptions is stored as 0.
    void setRepresentationIndex(std::int32_t index);
    std::optional<lumf::resource::RootRepresentationDescription>
    getSelectedRepresentationDescription() const;
    const std::vector<lumf::MeasurementInfo>& getMeasurementSummaries() const noexcept
    {
        return m_measurementSummaries;
    }
    void setMeasurementSummaries(const std::vector<lumf::MeasurementInfo>& summaries)
    {
        m_measurementSummaries = summaries;
    }
    /// Instrument text -> number of measurements with it.
    std::map<std::wstring, int> getInstrumentCounts() const;
    const std::shared_ptr<MIRAVEL::mview::Material>& getMaterialData() const noexcept
    {
        return m_materialData;
    }
    void setMaterialData(std::shared_ptr<MIRAVEL::mview::Material> material)
    {
        m_materialData = std::move(material);
    }
    const std::optional<bool>& getApproved() const noexcept { return m_approved; }
    void setApproved(const std::optional<bool>& approved) { m_approved = approved; }

    /// Every member of this class and its base from `other`, as clone
    /// copies them; the type code stays.
    void copySingleFrom(const SingleMaterialDescriptor& other);

protected:
    explicit SingleMaterialDescriptor(std::int32_t typeCode)
        : MaterialDescriptor(typeCode)
    {
    }

private:
    std::shared_ptr<lumf::LumfDocument> m_document;
    std::string m_materialName;
    Representations m_representations;
    std::vector<lumf::MeasurementInfo> m_measurementSummaries;
    std::int32_t m_representationIndex = 0;
    std::shared_ptr<MIRAVEL::mview::Material> m_materialData;
    std::optional<bool> m_approved;
    bool m_inMultiMaterialFile = false;
};

/// A file that cannot be shown, named by its stem.
class UnsupportedMaterialDescriptor final : public MaterialDescriptor {
public:
    explicit UnsupportedMaterialDescriptor(const std::filesystem::path& path);
    MaterialDescriptorPtr clone() const override;

private:
    UnsupportedMaterialDescriptor()
        : MaterialDescriptor(UnsupportedMaterial)
    {
    }
};

/// A whole file shown as a catalog of its materials.
class MaterialCatalogDescriptor final : public MaterialDescriptor {
public:
    MaterialCatalogDescriptor()
        : MaterialDescriptor(MaterialCatalog)
    {
    }
    MaterialDescriptorPtr clone() const override;
    std::int32_t getMaterialCount() const noexcept { return m_materialCount; }
    void setMaterialCount(std::int32_t count) { m_materialCount = count; }

private:
    std::int32_t m_materialCount = 0;
};

/// The layered material of a multi-layered file, itself.
class LayeredCombinedMaterialDescriptor : public SingleMaterialDescriptor {
public:
    LayeredCombinedMaterialDescriptor()
        : SingleMaterialDescriptor(LayeredCombinedMaterial)
    {
    }
    MaterialDescriptorPtr clone() const override;

protected:
    explicit LayeredCombinedMaterialDescriptor(std::int32_t typeCode)
        : SingleMaterialDescriptor(typeCode)
    {
    }
};

/// A multi-layered file with the descriptors of its layers (shared by
/// clones).
class MultiLayeredMaterialDescriptor final : public LayeredCombinedMaterialDescriptor {
public:
    MultiLayeredMaterialDescriptor()
        : LayeredCombinedMaterialDescriptor(MultiLayeredMaterial)
    {
    }
    MaterialDescriptorPtr clone() const override;
    const MaterialDescriptorListPtr& getLayers() const noexcept { return m_layers; }
    void setLayers(MaterialDescriptorListPtr layers) { m_layers = std::move(layers); }
    /// The layered material itself (type 4); a multi-layered file origin
    /// becomes a material origin of the same path and name.
    std::shared_ptr<LayeredCombinedMaterialDescriptor> toLayeredCombinedDescriptor() const;

private:
    MaterialDescriptorListPtr m_layers;
};

/// A material that is a layer of a multi-layered file.
class LayeredPartialMaterialDescriptor final : public SingleMaterialDescriptor {
public:
    LayeredPartialMaterialDescriptor()
        : SingleMaterialDescriptor(LayeredPartialMaterial)
    {
    }
    MaterialDescriptorPtr clone() const override;
};

/// A material slot of a scene; equal to another slot holding the same
/// renderer material, origins not compared.
class MaterialSlotDescriptor final : public MaterialDescriptor {
public:
    MaterialSlotDescriptor()
        : MaterialDescriptor(MaterialSlot)
    {
    }
    MaterialDescriptorPtr clone() const override;
    bool equals(const MaterialDescriptor* other) const override;
    const std::array<float, 3>& getAlbedo() const noexcept { return m_albedo; }
    void setAlbedo(const std::array<float, 3>& albedo) { m_albedo = albedo; }
    const std::shared_ptr<MIRAVEL::mview::Material>& getMaterial() const noexcept
    {
        return m_material;
    }
    void setMaterial(std::shared_ptr<MIRAVEL::mview::Material> material)
    {
        m_material = std::move(material);
    }

private:
    std::array<float, 3> m_albedo { 0.0f, 0.0f, 0.0f };
    std::shared_ptr<MIRAVEL::mview::Material> m_material;
};

class FileSystemFolderDescriptor final : public MaterialDescriptor {
public:
    FileSystemFolderDescriptor()
        : MaterialDescriptor(FileSystemFolder)
    {
    }
    MaterialDescriptorPtr clone() const override;
};

/// Registers the descriptor pointers under their names
/// ("Libraries::Materials::Descriptor::MaterialDescriptorPtr" and
/// "...::MaterialDescriptorListPtr"). Safe to call again, from any thread.
void registerDescriptorMetaTypes();

} // namespace Libraries::Materials::Descriptor

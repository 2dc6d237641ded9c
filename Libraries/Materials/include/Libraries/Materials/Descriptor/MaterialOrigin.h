#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Libraries::Materials::Descriptor {

class MaterialOrigin;
using MaterialOriginPtr = std::shared_ptr<MaterialOrigin>;

/// Where the item of a material descriptor comes from; decides when two
/// descriptors stand for the same item. Never for a file's version or
/// last-write time: a file that changed on disk keeps its origin. Created
/// into shared pointers of the concrete class and destroyed through them
/// (no virtual destructor). Values once made; no locks.
class MaterialOrigin {
public:
    enum TypeCode : std::int32_t {
        LumfCatalogFile = 0,
        LumfFileMaterial = 1,
        LumfMultiLayeredFile = 2,
        UnsupportedFile = 3,
        Folder = 4,
        Memory = 6,
        SceneFile = 7,
    };

    virtual MaterialOriginPtr clone() const = 0;
    /// isSameOrigin with the argument's pointer.
    virtual bool operator==(const MaterialOriginPtr& other) const;
    /// False for null.
    virtual bool isSameOrigin(const MaterialOrigin* other) const = 0;

    std::int32_t getTypeCode() const noexcept { return m_typeCode; }

protected:
    explicit MaterialOrigin(std::int32_t typeCode)
        : m_typeCode(typeCode)
    {
    }
    MaterialOrigin(const MaterialOrigin&) = default;
    MaterialOrigin& operator=(const MaterialOrigin&) = default;
    ~MaterialOrigin() = default;

private:
    std::int32_t m_typeCode;
};

/// An origin in the file system: the same origin as another of the same
/// type code whose path is the same ignoring case (element by element).
class FileOrigin : public MaterialOrigin {
public:
    bool isSameOrigin(const MaterialOrigin* other) const override;

    const std::filesystem::path& getPath() const noexcept { return m_path; }
    void setPath(const std::filesystem::path& path) { m_path = path; }
    /// Not a date-time until the file handler sets it.
    const boost::posix_time::ptime& getLastWriteTime() const noexcept { return m_lastWriteTime; }
    void setLastWriteTime(const boost::posix_time::ptime& time) { m_lastWriteTime = time; }

protected:
    explicit FileOrigin(std::int32_t typeCode)
        : MaterialOrigin(typeCode)
    {
    }
    FileOrigin(std::int32_t typeCode, const std::filesystem::path& path)
        : MaterialOrigin(typeCode)
        , m_path(path)
    {
    }
    FileOrigin(const FileOrigin&) = default;
    ~FileOrigin() = default;

private:
    std::filesystem::path m_path;
    boost::posix_time::ptime m_lastWriteTime;
};

/// A material file: adds the file's format version, (-1, -1, -1) until set.
class LumfFileOrigin : public FileOrigin {
public:
    const lumf::LumfVersion& getVersion() const noexcept { return m_version; }
    void setVersion(const lumf::LumfVersion& version) { m_version = version; }

protected:
    explicit LumfFileOrigin(std::int32_t typeCode)
        : FileOrigin(typeCode)
    {
    }
    LumfFileOrigin(std::int32_t typeCode, const std::filesystem::path& path)
        : FileOrigin(typeCode, path)
    {
    }
    LumfFileOrigin(const LumfFileOrigin&) = default;
    ~LumfFileOrigin() = default;

private:
    lumf::LumfVersion m_version { -1, -1, -1 };
};

/// A whole material file shown as a catalog.
class LumfCatalogFileOrigin final : public LumfFileOrigin {
public:
    explicit LumfCatalogFileOrigin(const std::filesystem::path& path)
        : LumfFileOrigin(LumfCatalogFile, path)
    {
    }
    MaterialOriginPtr clone() const override;
};

/// One material of a file, or (`LumfMultiLayeredFileOrigin`) a multi-layered
/// file with its default material: the same origin only as one of the same
/// class with the same material name, byte for byte, and the file rule.
template <std::int32_t Code> class NamedMaterialOrigin final : public LumfFileOrigin {
public:
    NamedMaterialOrigin(const std::filesystem::path& path, const std::string& materialName)
        : LumfFileOrigin(Code, path)
        , m_materialName(materialName)
    {
    }
    MaterialOriginPtr clone() const override;
    bool isSameOrigin(const MaterialOrigin* other) const override;

    /// UTF-8, as stored in the file.
    const std::string& getMaterialName() const noexcept { return m_materialName; }

private:
    std::string m_materialName;
};

using LumfFileMaterialOrigin = NamedMaterialOrigin<MaterialOrigin::LumfFileMaterial>;
using LumfMultiLayeredFileOrigin = NamedMaterialOrigin<MaterialOrigin::LumfMultiLayeredFile>;
extern template class NamedMaterialOrigin<MaterialOrigin::LumfFileMaterial>;
extern template class NamedMaterialOrigin<MaterialOrigin::LumfMultiLayeredFile>;

/// A file that cannot be shown.
class UnsupportedFileOrigin final : public FileOrigin {
public:
    explicit UnsupportedFileOrigin(const std::filesystem::path& path)
        : FileOrigin(UnsupportedFile, path)
    {
    }
    MaterialOriginPtr clone() const override;
};

class FolderOrigin final : public FileOrigin {
public:
    explicit FolderOrigin(const std::filesystem::path& path)
        : FileOrigin(Folder, path)
    {
    }
    MaterialOriginPtr clone() const override;
};

/// A material whose file is held in memory (nothing here creates one): the
/// same origin as another holding the same bytes object.
class MemoryOrigin final : public MaterialOrigin {
public:
    explicit MemoryOrigin(std::shared_ptr<const std::vector<char>> bytes)
        : MaterialOrigin(Memory)
        , m_bytes(std::move(bytes))
    {
    }
    MaterialOriginPtr clone() const override;
    bool isSameOrigin(const MaterialOrigin* other) const override;
    const std::shared_ptr<const std::vector<char>>& getBytes() const noexcept { return m_bytes; }

private:
    std::shared_ptr<const std::vector<char>> m_bytes;
};

/// A material taken from a scene: every such origin is the same origin; the
/// descriptors tell them apart by their renderer material.
class SceneFileOrigin final : public MaterialOrigin {
public:
    explicit SceneFileOrigin(const lumf::RepresentationClass& representationClass = {})
        : MaterialOrigin(SceneFile)
        , m_representationClass(representationClass)
    {
    }
    MaterialOriginPtr clone() const override;
    bool isSameOrigin(const MaterialOrigin* other) const override;
    const lumf::RepresentationClass& getRepresentationClass() const noexcept
    {
        return m_representationClass;
    }

private:
    lumf::RepresentationClass m_representationClass;
};

} // namespace Libraries::Materials::Descriptor

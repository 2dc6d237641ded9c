#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>

namespace Libraries::Scenes::Descriptor {

class SceneOrigin;
using SceneOriginPtr = std::shared_ptr<SceneOrigin>;

/// Where a scene comes from; decides when two scene descriptors stand for
/// the same scene. Created into shared pointers of the concrete class and
/// destroyed through them (no virtual destructor). Values once made.
class SceneOrigin {
public:
    enum TypeCode : std::int32_t { File = 0 };

    virtual SceneOriginPtr clone() const = 0;
    /// isSameOrigin with the pointer the argument holds (false when empty).
    virtual bool equals(const SceneOriginPtr& other) const;
    /// False for null.
    virtual bool isSameOrigin(const SceneOrigin* other) const = 0;

    std::int32_t getTypeCode() const noexcept { return m_typeCode; }

protected:
    explicit SceneOrigin(std::int32_t typeCode)
        : m_typeCode(typeCode)
    {
    }
    SceneOrigin(const SceneOrigin&) = default;
    SceneOrigin& operator=(const SceneOrigin&) = default;
    ~SceneOrigin() = default;

private:
    std::int32_t m_typeCode;
};

/// A scene file: the same origin as another file origin whose path is the
/// same ignoring case, element by element; last write times do not count.
class FileSceneOrigin final : public SceneOrigin {
public:
    /// Not a date-time unless given.
    explicit FileSceneOrigin(
        const boost::filesystem::path& path, const boost::posix_time::ptime& lastWriteTime = {});

    SceneOriginPtr clone() const override;
    bool isSameOrigin(const SceneOrigin* other) const override;

    const boost::filesystem::path& getPath() const noexcept { return m_path; }
    const boost::posix_time::ptime& getLastWriteTime() const noexcept { return m_lastWriteTime; }

private:
    boost::filesystem::path m_path;
    boost::posix_time::ptime m_lastWriteTime;
};

} // namespace Libraries::Scenes::Descriptor

#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Libraries::Materials::Thumbnails {

/// The standard thumbnail of an item, or any other (named previews).
struct EThumbnailTypeBase {
    enum value_type : std::int32_t { Default, Custom };
    static constexpr const char* texts[] = { "Default", "Custom" };
};
using EThumbnailType = ov::SmartEnum<EThumbnailTypeBase>;

/// The light a stored preview was rendered under.
struct EIlluminationTypeBase {
    enum value_type : std::int32_t { PointLight, DirectionalLight, AreaLight };
    static constexpr const char* texts[] = { "PointLight", "DirectionalLight", "AreaLight" };
};
using EIlluminationType = ov::SmartEnum<EIlluminationTypeBase>;

/// How a stored preview was rendered.
struct ERenderingTechniqueBase {
    enum value_type : std::int32_t { CPUDecoder, OpenGL };
    static constexpr const char* texts[] = { "CPUDecoder", "OpenGL" };
};
using ERenderingTechnique = ov::SmartEnum<ERenderingTechniqueBase>;

/// The program that made a stored preview.
struct ECreatorBase {
    enum value_type : std::int32_t { Miravel, LumfDecodingSDK };
    static constexpr const char* texts[] = { "Miravel", "LumfDecodingSDK" };
};
using ECreator = ov::SmartEnum<ECreatorBase>;

/// What made a stored preview; unset and empty when the file does not say.
struct CreatorInfo {
    ECreator creator;
    std::vector<std::uint32_t> creatorVersion;
    std::wstring creatorVersionSuffix;
};

} // namespace Libraries::Materials::Thumbnails

#pragma once

#include <lumf/RepresentationClass.h>

#include <ov/base/LocalizableString.h>

#include <QString>

#include <string>

namespace lumf::resource {
class RepresentationDescription;
}

namespace Libraries::Materials::MaterialLists {

/// The short name of a representation's type that the list paints on
/// thumbnails ("(SV)BRDF", "SVBRDF" or "BRDF" as the spatial variation is
/// unstated, varying or uniform; "CPA", "Layered", ...), the description's
/// own text for other classes; " (Deprecated)" is added for car paint and
/// layered with `markDeprecated`. Empty without a description. Translated in
/// the context "Libraries::Materials::Descriptor::MaterialRepresentationTypeText".
ov::LocalizableString makeRepresentationTypeText(
    const lumf::resource::RepresentationDescription* description, bool markDeprecated,
    bool spatiallyVarying, bool variationStated);
/// The same from the class and the description's own text.
ov::LocalizableString makeRepresentationTypeText(
    const lumf::RepresentationClass& representationClass, const std::wstring& ownText,
    bool markDeprecated, bool spatiallyVarying, bool variationStated);
/// makeRepresentationTypeText translated through Qt.
QString getRepresentationTypeText(const lumf::resource::RepresentationDescription* description,
    bool markDeprecated, bool spatiallyVarying, bool variationStated);

} // namespace Libraries::Materials::MaterialLists

/*
 * Checks what a list entry hands out for its material descriptor and how a representation class
 * becomes display text. One entry goes through a run of pixmap requests that vary one input of a
 * base request at a time, then through cloning and a round trip in a QVariant. The requests share
 * the entry's memo, so their order matters. The text test runs a table of flags against expected
 * names.
 */
#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>
#include <Libraries/Materials/MaterialLists/RepresentationTypeText.h>

#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/PreviewImage.h>

#include <QPixmap>
#include <QVariant>

#include <gtest/gtest.h>

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::MaterialLists;
using Libraries::Materials::Thumbnails::EThumbnailType;
using Libraries::Materials::Thumbnails::Thumbnail;
using lumf::resource::Illuminant;

namespace {

const EThumbnailType defaultType(EThumbnailType::Default);
const Illuminant entryIlluminant(Illuminant::D65);

// The descriptor gets a single thumbnail, filed under defaultType, so a request for another type
// finds nothing. Its image has 4 by 4 pixels and three channels.
MaterialDescriptorPtr withThumbnail()
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>("/m.lumf", "m"));
    lumf::resource::PreviewImage::Texture pixels(4, 4, 1, 3);
    descriptor->addThumbnail(
        std::make_shared<Thumbnail>(lumf::resource::makePreviewImage(std::move(pixels), { 1, 1 },
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E())),
        defaultType);
    return descriptor;
}

} // namespace

TEST(MaterialListEntry, ThePixmapMemoAnswersTheSameInputsOnly)
{
    const MaterialListEntry::EncodingPtr encoding
        = std::make_shared<lumf::resource::ColorSpaceNonlinear_sRGB>(
            false, 0, lumf::resource::whitePointOfIlluminant(entryIlluminant));
    MaterialListEntry entry(withThumbnail());
    QPixmap* first = entry.getThumbnailPixmap(64, 64, encoding, defaultType, entryIlluminant);
    ASSERT_NE(first, nullptr);
    // Asking for 64 by 64 does not enlarge the image: the pixmap keeps the thumbnail's own 4 by 4
    // pixels.
    EXPECT_EQ(first->size(), QSize(4, 4));
    EXPECT_EQ(entry.getThumbnailPixmap(64, 64, encoding, defaultType, entryIlluminant), first);
    EXPECT_NE(entry.getThumbnailPixmap(65, 64, encoding, defaultType, entryIlluminant), first);
    // The 65 wide request came in between, so the base request is made again. The next call then
    // differs from the one before it in the illuminant alone.
    QPixmap* second = entry.getThumbnailPixmap(64, 64, encoding, defaultType, entryIlluminant);
    EXPECT_NE(
        entry.getThumbnailPixmap(64, 64, encoding, defaultType, Illuminant(Illuminant::A)), second);
    // Having nothing to draw gives null, not an empty pixmap: here the type has no thumbnail, next
    // the encoding is null, and last the entry was built without a descriptor.
    EXPECT_EQ(entry.getThumbnailPixmap(
                  64, 64, encoding, EThumbnailType(EThumbnailType::Custom), entryIlluminant),
        nullptr);
    EXPECT_EQ(entry.getThumbnailPixmap(64, 64, nullptr, defaultType, entryIlluminant), nullptr);
    EXPECT_EQ(
        MaterialListEntry().getThumbnailPixmap(64, 64, encoding, defaultType, entryIlluminant),
        nullptr);

    // A dragged copy holds its own descriptor, equal to the original.
    const MaterialListEntryPtr copy = MaterialListEntry::clone(entry);
    EXPECT_NE(copy->getDescriptor(), entry.getDescriptor());
    EXPECT_TRUE(copy->getDescriptor()->equals(entry.getDescriptor().get()));

    // Entries travel in variants under their meta type.
    registerMaterialListMetaTypes();
    const QVariant variant = QVariant::fromValue(copy);
    // type() finds a name only once it is registered, so the registration must come before this
    // lookup.
    EXPECT_EQ(QMetaType::type("MaterialListEntryPtr"), variant.userType());
    EXPECT_EQ(variant.value<MaterialListEntryPtr>(), copy);
    // A variant that cannot be converted yields a default-constructed pointer, hence null for the
    // 5.
    EXPECT_EQ(QVariant(5).value<MaterialListEntryPtr>(), nullptr);
}

TEST(RepresentationTypeText, NamesFollowClassAndStatedVariation)
{
    using lumf::RepresentationClass;
    // The stated flag separates unknown from known variation: SVBRDF reads "(SV)BRDF" when
    // unstated, "BRDF" when stated as not varying and "SVBRDF" when stated as varying. With
    // markDeprecated set, Layered and CarPaint gain the suffix while Volumetric does not. A class
    // built from the text "Future" falls back to the caller's own text, without a suffix.
    const struct {
        RepresentationClass representationClass;
        bool markDeprecated, varying, stated;
        const wchar_t* expected;
    } cases[] = {
        { RepresentationClass(RepresentationClass::SVBRDF), false, false, false, L"(SV)BRDF" },
        { RepresentationClass(RepresentationClass::SVBRDF), false, false, true, L"BRDF" },
        { RepresentationClass(RepresentationClass::SVBRDF), false, true, true, L"SVBRDF" },
        { RepresentationClass(RepresentationClass::EnergyPreservingSVBRDF), false, true, true,
            L"EP-SVBRDF" },
        { RepresentationClass(RepresentationClass::Layered), true, false, false,
            L"Layered (Deprecated)" },
        { RepresentationClass(RepresentationClass::CarPaint), true, false, false,
            L"CPA (Deprecated)" },
        { RepresentationClass(RepresentationClass::Volumetric), true, false, false, L"Volumetric" },
        { RepresentationClass(RepresentationClass::TransmissiveLayered), false, false, false,
            L"Transmissive Layered" },
        { RepresentationClass(std::wstring(L"Future")), true, false, false, L"own text" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeRepresentationTypeText(
                      c.representationClass, L"own text", c.markDeprecated, c.varying, c.stated)
                      .untranslated(),
            c.expected)
            << c.expected;
    }
    EXPECT_TRUE(getRepresentationTypeText(nullptr, false, false, false).isEmpty());
}

/*
 * Exercises material descriptors: picking thumbnails, matching paths, comparing, cloning and
 * selecting a representation. Path tests and equality go through the origin set on a descriptor,
 * so many cases attach one before asking anything. Layers and thumbnail lists are held by shared
 * pointer, which is why several checks compare pointers and not contents. One case writes a real
 * file into a scratch folder, because representation descriptions are read from a material node.
 */
#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <miravel/mview/DiffuseMaterial.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QMetaType>

using namespace Libraries::Materials::Descriptor;
using Libraries::Materials::Thumbnails::EThumbnailType;
using Libraries::Materials::Thumbnails::Thumbnail;
using Libraries::Materials::Thumbnails::ThumbnailPtr;

namespace {

const EThumbnailType defaultType(EThumbnailType::Default);
const EThumbnailType customType(EThumbnailType::Custom);

// The pixels are never filled in, since the tests look at size and identity alone. No type is set
// here: addThumbnail takes it as an argument.
ThumbnailPtr square(std::size_t side)
{
    lumf::resource::PreviewImage::Texture pixels(side, side, 1, 3);
    return std::make_shared<Thumbnail>(
        lumf::resource::makePreviewImage(std::move(pixels), { 10, 10 },
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E()));
}

std::shared_ptr<SingleMaterialDescriptor> inFile(const std::filesystem::path& path)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>(path, "m"));
    return descriptor;
}

} // namespace

TEST(MaterialDescriptor, TheBestThumbnailIsTheNearestNotSmallerOne)
{
    SingleMaterialDescriptor descriptor;
    const ThumbnailPtr small = square(48);
    const ThumbnailPtr large = square(256);
    descriptor.addThumbnail(small, defaultType);
    descriptor.addThumbnail(large, defaultType);
    // The measure is the sum of the squared differences in width and height, with 100,000 on top
    // for a thumbnail smaller than the request. Side 256 gives 2 * 156 * 156 = 48,672; side 48
    // gives 2 * 52 * 52 = 5,408, hence 105,408, and loses although it is nearer in pixels.
    EXPECT_EQ(descriptor.getBestThumbnail(100, 100), large); // 48,672 against 105,408
    EXPECT_EQ(descriptor.getBestThumbnail(40, 40), small); // 128
    EXPECT_EQ(descriptor.getThumbnails(customType), nullptr);
    EXPECT_EQ(descriptor.getBestThumbnail(40, 40, customType), nullptr);

    // setThumbnail replaces the list other holders keep.
    const auto clone = descriptor.clone();
    descriptor.setThumbnail(small, defaultType);
    EXPECT_EQ(clone->getThumbnails(defaultType)->size(), 2u);
    EXPECT_EQ(descriptor.getThumbnails(defaultType)->size(), 1u);

    auto mixed = std::make_shared<ThumbnailList>();
    const ThumbnailPtr custom = square(8);
    // setThumbnails takes no type argument and sorts by the type field of each thumbnail, so the
    // field must be set before that call.
    custom->type = customType;
    mixed->push_back(ov::not_null<ThumbnailPtr>(custom));
    mixed->push_back(ov::not_null<ThumbnailPtr>(large));
    // Null leaves the present thumbnails alone, so the one set above remains. An empty list,
    // further down, clears the map: the two are not interchangeable.
    descriptor.setThumbnails(nullptr);
    EXPECT_EQ(descriptor.getThumbnails(defaultType)->size(), 1u);
    descriptor.setThumbnails(mixed);
    EXPECT_EQ(descriptor.getThumbnails(customType)->front().get(), custom);
    EXPECT_EQ(descriptor.getThumbnails(defaultType)->front().get(), large);
    descriptor.setThumbnails(std::make_shared<ThumbnailList>());
    EXPECT_TRUE(descriptor.getThumbnailMap().empty());
    descriptor.addThumbnail(nullptr, defaultType);
    EXPECT_EQ(descriptor.getBestThumbnail(1, 1), nullptr);
}

// Folder tests also reach into subfolders, so /data/s/x.lumf lies in /data. The file test ignores
// case in the directory part as well.
TEST(MaterialDescriptor, FoldersCompareExactlyWhileFilesIgnoreCase)
{
    const struct {
        const char* file;
        bool inFolder;
    } cases[] = { { "/data/x.lumf", true }, { "/data/s/x.lumf", true }, { "/Data/x.lumf", false },
        { "/x.lumf", false } };
    for (const auto& c : cases)
        EXPECT_EQ(inFile(c.file)->isInFolder("/data"), c.inFolder) << c.file;
    EXPECT_TRUE(inFile("/data/X.LUMF")->isFromFile("/DATA/x.lumf"));
    EXPECT_EQ(inFile("/data/x.lumf")->getFileName(), "x.lumf");
    MaterialSlotDescriptor slot;
    EXPECT_TRUE(slot.getFileName().empty());
    EXPECT_FALSE(slot.isInFolder("/"));
    EXPECT_FALSE(slot.isFromFile("/data/x.lumf"));
}

TEST(MaterialDescriptor, EqualityComparesTypeOriginAndForSceneMaterialsTheRendererMaterial)
{
    const auto a = inFile("/d/A.lumf");
    const auto b = inFile("/d/a.lumf");
    EXPECT_TRUE(a->equals(b.get()));
    EXPECT_FALSE(a->equals(nullptr));
    // Equality is not reflexive here: a single material without an origin differs even from
    // itself, so a search using equals cannot find it.
    SingleMaterialDescriptor withoutOrigin;
    EXPECT_FALSE(withoutOrigin.equals(&withoutOrigin));
    LayeredPartialMaterialDescriptor layer;
    layer.setOrigin(std::make_shared<LumfFileMaterialOrigin>("/d/a.lumf", "m"));
    EXPECT_FALSE(a->equals(&layer)) << "type codes differ";

    // These scene origins are built without a path or name, so the renderer material has to tell
    // the descriptors apart. With none on either side they are equal; with a separate object on
    // each side they differ.
    SingleMaterialDescriptor sceneA;
    SingleMaterialDescriptor sceneB;
    sceneA.setOrigin(std::make_shared<SceneFileOrigin>());
    sceneB.setOrigin(std::make_shared<SceneFileOrigin>());
    EXPECT_TRUE(sceneA.equals(&sceneB));
    sceneA.setMaterialData(std::make_shared<MIRAVEL::mview::DiffuseMaterial>());
    sceneB.setMaterialData(std::make_shared<MIRAVEL::mview::DiffuseMaterial>());
    EXPECT_FALSE(sceneA.equals(&sceneB));

    MaterialSlotDescriptor slotA;
    MaterialSlotDescriptor slotB;
    EXPECT_TRUE(slotA.equals(&slotB)) << "no origins, both without a material";
    slotA.setMaterial(std::make_shared<MIRAVEL::mview::DiffuseMaterial>());
    EXPECT_FALSE(slotA.equals(&slotB));
}

TEST(MaterialDescriptor, ClonesKeepTheirClassAndShareWhatTheyShare)
{
    auto multi = std::make_shared<MultiLayeredMaterialDescriptor>();
    multi->setName(L"layers");
    multi->setOrigin(std::make_shared<LumfMultiLayeredFileOrigin>("/d/m.lumf", "top"));
    multi->setLayers(std::make_shared<std::vector<MaterialDescriptorPtr>>());
    multi->setSyncParameters(
        std::make_shared<MaterialSyncParameters>(MaterialSyncParameters { L"s", 5 }));
    multi->setApproved(true);
    multi->setMeasurementSummaries(
        { { L"a", {}, L"X 1" }, { L"b", {}, L"X 1" }, { L"c", {}, L"" } });
    // clone() returns a base pointer, so the cast proves that the class was kept. Layers stay
    // shared with the original, while origin and sync parameters become separate objects with
    // equal content.
    const auto copy = std::dynamic_pointer_cast<MultiLayeredMaterialDescriptor>(multi->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTypeCode(), 3);
    EXPECT_EQ(copy->getLayers(), multi->getLayers());
    EXPECT_NE(copy->getOrigin(), multi->getOrigin());
    EXPECT_TRUE(copy->equals(multi.get()));
    EXPECT_NE(copy->getSyncParameters(), multi->getSyncParameters());
    EXPECT_EQ(copy->getSyncParameters()->value, 5);
    EXPECT_EQ(copy->getApproved(), std::optional<bool>(true));
    EXPECT_EQ(copy->getName(), L"layers");
    // Summaries are grouped by their third field: a and b share a value and count 2, while c
    // counts 1 under its own key.
    const std::map<std::wstring, int> counts = { { L"", 1 }, { L"X 1", 2 } };
    EXPECT_EQ(copy->getInstrumentCounts(), counts);

    const auto combined = multi->toLayeredCombinedDescriptor();
    EXPECT_EQ(combined->getTypeCode(), 4);
    EXPECT_EQ(combined->getOrigin()->getTypeCode(), MaterialOrigin::LumfFileMaterial);
    EXPECT_TRUE(std::dynamic_pointer_cast<LumfFileOrigin>(combined->getOrigin())
                    ->getLastWriteTime()
                    .is_not_a_date_time());

    // Catches a clone() inherited from another class, which would report the wrong type code. The
    // unsupported descriptor must stay second, because the checks below read it as kinds[1].
    const std::vector<MaterialDescriptorPtr> kinds = { std::make_shared<SingleMaterialDescriptor>(),
        std::make_shared<UnsupportedMaterialDescriptor>("/d/x.tar.gz"),
        std::make_shared<MaterialCatalogDescriptor>(),
        std::make_shared<LayeredCombinedMaterialDescriptor>(),
        std::make_shared<LayeredPartialMaterialDescriptor>(),
        std::make_shared<MaterialSlotDescriptor>(),
        std::make_shared<FileSystemFolderDescriptor>() };
    for (const auto& kind : kinds)
        EXPECT_EQ(kind->clone()->getTypeCode(), kind->getTypeCode());
    EXPECT_EQ(kinds[1]->getName(), L"x.tar");
    EXPECT_EQ(kinds[1]->getOrigin()->getTypeCode(), MaterialOrigin::UnsupportedFile);
}

TEST(MaterialDescriptor, RepresentationIndexOutsideTheDescriptionsIsZero)
{
    SingleMaterialDescriptor descriptor;
    // With no descriptions loaded, even 1 ends as 0 and nothing is selected. An index of 0
    // therefore does not prove that a representation exists.
    for (const int index : { -1, 0, 1, 7 }) {
        descriptor.setRepresentationIndex(index);
        EXPECT_EQ(descriptor.getRepresentationIndex(), 0) << index;
    }
    EXPECT_FALSE(descriptor.getSelectedRepresentationDescription());
    descriptor.touch();
    EXPECT_GT(descriptor.getLastUseTime(), 0);
}

TEST(MaterialDescriptor, RepresentationIndexSelectsAmongTheFilesDescriptions)
{
    // Locals are destroyed in reverse order, so declaring the folder first lets it outlive the
    // file object created inside it.
    MIRAVEL::utils::test::ScratchFolder scratch;
    lumf::LumfFile file(scratch / "representations.lumf", true, false, false);
    ASSERT_TRUE(file.isOpen());
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(true)->createChild(
        "M", lumf::LumfMaterialNode::staticTypeKey(), false));
    ASSERT_TRUE(material);
    auto* representations = material->getRepresentationsNode(true);
    for (int index = 0; index < 3; ++index) {
        lumf::LumfBaseNode* representation = representations->createChild(
            std::to_string(index), lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
        ASSERT_TRUE(representation);
        ASSERT_TRUE(representation->writeStringData(
            "RepresentationDescription", L"R" + std::to_wstring(index)));
    }

    SingleMaterialDescriptor descriptor;
    descriptor.setMaterialDescription(lumf::resource::MaterialDescription(*material, 1));
    ASSERT_EQ(descriptor.getRepresentationDescriptions().size(), 3u);
    EXPECT_EQ(descriptor.getMaterialName(), "M");

    // Three descriptions make 0 to 2 the valid range. Index 3, one past the end, falls back to 0
    // and is not clamped to 2; -1 does the same.
    const struct {
        int index;
        int stored;
    } cases[] = { { 2, 2 }, { 1, 1 }, { 3, 0 }, { -1, 0 }, { 0, 0 } };
    for (const auto& [index, stored] : cases) {
        // Starting from 2 makes the fallback visible: for 3 the stored index has to move to 0, so
        // a call that was merely ignored would fail.
        descriptor.setRepresentationIndex(2); // something else first
        descriptor.setRepresentationIndex(index);
        EXPECT_EQ(descriptor.getRepresentationIndex(), stored) << index;
        const auto selected = descriptor.getSelectedRepresentationDescription();
        ASSERT_TRUE(selected) << index;
        EXPECT_EQ(selected->getDescription(), L"R" + std::to_wstring(stored)) << index;
    }
    const auto copy = std::dynamic_pointer_cast<SingleMaterialDescriptor>(descriptor.clone());
    EXPECT_EQ(copy->getSelectedRepresentationDescription()->getDescription(), L"R0");
}

TEST(MaterialDescriptor, PointersAreMetaTypesUnderTheirNames)
{
    // QMetaType::type looks a type up by name and gives UnknownType for one it does not know, so
    // registration has to come first and use these names, namespaces included.
    registerDescriptorMetaTypes();
    EXPECT_NE(QMetaType::type("Libraries::Materials::Descriptor::MaterialDescriptorPtr"),
        QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("Libraries::Materials::Descriptor::MaterialDescriptorListPtr"),
        QMetaType::UnknownType);
}

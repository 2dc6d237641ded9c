/*
 * Checks how a material in a LUMF file orders and prefers its representations, how the file's
 * version follows from theirs, and how queries walk between nodes, materials, representations and
 * resource collections. Tests mostly build a small file in a scratch folder through addMaterial
 * and addRepresentation, then question the same node tree or, once the file object is gone, what
 * is on disk. That second kind needs the writer's scope to end before dumpedVersion or fileBytes
 * looks at the path. The last test starts from a copied fixture instead and reads it both eagerly
 * and lazily.
 */
#include "LogCapture.h"
#include "MaterialTestSupport.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

#include <H5Tpublic.h>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::LumfMaterialNode;
using lumf::LumfRepresentationNode;
using lumf::LumfVersion;
using lumf::test::addMaterial;
using lumf::test::addRepresentation;
using lumf::test::dumpedVersion;
using MIRAVEL::utils::test::ScratchFolder;
using Versions = std::vector<std::optional<LumfVersion>>;

namespace {

const std::string svbrdfName = "com.orvane.Svbrdf";

// Adds in list order, so position i of `versions` becomes the child named i of a fresh material;
// an empty optional leaves that child without a version. ASSERT_NE returns from the function it
// stands in, which is why this helper returns void.
void addRepresentations(LumfMaterialNode& material, const Versions& versions)
{
    for (const auto& version : versions)
        ASSERT_NE(addRepresentation(material, svbrdfName, version), nullptr);
}

} // namespace

// The order of the list and the choice from it are separate rules. Without a usable stored index
// the order is by falling version, ties by rising index; a usable one moves its entry to the
// front. The preferred representation is the first in that order that has a version and is not too
// new, so it need not be the front one.
TEST(Material, RepresentationsArePreferredByStoredIndexElseByVersion)
{
    struct Case {
        const char* what;
        Versions versions;
        std::optional<std::int32_t> storedIndex;
        std::vector<std::uint64_t> order;
        std::optional<std::uint64_t> preferred;
    };
    const LumfVersion v120 { 1, 2, 0 }, v190 { 1, 9, 0 }, v200 { 2, 0, 0 }, v110 { 1, 1, 0 };
    // Versions 1.2.0, 1.9.0, 1.2.0 give the order 1, 0, 2. With 2.0.0 and 1.1.0 the order stays 0,
    // 1, yet 1 is preferred because 2.0.0 is passed over. In the same way a stored index of 0 puts
    // an unversioned entry in front without making it preferred.
    const Case cases[] = {
        { "by version, ties in index order", { v120, v190, v120 }, {}, { 1, 0, 2 }, 1 },
        { "stored index moves to the front", { v120, v120 }, 1, { 1, 0 }, 1 },
        { "stored index past the end", { v120, v120 }, 5, { 0, 1 }, 0 },
        { "negative stored index", { v120, v190 }, -1, { 1, 0 }, 1 },
        { "too new is never preferred", { v200, v110 }, {}, { 0, 1 }, 1 },
        { "unversioned is never preferred", { std::nullopt, v110 }, 0, { 0, 1 }, 1 },
        { "only an unversioned one", { std::nullopt }, {}, { 0 }, {} },
        { "no representations", {}, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        LumfFile file((scratch / "m.lumf").string(), false, false, false);
        LumfMaterialNode* material = addMaterial(file, "m");
        ASSERT_NE(material, nullptr);
        addRepresentations(*material, c.versions);
        // The case with -1 ends up without a stored index and falls back to the version order,
        // whereas 5 is stored but matches no entry and is ignored on reading.
        if (c.storedIndex)
            material->setIndexOfPreferredRepresentation(*c.storedIndex);
        EXPECT_EQ(material->getRepresentationList(), c.order);
        LumfRepresentationNode* preferred = material->getPreferredRepresentation();
        // The overload that takes a ready list must agree with the one that takes none.
        EXPECT_EQ(material->getPreferredRepresentation(c.order), preferred);
        if (c.preferred)
            EXPECT_EQ(preferred, lumf::getRepresentation(*material, *c.preferred));
        else
            EXPECT_EQ(preferred, nullptr);
    }
}

// The index is kept as a rank 1 dataset of one int32 for which getDataType reports nothing set. It
// is not checked against the representations: 3 is accepted by a material that has none.
TEST(Material, StoredPreferredIndexIsAPlainScalarAndNegativeRemovesIt)
{
    ScratchFolder scratch;
    LumfFile file((scratch / "m.lumf").string(), false, false, false);
    LumfMaterialNode* material = addMaterial(file, "m");
    material->setIndexOfPreferredRepresentation(3);
    std::int32_t stored = 0;
    EXPECT_EQ(material->getDataRank("IndexOfPreferredRepresentation"), 1);
    ASSERT_TRUE(material->readData("IndexOfPreferredRepresentation", &stored, 1, H5T_NATIVE_INT32));
    EXPECT_EQ(stored, 3);
    EXPECT_FALSE(material->getDataType("IndexOfPreferredRepresentation").isSet());
    // Passing -1 deletes the dataset instead of storing the number, so a reader finds either an
    // index or nothing.
    material->setIndexOfPreferredRepresentation(-1);
    EXPECT_FALSE(material->hasData("IndexOfPreferredRepresentation"));
}

// updateVersion stamps the file with the lowest version found among the representations of all
// materials, but not below a floor that depends on the first representation.
TEST(Material, FileVersionFollowsTheLeastDemandingRepresentation)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    struct Case {
        const char* what;
        std::vector<Versions> materials;
        const char* stamp;
    };
    const LumfVersion v180 { 1, 8, 0 }, v130 { 1, 3, 0 }, v140 { 1, 4, 0 }, v100 { 1, 0, 0 },
        v050 { 0, 5, 0 }, v005 { 0, 0, 5 };
    // 1.8.0 and 1.3.0 in one material give 1.3.0, and the minimum runs across materials in the
    // same way. 0.5.0 is lifted to 1.0.0 when 1.0.0 comes first, but to 1.1.0 when 1.8.0 comes
    // first. A missing version and 0.0.5 are left out, so 1.4.0 from the other material decides.
    const Case cases[] = {
        { "one material", { { v180, v130 } }, "1.3.0" },
        { "two materials", { { v180 }, { v140 } }, "1.4.0" },
        { "no materials", {}, "1.0.0" },
        { "first at 1.0.0 keeps the floor", { { v100, v050 } }, "1.0.0" },
        { "first above 1.0.0 raises the floor", { { v180, v050 } }, "1.1.0" },
        { "unversioned and tiny versions count for nothing", { { std::nullopt, v005 }, { v140 } },
            "1.4.0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const auto path = scratch / "v.lumf";
        {
            LumfFile file(path.string(), false, false, false);
            for (std::size_t m = 0; m < c.materials.size(); ++m) {
                LumfMaterialNode* material = addMaterial(file, "m" + std::to_string(m));
                ASSERT_NE(material, nullptr);
                addRepresentations(*material, c.materials[m]);
            }
            // No case expects 1.9.0, so the stamp found later must come from updateVersion;
            // without materials it even goes down, from 1.9.0 to 1.0.0.
            file.setVersion({ 1, 9, 0 });
            file.updateVersion();
        }
        EXPECT_EQ(dumpedVersion(path, scratch), c.stamp);
    }
}

TEST(Material, SettingARepresentationVersionCanUpdateTheFile)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    ScratchFolder scratch;
    const auto path = scratch / "v.lumf";
    {
        LumfFile file(path.string(), false, false, false);
        LumfMaterialNode* material = addMaterial(file, "m");
        LumfRepresentationNode* representation = addRepresentation(*material, svbrdfName, {});
        // The last argument, true here and false in addRepresentation, makes setVersion bring the
        // file's version up to date as well. No updateVersion call follows, yet the dump shows
        // 1.6.1.
        representation->setVersion({ 1, 6, 1 }, false, true);
        EXPECT_EQ(file.getRepresentation("m", 0), representation);
        // An index past the end and an unknown material name both give null.
        EXPECT_EQ(file.getRepresentation("m", 1), nullptr);
        EXPECT_EQ(file.getRepresentation("other", 0), nullptr);
    }
    EXPECT_EQ(dumpedVersion(path, scratch), "1.6.1");
}

// Version queries go by the group found at an index and not by its class, so a child that is no
// representation node still takes part once it stores a version.
TEST(Material, RepresentationVersionOfAGroupOfAnotherClass)
{
    ScratchFolder scratch;
    LumfFile file((scratch / "m.lumf").string(), false, false, false);
    LumfMaterialNode* material = addMaterial(file, "m");
    addRepresentation(*material, svbrdfName, LumfVersion { 1, 5, 0 });
    LumfBaseNode* other
        = material->getRepresentationsNode(false)->createChild("1", "com.orvane.Regular", false);
    ASSERT_NE(other, nullptr);
    // A group without a stored version answers -1, -1, -1, and so does index 2, where there is no
    // child; the value alone does not tell the two apart.
    EXPECT_EQ(lumf::getRepresentationVersion(*material, 1), (LumfVersion { -1, -1, -1 }));
    other->writeVersionData("Version", 1, 2, 0);
    EXPECT_EQ(lumf::getRepresentationVersion(*material, 1), (LumfVersion { 1, 2, 0 }));
    // The 1.2.0 of the other group undercuts the 1.5.0 of representation 0, although
    // getRepresentation gives null for that group.
    EXPECT_EQ(lumf::getMinimumRepresentationVersion(*material), (LumfVersion { 1, 2, 0 }));
    EXPECT_EQ(lumf::getRepresentation(*material, 1), nullptr);
    EXPECT_EQ(lumf::getRepresentationVersion(*material, 2), (LumfVersion { -1, -1, -1 }));
}

// A child with the right name but the wrong class counts as missing while the accessor may not
// create. With creation allowed it is replaced, contents included, by an empty node of the
// expected class.
TEST(Material, AccessorsReplaceAChildOfAnotherClassOnlyWhenCreating)
{
    ScratchFolder scratch;
    LumfFile file((scratch / "m.lumf").string(), false, false, false);
    LumfMaterialNode* material = addMaterial(file, "m");
    LumfBaseNode* impostor
        = material->createChild("com.orvane.Representations", "com.orvane.Regular", false);
    // This inner child makes the replacement visible: a count of 0 children further down shows
    // that nothing was carried over.
    ASSERT_NE(impostor->createChild("inside", "com.orvane.Regular", false), nullptr);

    EXPECT_EQ(material->getRepresentationsNode(false), nullptr);
    EXPECT_EQ(lumf::getNumRepresentations(*material), 0u);
    auto* representations = material->getRepresentationsNode(true);
    ASSERT_NE(representations, nullptr);
    EXPECT_EQ(representations->getNumChildren(), 0u);
    EXPECT_EQ(lumf::getRepresentationsNode(*material), representations);

    // The edit data: two levels below the tool collection, each made on request.
    EXPECT_EQ(lumf::findEditInputResourcesNodeOf(*material), nullptr);
    EXPECT_EQ(material->getMiravelEditNode(false), nullptr);
    // One call builds the missing levels of the path checked below, from the tool collection down
    // to InputResources.
    lumf::LumfResourceCollectionNode* input = lumf::getEditInputResourcesNodeOf(*material, true);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getPath(),
        "/com.orvane.Materials/m/com.orvane.Miravel/miravel.edit/EditInProgress/InputResources");
    // The query also works from deep inside the material, here from the very node it finds.
    EXPECT_EQ(lumf::findEditInputResourcesNodeOf(*input), input);
    lumf::LumfMiravelEditNode* edit = material->findMiravelEditNode();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(lumf::getEditInputResourcesNode(*edit), input);

    // A regular "InputResources" is missing until creation replaces it.
    lumf::LumfRegularNode* inProgress = lumf::getEditInProgressNode(*edit);
    // The proper node has to go first, so that its name is free for a node of the wrong class.
    ASSERT_TRUE(inProgress->removeChild("InputResources"));
    inProgress->createChild("InputResources", "com.orvane.Regular", false);
    EXPECT_EQ(lumf::getEditInputResourcesNode(*edit), nullptr);
    EXPECT_NE(edit->getEditInputResources(true), nullptr);
}

// On a file opened read-only, accessors asked to create return null, and the setters change
// nothing and do not throw.
TEST(Material, ReadOnlyFilesCreateNothing)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    {
        LumfFile file(path.string(), false, false, false);
        addMaterial(file, "m");
    }
    // Read after the writing object is gone, so these are the bytes of the finished file.
    const std::string before = lumf::test::fileBytes(path);
    {
        lumf::test::LogCapture log;
        LumfFile file(path.string(), false, true, false);
        LumfMaterialNode* material = file.getMaterial("m");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getRepresentationsNode(true), nullptr);
        EXPECT_EQ(material->getResourcesNodeCreating(true), nullptr);
        EXPECT_EQ(lumf::getEditInputResourcesNodeOf(*material, true), nullptr);
        EXPECT_EQ(material->getExampleReflectanceSpectra(true), nullptr);
        material->setIndexOfPreferredRepresentation(1);
        EXPECT_FALSE(material->hasData("IndexOfPreferredRepresentation"));
        // The version stamp must stay as well. The bytes are compared after this object is gone,
        // so a write made on closing would show too.
        file.updateVersion();
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

TEST(Material, WaysFromANodeToItsMaterialAndRepresentation)
{
    ScratchFolder scratch;
    LumfFile file((scratch / "m.lumf").string(), false, false, false);
    LumfMaterialNode* material = addMaterial(file, "m");
    LumfRepresentationNode* representation = addRepresentation(*material, svbrdfName, {});
    LumfBaseNode* inside = representation->createChild("data", "com.orvane.Regular", false);

    // getEnclosingMaterial looks above the given node, so a material has none, whereas
    // getMaterialNode and getRepresentationNodeOf accept the node itself as the answer.
    EXPECT_EQ(lumf::getEnclosingMaterial(*material), nullptr);
    EXPECT_EQ(lumf::getMaterialNode(*material), material);
    EXPECT_EQ(lumf::getMaterialNode(*inside), material);
    EXPECT_EQ(lumf::getRepresentationNodeOf(*inside), representation);
    EXPECT_EQ(lumf::getRepresentationNodeOf(*representation), representation);
    EXPECT_EQ(lumf::getRepresentationNodeOf(*material), nullptr);
    // Asking does not create: the answer stays null until the creating variant has run.
    EXPECT_EQ(lumf::getMaterialResourcesNode(*inside), nullptr);
    auto* resources = lumf::getMaterialResourcesNodeCreating(*inside, true);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(lumf::getMaterialResourcesNode(*inside), resources);
    // The file's resource collection is separate from the material's. Creating the material's one
    // just above has left this one missing.
    EXPECT_EQ(LumfFile::findResourcesNodeFor(inside), nullptr);
    lumf::LumfResourceCollectionNode* fileResources = LumfFile::getResourcesNodeFor(inside, true);
    ASSERT_NE(fileResources, nullptr);
    EXPECT_EQ(fileResources, file.findResourcesNode());
    EXPECT_EQ(LumfFile::findResourcesNodeFor(inside), fileResources);

    // Example spectra count only with a non-empty "Data".
    EXPECT_FALSE(lumf::hasExampleReflectanceSpectra(*material));
    lumf::LumfSpectrumArrayNode* spectra = material->getExampleReflectanceSpectra(true);
    ASSERT_NE(spectra, nullptr);
    EXPECT_FALSE(lumf::hasExampleReflectanceSpectra(*material));
    // With an extent of 0 the dataset exists but has no values to pass, hence the null buffer, and
    // the query must still say no.
    const std::uint64_t empty = 0;
    spectra->writeData("Data", nullptr, H5T_NATIVE_FLOAT, sizeof(float), 1, &empty);
    EXPECT_FALSE(lumf::hasExampleReflectanceSpectra(*material));
    const float values[] = { 0.25f, 0.5f };
    const std::uint64_t two = 2;
    spectra->writeData("Data", values, H5T_NATIVE_FLOAT, sizeof(float), 1, &two);
    EXPECT_TRUE(lumf::hasExampleReflectanceSpectra(*material));
}

TEST(Material, ReadsWhatAnotherWriterStored)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    ScratchFolder scratch;
    const auto path = scratch / "material.lumf";
    // The last block opens the file for writing, so the test works on a copy and leaves the
    // fixture as it is.
    std::filesystem::copy_file(LUMF_MATERIAL_FIXTURE, path);
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy ? "lazy" : "eager");
        LumfFile file(path.string(), false, true, lazy);
        ASSERT_TRUE(file.isOpen());
        LumfMaterialNode* m = file.getMaterial("m");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRepresentationList(), (std::vector<std::uint64_t> { 0, 2, 1 }));
        // Representation 0 leads the order but is passed over, so the next one, 2, is preferred.
        // In material "n" below, the front entry 1 is also the preferred one.
        EXPECT_EQ(m->getPreferredRepresentation(), file.getRepresentation("m", 2));
        EXPECT_EQ(lumf::getMinimumRepresentationVersion(*m), (LumfVersion { 1, 1, 0 }));

        // The result of the lookup is dereferenced, so the material and the index must exist in
        // the fixture.
        const auto classOf = [&](const char* material, std::size_t index, bool askParent) {
            return lumf::getRepresentationClass(
                *file.getRepresentation(material, index), askParent);
        };
        EXPECT_EQ(classOf("m", 0, false), lumf::RepresentationClass::CarPaint2);
        EXPECT_EQ(classOf("m", 1, false), lumf::RepresentationClass::SVBRDF);
        // A class that is not recognised keeps its stored text and reports isSetButUnknown, which
        // sets it apart from a class that is not set at all, as in representation 1 of "n".
        EXPECT_EQ(classOf("m", 2, false).wstring(), L"cpa2");
        EXPECT_TRUE(classOf("m", 2, false).isSetButUnknown());
        EXPECT_EQ(classOf("n", 0, false), lumf::RepresentationClass::CarPaint);
        EXPECT_FALSE(classOf("n", 1, false).isSet());
        EXPECT_FALSE(lumf::hasLayeredRepresentation(*m)); // its layered one says "cpa2"

        LumfBaseNode* ggx = file.getNodeByPath(
            "com.orvane.Materials/m/com.orvane.Representations/1/com.orvane.Operands/0");
        auto* model = dynamic_cast<LumfRepresentationNode*>(ggx);
        ASSERT_NE(model, nullptr);
        // This operand sits inside representation 1 of "m". With askParent it reports that
        // representation's class, SVBRDF; without it, its own, GGXSpecularModel.
        EXPECT_EQ(lumf::getRepresentationClass(*model, true), lumf::RepresentationClass::SVBRDF);
        EXPECT_EQ(lumf::getRepresentationClass(*model, false).wstring(), L"GGXSpecularModel");

        LumfMaterialNode* n = file.getMaterial("n");
        EXPECT_EQ(n->getRepresentationList(), (std::vector<std::uint64_t> { 1, 0 }));
        EXPECT_EQ(n->getPreferredRepresentation(), file.getRepresentation("n", 1));
    }
    {
        // The read-only objects ended with their loop passes, so this test no longer has the path
        // open when it opens it for writing.
        LumfFile file(path.string(), false, false, false);
        file.updateVersion();
    }
    // m needs 1.1.0 at least, n 1.3.0; the least demanding wins.
    EXPECT_EQ(dumpedVersion(path, scratch), "1.1.0");
}

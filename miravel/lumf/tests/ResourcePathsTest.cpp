/*
 * Checks how a resource path is resolved from a node through up to three scopes, the input
 * resources of an enclosing edit, the resources of the material and those of the file, and how
 * absent collections and scopes are made on request. Tests that just look things up open the
 * fixture read-only, while the creating ones work on a writable copy in a scratch folder. Nodes
 * are compared by their paths as text. After creating, the library's file object is gone before a
 * Python script lists the groups, so the stored result is checked without the library's own
 * reader.
 */
#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::ResourceLocation;
using MIRAVEL::utils::test::ScratchFolder;
using Kind = ResourceLocationBase;

namespace {

// Places in the fixture written by make_resource_scopes_fixture.py.
const std::string globalResources = "/com.orvane.Resources";
// The constants below are built from earlier ones, and globals of one file are initialised in the
// order of their definitions, so this order has to stay.
const std::string materialPath = "/com.orvane.Materials/m";
const std::string materialResources = materialPath + "/com.orvane.Resources";
const std::string inputResources
    = materialPath + "/com.orvane.Miravel/miravel.edit/EditInProgress/InputResources";
// Lies beside InputResources, not below it, so that scope can be reached from here only by way of
// the enclosing edit.
const std::string insideEdit
    = materialPath + "/com.orvane.Miravel/miravel.edit/EditInProgress/Work/op";
// In the same material as the edit, but on another branch of the tree.
const std::string outsideEdit = materialPath + "/com.orvane.Representations/0";
// This material starts without resources and without an edit node, so lookups from it fall through
// to the file and the creating test has everything to make.
const std::string bareMaterial = "/com.orvane.Materials/bare";
const std::string outsideBare = bareMaterial + "/com.orvane.Representations/0";

std::filesystem::path copyScopesFixture(const ScratchFolder& scratch)
{
    // The creating tests would otherwise change the fixture that the other tests read. copy_file
    // fails if the target exists, so a scratch folder takes one copy.
    const auto target = scratch / "scopes.lumf";
    std::filesystem::copy_file(LUMF_RESOURCE_SCOPES_FIXTURE, target);
    return target;
}

/// The groups below `group` of a file as h5py sees them, "path key" lines.
std::string listGroups(
    const std::filesystem::path& file, const std::string& group, const ScratchFolder& scratch)
{
    // Runs the script through a command line. The group is put between plain single quotes, so it
    // must not contain one itself; its path may hold other characters special to a shell.
    return MIRAVEL::utils::test::capture(std::string("'") + LUMF_PYTHON + "' '"
            + LUMF_RESOURCE_SCOPES_SCRIPT + "' list " + MIRAVEL::utils::test::quoted(file) + " '"
            + group + "'",
        scratch.path());
}

// Lets a failed lookup stand in the tables of expected paths, and makes a failed check print paths
// instead of addresses.
std::string pathOf(const LumfBaseNode* node)
{
    return node ? node->getPath() : "null";
}

// Turns the output parameter of splitNodePath into a result, so a path can be split right in an
// argument list.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> result;
    lumf::splitNodePath(path, result);
    return result;
}

/// The fixture opened read-only, eagerly or lazily (children read on demand).
struct ScopesFixture {
    // The third argument of the file opens it read-only and the fourth makes it lazy; the creating
    // tests pass false for both.
    explicit ScopesFixture(bool lazy)
        : file(LUMF_RESOURCE_SCOPES_FIXTURE, false, true, lazy)
    {
    }

    // Throws instead of returning null, so a fixture that has lost a node fails the test with the
    // path in the message. The reference points into the tree of the file and must not outlive
    // this object.
    LumfBaseNode& node(const std::string& path) const
    {
        LumfBaseNode* found = file.getNodeByPath(path);
        if (!found)
            throw std::runtime_error("fixture lacks " + path);
        return *found;
    }

    LumfFile file;
};

} // namespace

TEST(ResourcePaths, ScopesAreSearchedInOrder)
{
    const ScopesFixture scopes(false);
    ASSERT_TRUE(scopes.file.isOpen());
    // "Color" is in all three scopes, "Level" is not in the edit's, and "OnlyGlobal" is in the
    // file's alone, so the rows stop at different depths of the search. From insideEdit, "Level"
    // misses in the input resources and is then found in the material's. The bare material has no
    // scope of its own, and a start in the file's resources has no material at all, so both go to
    // the file.
    const struct {
        const std::string& from;
        const char* path;
        std::string found;
    } cases[] = {
        // Inside an edit node the edit's input resources come first ...
        { insideEdit, "Color", inputResources + "/Color" },
        { insideEdit, "Level", materialResources + "/Level" },
        { insideEdit, "OnlyGlobal", globalResources + "/OnlyGlobal" },
        // ... outside one they are never looked at.
        { outsideEdit, "Color", materialResources + "/Color" },
        { materialPath, "Color", materialResources + "/Color" },
        { outsideEdit, "OnlyGlobal", globalResources + "/OnlyGlobal" },
        { outsideBare, "Color", globalResources + "/Color" },
        { globalResources, "Color", globalResources + "/Color" },
        { outsideEdit, "Missing", "null" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(lumf::findResourceByPath(scopes.node(c.from), c.path)), c.found)
            << c.path << " from " << c.from;
}

TEST(ResourcePaths, PathSyntaxEagerAndLazy)
{
    // Either slash separates, and repeated, leading or trailing ones add no component. "/"
    // therefore names the first scope itself, while an empty path names nothing. ".." steps back
    // from a node that was really found: "Flakes/../Color" enters Flakes, returns to the scope and
    // finds Color, but "Flakes/Missing/../Inner" stops at the absent node although Flakes/Inner
    // exists.
    const struct {
        const char* path;
        std::string found;
    } cases[] = {
        { "", "null" },
        { "/", materialResources },
        { "\\//", materialResources },
        { "/Color", materialResources + "/Color" },
        { "Color/", materialResources + "/Color" },
        { "\\Color", materialResources + "/Color" },
        { "Color\\", materialResources + "/Color" },
        { "./Color", materialResources + "/Color" },
        { "Flakes/../Color", materialResources + "/Color" },
        { "Flakes/Inner/../../Color", materialResources + "/Color" },
        { "Sub//Deep\\Leaf", materialResources + "/Sub/Deep/Leaf" },
        // A data resource may hold resources; a plain group may not.
        { "a/b", materialResources + "/a/b" },
        { "g/b", "null" },
        // ".." above a scope leaves the resources; "." and ".." last name nothing.
        { "../Color", "null" },
        { "../com.orvane.Resources/Color", "null" },
        { "Color/.", "null" },
        { "Flakes/..", "null" },
        { "Flakes/Missing/../Inner", "null" },
    };
    for (const bool lazy : { false, true }) {
        // Opened anew for each mode, so the lazy pass does not start with children the eager one
        // has read. The cases within a pass share one file.
        const ScopesFixture scopes(lazy);
        for (const auto& c : cases)
            EXPECT_EQ(pathOf(lumf::findResourceByPath(scopes.node(outsideEdit), c.path)), c.found)
                << c.path << (lazy ? " lazily" : " eagerly");
    }
}

TEST(ResourcePaths, TypedFormsSkipScopesWithoutTheirClass)
{
    const ScopesFixture scopes(false);
    const LumfBaseNode& from = scopes.node(outsideEdit);
    // The material's "Shadowed" is uniform, the file's is data.
    EXPECT_EQ(pathOf(lumf::findResourceByPath(from, "Shadowed")), materialResources + "/Shadowed");
    EXPECT_EQ(
        pathOf(lumf::findUniformNodeByPath(from, "Shadowed")), materialResources + "/Shadowed");
    // The material's node fits the path but not the class, so the search goes on to the file
    // instead of ending there.
    EXPECT_EQ(pathOf(lumf::findDataResource(from, "Shadowed")), globalResources + "/Shadowed");

    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "Level")), materialResources + "/Level");
    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "Global")), globalResources + "/Global");
    // The class is asked of the last node alone: the path leads through the data node "a" to a
    // uniform.
    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "a/b")), materialResources + "/a/b");
    // The name exists in both scopes searched from here, but in neither as a uniform.
    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "Color")), "null");
    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "")), "null");
    EXPECT_EQ(pathOf(lumf::findSpectrumResource(from, "Wavelengths")),
        materialResources + "/Wavelengths");
    EXPECT_EQ(pathOf(lumf::findSpectrumResource(from, "Color")), "null");
    EXPECT_EQ(pathOf(lumf::findDataResource(scopes.node(insideEdit), "Color")),
        inputResources + "/Color");
    EXPECT_EQ(pathOf(lumf::findDataResource(from, "./Sub/Deep/Leaf")),
        materialResources + "/Sub/Deep/Leaf");

    // Scope nodes are collections: only the resource form takes them.
    EXPECT_EQ(pathOf(lumf::findDataResource(from, "/")), "null");
    EXPECT_EQ(pathOf(lumf::findUniformNodeByPath(from, "/")), "null");
    // The bare material has no resources, so the first scope that exists is the file's.
    EXPECT_EQ(pathOf(lumf::findResourceByPath(scopes.node(outsideBare), "/")), globalResources);
}

TEST(ResourcePaths, ScopeNodes)
{
    const ScopesFixture scopes(false);
    // The result is the edit node itself, two levels above "op", not the nearest parent.
    EXPECT_EQ(pathOf(lumf::getEnclosingEditNode(scopes.node(insideEdit))),
        materialPath + "/com.orvane.Miravel/miravel.edit");
    // The scope of the edit counts as inside it too, so a lookup that starts there sees the input
    // resources first.
    EXPECT_TRUE(lumf::isInsideEditNode(scopes.node(inputResources)));
    EXPECT_FALSE(lumf::isInsideEditNode(scopes.node(outsideEdit)));
    // The edit node itself is not inside one.
    EXPECT_FALSE(
        lumf::isInsideEditNode(scopes.node(materialPath + "/com.orvane.Miravel/miravel.edit")));

    // Default depends on where the start lies: the edit's input resources inside an edit, else the
    // material's. InProgress reaches the edit of the material from outside as well. Unlike a path
    // lookup, Default does not fall back to the file's resources, so it is null for the bare
    // material. A location that is unset or has an unknown name gives null too.
    const struct {
        const std::string& from;
        ResourceLocation kind;
        std::string scope;
    } cases[] = {
        { insideEdit, ResourceLocation(Kind::Default), inputResources },
        { outsideEdit, ResourceLocation(Kind::Default), materialResources },
        { outsideEdit, ResourceLocation(Kind::InProgress), inputResources },
        { insideEdit, ResourceLocation(Kind::Material), materialResources },
        { materialPath, ResourceLocation(Kind::Material), materialResources },
        { outsideEdit, ResourceLocation(Kind::File), globalResources },
        { outsideBare, ResourceLocation(Kind::Default), "null" },
        { outsideBare, ResourceLocation(Kind::InProgress), "null" },
        { globalResources, ResourceLocation(Kind::Material), "null" },
        { outsideEdit, ResourceLocation(), "null" },
        { outsideEdit, ResourceLocation(std::wstring(L"Elsewhere")), "null" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathOf(lumf::getResourceScopeNode(scopes.node(c.from), c.kind)), c.scope)
            << c.kind.string() << " from " << c.from;
        // Existing scopes are found alike with create; the file is read-only.
        EXPECT_EQ(
            pathOf(lumf::getOrCreateResourceScopeNode(scopes.node(c.from), c.kind, true)), c.scope)
            << c.kind.string() << " from " << c.from;
    }
}

TEST(ResourcePaths, NavigationWithoutCreation)
{
    const ScopesFixture scopes(false);
    LumfBaseNode& scope = scopes.node(materialResources);
    // The last component is not looked up. The scope has no "Leaf", yet the result is the scope,
    // the node that would hold it.
    EXPECT_EQ(pathOf(lumf::navigateResourcePath(scope, { "Leaf" })), materialResources);
    EXPECT_EQ(pathOf(lumf::navigateResourcePath(scope, components("Sub/Deep/Leaf"))),
        materialResources + "/Sub/Deep");
    // The components before the last must exist, so the absent "New" already ends the walk.
    EXPECT_EQ(pathOf(lumf::navigateResourcePath(scope, components("New/Sub/Leaf"))), "null");
    // Creation on a read-only file is refused.
    EXPECT_EQ(pathOf(lumf::navigateOrCreateResourcePath(scope, components("New/Sub/Leaf"), true)),
        "null");
    // The refused call must leave nothing behind in the tree in memory either.
    EXPECT_EQ(scope.getChild("New"), nullptr);
}

TEST(ResourcePaths, CreatingMakesMissingIntermediateCollections)
{
    ScratchFolder scratch;
    const auto path = copyScopesFixture(scratch);
    {
        // Lives in its own block so that it is destroyed before the script opens the same path;
        // until a file is closed, HDF5 may hold changes in memory.
        LumfFile file(path.string(), false, false, false);
        LumfBaseNode* scope = file.getNodeByPath(materialResources);
        ASSERT_NE(scope, nullptr);
        // Makes "New" and "Sub" but not "Leaf", which is left to the caller; the listing below
        // shows nothing under New/Sub.
        LumfBaseNode* holder
            = lumf::navigateOrCreateResourcePath(*scope, components("New/Sub/Leaf"), true);
        EXPECT_EQ(pathOf(holder), materialResources + "/New/Sub");
        EXPECT_NE(dynamic_cast<lumf::LumfResourceCollectionNode*>(holder), nullptr);
        // Existing resources are walked through, a data node included.
        EXPECT_EQ(
            pathOf(lumf::navigateOrCreateResourcePath(*scope, components("Sub/Deep/X"), true)),
            materialResources + "/Sub/Deep");
        // The data node "a" already has a child "b" and now gets the collection "c" beside it.
        EXPECT_EQ(pathOf(lumf::navigateOrCreateResourcePath(*scope, components("a/c/X"), true)),
            materialResources + "/a/c");

        // Neither a group of another class nor a ".." above the resources is
        // replaced or made: both give null.
        EXPECT_EQ(
            lumf::navigateOrCreateResourcePath(*scope, components("g/x/Leaf"), true), nullptr);
        EXPECT_EQ(
            lumf::navigateOrCreateResourcePath(*scope, components("../x/Leaf"), true), nullptr);
        // "New" exists from the first call. The first ".." returns to the scope, and the second
        // would leave it.
        EXPECT_EQ(lumf::navigateOrCreateResourcePath(*scope, components("New/../../Leaf"), true),
            nullptr);
    }
    // The new groups are New, New/Sub and a/c. The text is compared whole, so it also proves that
    // no "Leaf", "X" or g/x was left by the calls above, and a change to this material in the
    // fixture has to be repeated here.
    EXPECT_EQ(listGroups(path, materialPath, scratch),
        "com.orvane.Miravel com.orvane.Collection<com.orvane.MiravelTool>\n"
        "com.orvane.Miravel/miravel.edit com.orvane.MiravelEdit\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress com.orvane.Regular\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress/InputResources "
        "com.orvane.ResourceCollection\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress/InputResources/Color com.orvane.Data\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress/Work com.orvane.Regular\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress/Work/op com.orvane.Regular\n"
        "com.orvane.Representations com.orvane.Enumeration<com.orvane.Representation>\n"
        "com.orvane.Representations/0 com.orvane.Svbrdf\n"
        "com.orvane.Resources com.orvane.ResourceCollection\n"
        "com.orvane.Resources/Color com.orvane.Data\n"
        "com.orvane.Resources/Flakes com.orvane.ResourceCollection\n"
        "com.orvane.Resources/Flakes/Inner com.orvane.Data\n"
        "com.orvane.Resources/Level com.orvane.Uniform\n"
        "com.orvane.Resources/New com.orvane.ResourceCollection\n"
        "com.orvane.Resources/New/Sub com.orvane.ResourceCollection\n"
        "com.orvane.Resources/Shadowed com.orvane.Uniform\n"
        "com.orvane.Resources/Sub com.orvane.ResourceCollection\n"
        "com.orvane.Resources/Sub/Deep com.orvane.ResourceCollection\n"
        "com.orvane.Resources/Sub/Deep/Leaf com.orvane.Data\n"
        "com.orvane.Resources/Wavelengths com.orvane.Spectrum\n"
        "com.orvane.Resources/a com.orvane.Data\n"
        "com.orvane.Resources/a/b com.orvane.Uniform\n"
        "com.orvane.Resources/a/c com.orvane.ResourceCollection\n"
        "com.orvane.Resources/g com.orvane.Regular\n"
        "com.orvane.Resources/g/b com.orvane.Data\n");
}

TEST(ResourcePaths, CreatingScopesMakesTheGroupsOnTheWay)
{
    ScratchFolder scratch;
    const auto path = copyScopesFixture(scratch);
    {
        LumfFile file(path.string(), false, false, false);
        LumfBaseNode* representation = file.getNodeByPath(outsideBare);
        ASSERT_NE(representation, nullptr);
        // An unset location names no scope, so there is nothing to make even with create set.
        EXPECT_EQ(
            lumf::getOrCreateResourceScopeNode(*representation, ResourceLocation(), true), nullptr);
        // The start is outside an edit, so Default makes the material's own collection and leaves
        // the edit branch alone.
        EXPECT_EQ(pathOf(lumf::getOrCreateResourceScopeNode(
                      *representation, ResourceLocation(Kind::Default), true)),
            bareMaterial + "/com.orvane.Resources");
        const std::string bareInput
            = bareMaterial + "/com.orvane.Miravel/miravel.edit/EditInProgress/InputResources";
        // Four groups are made here: the tool collection, the edit node, EditInProgress and
        // InputResources.
        EXPECT_EQ(pathOf(lumf::getOrCreateResourceScopeNode(
                      *representation, ResourceLocation(Kind::InProgress), true)),
            bareInput);
        // The edit node now exists; a node inside it gets its input resources.
        LumfBaseNode* inProgress
            = file.getNodeByPath(bareMaterial + "/com.orvane.Miravel/miravel.edit/EditInProgress");
        ASSERT_NE(inProgress, nullptr);
        // The same location as in the first creating call gives another scope, as the start now
        // lies inside the edit. It finds the collection just made and adds no second one.
        EXPECT_EQ(pathOf(lumf::getOrCreateResourceScopeNode(
                      *inProgress, ResourceLocation(Kind::Default), true)),
            bareInput);
    }
    // Besides the path, the class key of every group made on the way is checked. The two
    // Representations lines were there before.
    EXPECT_EQ(listGroups(path, bareMaterial, scratch),
        "com.orvane.Miravel com.orvane.Collection<com.orvane.MiravelTool>\n"
        "com.orvane.Miravel/miravel.edit com.orvane.MiravelEdit\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress com.orvane.Regular\n"
        "com.orvane.Miravel/miravel.edit/EditInProgress/InputResources "
        "com.orvane.ResourceCollection\n"
        "com.orvane.Representations com.orvane.Enumeration<com.orvane.Representation>\n"
        "com.orvane.Representations/0 com.orvane.Svbrdf\n"
        "com.orvane.Resources com.orvane.ResourceCollection\n");
}

TEST(ResourcePaths, ReadOnlyFilesGetNoNewScopes)
{
    // Opened in place, without a copy, since a read-only file cannot be changed by the calls
    // below.
    LumfFile file(LUMF_RESOURCE_SCOPES_FIXTURE, false, true, false);
    LumfBaseNode* representation = file.getNodeByPath(outsideBare);
    ASSERT_NE(representation, nullptr);
    // These three locations have no node for the bare material, so asking to create them gives
    // null instead of an exception.
    for (const auto kind : { Kind::Default, Kind::InProgress, Kind::Material })
        EXPECT_EQ(lumf::getOrCreateResourceScopeNode(*representation, ResourceLocation(kind), true),
            nullptr)
            << kind;
    // Read-only files refuse the making, not the finding: the file's scope exists and is returned
    // with create set.
    EXPECT_EQ(pathOf(lumf::getOrCreateResourceScopeNode(
                  *representation, ResourceLocation(Kind::File), true)),
        globalResources);
}

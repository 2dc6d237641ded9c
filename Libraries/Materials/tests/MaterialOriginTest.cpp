/*
 * Checks when two material origins count as the same source and what a clone keeps. A table
 * compares pairs through both operator== and isSameOrigin(), the second time against a clone, so
 * that cloning must not change the answer. A second test runs one origin of each class listed
 * through null comparisons and type codes, then looks at default values and at members that the
 * comparison ignores.
 */
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Libraries::Materials::Descriptor;

namespace {

// Returns the base pointer, so that origins of different classes fit into one table or vector.
template <typename Origin, typename... Arguments> MaterialOriginPtr make(Arguments&&... arguments)
{
    return std::make_shared<Origin>(std::forward<Arguments>(arguments)...);
}

// Names the same file and material as the "/d/a.lumf", "m" origins in the table but differs in
// version and write time. The clone test uses it too, because these members are set to something
// other than their defaults.
MaterialOriginPtr changedOnDisk()
{
    auto origin = std::make_shared<LumfFileMaterialOrigin>("/d/a.lumf", "m");
    origin->setVersion({ 1, 2, 0 });
    origin->setLastWriteTime(boost::posix_time::ptime(boost::gregorian::date(2024, 1, 31)));
    return origin;
}

} // namespace

TEST(MaterialOrigin, SameOriginFollowsClassPathIgnoringCaseAndExactMaterialName)
{
    const auto bytes = std::make_shared<const std::vector<char>>(3, 'x');
    // Material and multi-layered origins appear in both orders, since the comparison must give the
    // same answer from either side. The folders "/d" and "/d/e" show that a common beginning of
    // the path is not enough.
    const struct {
        const char* title;
        MaterialOriginPtr a, b;
        bool same;
    } cases[] = {
        { "path case ignored", make<LumfFileMaterialOrigin>("/d/A.lumf", "m"),
            make<LumfFileMaterialOrigin>("/d/a.lumf", "m"), true },
        { "material name case kept", make<LumfFileMaterialOrigin>("/d/a.lumf", "m"),
            make<LumfFileMaterialOrigin>("/d/a.lumf", "M"), false },
        { "material and multi-layered", make<LumfFileMaterialOrigin>("/d/a.lumf", "m"),
            make<LumfMultiLayeredFileOrigin>("/d/a.lumf", "m"), false },
        { "multi-layered and material", make<LumfMultiLayeredFileOrigin>("/d/a.lumf", "m"),
            make<LumfFileMaterialOrigin>("/d/a.lumf", "m"), false },
        { "catalog and material", make<LumfCatalogFileOrigin>("/d/a.lumf"),
            make<LumfFileMaterialOrigin>("/d/a.lumf", "m"), false },
        { "version and write time ignored", make<LumfFileMaterialOrigin>("/d/a.lumf", "m"),
            changedOnDisk(), true },
        { "other file", make<LumfCatalogFileOrigin>("/d/a.lumf"),
            make<LumfCatalogFileOrigin>("/d/b.lumf"), false },
        { "folder and unsupported file", make<FolderOrigin>("/d"),
            make<UnsupportedFileOrigin>("/d"), false },
        { "more elements", make<FolderOrigin>("/d"), make<FolderOrigin>("/d/e"), false },
        { "scenes whatever their class",
            make<SceneFileOrigin>(lumf::RepresentationClass(lumf::RepresentationClass::SVBRDF)),
            make<SceneFileOrigin>(), true },
        { "same bytes", make<MemoryOrigin>(bytes), make<MemoryOrigin>(bytes), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(*c.a == c.b, c.same) << c.title;
        // The clone is a temporary that lives until the comparison is done, so the raw pointer
        // stays valid for the call.
        EXPECT_EQ(c.a->isSameOrigin(c.b->clone().get()), c.same) << c.title << " (clone)";
    }
}

TEST(MaterialOrigin, NullIsNeverTheSameAndClonesKeepTheirClassAndMembers)
{
    const std::vector<MaterialOriginPtr> origins = { make<LumfCatalogFileOrigin>("/a"),
        make<LumfFileMaterialOrigin>("/a", "m"), make<LumfMultiLayeredFileOrigin>("/a", "m"),
        make<UnsupportedFileOrigin>("/a"), make<FolderOrigin>("/a"),
        make<MemoryOrigin>(std::make_shared<const std::vector<char>>()), make<SceneFileOrigin>() };
    // Codes and origins are matched by index and must be changed together. The value 5 belongs to
    // none of the origins listed here.
    const std::vector<int> codes = { 0, 1, 2, 3, 4, 6, 7 };
    for (std::size_t i = 0; i < origins.size(); ++i) {
        EXPECT_FALSE(origins[i]->isSameOrigin(nullptr)) << i;
        EXPECT_FALSE(*origins[i] == MaterialOriginPtr()) << i;
        EXPECT_EQ(origins[i]->getTypeCode(), codes[i]);
        EXPECT_EQ(origins[i]->clone()->getTypeCode(), codes[i]);
    }

    // An origin built from an empty path reports unknown details through marker values: no date,
    // and -1 in each part of the version.
    const auto fresh = std::make_shared<LumfCatalogFileOrigin>("");
    EXPECT_TRUE(fresh->getPath().empty());
    EXPECT_TRUE(fresh->getLastWriteTime().is_not_a_date_time());
    EXPECT_EQ(fresh->getVersion(), (lumf::LumfVersion { -1, -1, -1 }));

    const auto original = std::dynamic_pointer_cast<LumfFileMaterialOrigin>(changedOnDisk());
    const auto copy = std::dynamic_pointer_cast<LumfFileMaterialOrigin>(original->clone());
    // If the clone had lost its class, the cast would give null; stopping here keeps the lines
    // below from dereferencing it.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getMaterialName(), "m");
    EXPECT_EQ(copy->getVersion(), original->getVersion());
    EXPECT_EQ(copy->getLastWriteTime(), original->getLastWriteTime());
    // Scenes compare as the same whatever their class, so isSameOrigin() would not notice a clone
    // that dropped it; it is read back directly.
    const SceneFileOrigin scene(lumf::RepresentationClass(lumf::RepresentationClass::CarPaint));
    EXPECT_EQ(std::dynamic_pointer_cast<SceneFileOrigin>(scene.clone())->getRepresentationClass(),
        scene.getRepresentationClass());
}

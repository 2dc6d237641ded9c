// Selecting a material in the materials view: from setDocument of its
// metadata document until the adapter's layoutChanged, plus the layout of
// the tree view, for synthetic definitions of 1,000 properties (100 groups
// of 10) and 100 Boolean dependencies of 10 dependents each. Target: within
// one 16 ms frame, never above 100 ms. Runs on the offscreen platform unless
// another is chosen.

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeView.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <BenchTiming.h>

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

using namespace Libraries::Materials;

namespace {

constexpr int groupCount = 100;
constexpr int propertiesPerGroup = 10;
constexpr int dependentsPerSource = 10;

std::wstring propertyId(int group, int index)
{
    return L"P" + std::to_wstring(group) + L"_" + std::to_wstring(index);
}

std::string groupNode(int group)
{
    return "G" + std::to_string(group);
}

/// Property 0 of every group is a Boolean source; its ten dependents are
/// variants that show (true) or hide (false) the texts of the next group.
MetaData::LumfMetaDataDefinitionsPtr syntheticDefinitions()
{
    auto definitions = std::make_shared<MetaData::LumfMetaDataDefinitions>();
    for (int g = 0; g < groupCount; ++g) {
        auto group = std::make_shared<MetaData::LumfGroupDefinition>();
        group->setId(L"G" + std::to_wstring(g));
        group->setDisplayName(group->getId());
        for (int p = 0; p < propertiesPerGroup; ++p) {
            MetaData::LumfPropertyDefinitionPtr property;
            if (p == 0)
                property = std::make_shared<MetaData::LumfBoolDefinition>();
            else
                property = std::make_shared<MetaData::LumfStringDefinition>();
            property->setId(propertyId(g, p));
            property->setDisplayName(property->getId());
            property->setLumfProperty(property->getId());
            property->setLumfNode({ "Meta", groupNode(g) });
            group->addProperty(property);
        }
        definitions->getRootGroup()->addGroup(group);
    }
    for (int g = 0; g < groupCount; ++g) {
        const auto source = definitions->getRootGroup()->getGroups()[g]->getProperties()[0];
        auto dependency = std::make_shared<MetaData::LumfBoolDependency>(source);
        for (const bool value : { false, true }) {
            auto dependents = std::make_shared<MetaData::DependentsList>();
            const int target = (g + 1) % groupCount;
            for (int d = 0; d < dependentsPerSource; ++d) {
                auto variant = std::make_shared<MetaData::LumfStringDefinition>();
                variant->setId(propertyId(target, d == 0 ? 1 : d));
                variant->setVisible(value);
                variant->setDependencyVariant(true);
                dependents->push_back(variant);
            }
            dependency->addSourceValue(value, dependents);
        }
        definitions->addDependency(source->getId(), dependency);
    }
    return definitions;
}

std::shared_ptr<lumf::LumfDocument> syntheticDocument()
{
    auto document = std::make_shared<lumf::LumfDocument>("Material", "com.orvane.Material");
    lumf::LumfDocEntry* meta
        = document->root->createChild("Meta", "com.orvane.MetaData", true, nullptr);
    for (int g = 0; g < groupCount; ++g) {
        lumf::LumfDocEntry* node
            = meta->createChild(groupNode(g), "com.orvane.MetaData", true, nullptr);
        node->setValue(propertyId(g, 0), g % 2 == 0, 3, false);
        for (int p = 1; p < propertiesPerGroup; ++p)
            node->setValue(propertyId(g, p), L"value " + std::to_wstring(p), 3, false);
    }
    return document;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PropertyTree::LumfPropertyTree tree;
    PropertyTreeView::LumfPropertyTreeView view(&tree, false);
    view.resize(600, 800);
    view.show();
    tree.setMetaDataDefinitions(syntheticDefinitions());
    const std::shared_ptr<lumf::LumfDocument> documents[]
        = { syntheticDocument(), syntheticDocument() };

    int layouts = 0;
    QObject::connect(view.model(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    int turn = 0;
    const double seconds = ov::bench::bestSeconds(9, [&] {
        tree.setDocument(documents[turn++ % 2]);
        view.doItemsLayout();
    });
    const double frame = 0.016;
    std::printf("setDocument to layoutChanged plus the view's layout, %d properties, %d "
                "dependencies of %d dependents: %.2f ms, %.2f frames of 16 ms (target <= 1, "
                "never above 100 ms)\n",
        groupCount * propertiesPerGroup, groupCount, dependentsPerSource, seconds * 1e3,
        seconds / frame);
    return layouts > 0 ? 0 : 1;
}

/*
 * Declares a parameter of the model and hands back the list of levels that the caller fills with
 * data. Lists are shared by name through namedResources while resources are held by key, so two
 * keys declared under one name refer to the same list.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <miravel/utils/Logger.h>

#include <boost/make_shared.hpp>

#include <cmath>

namespace MIRAVEL::brdf {

lumf::resource::LevelListPtr& svbrdf::declareParameter(int key,
    const lumf::RepresentationParameterType& kind, const ColorSpecPtr& spec, std::size_t levels,
    const std::optional<std::pair<double, double>>& sizeMM, const lumf::ImageOrigin& origin,
    const std::string& name, bool replace)
{
    representationItem.reset();
    std::string levelListName = name;
    if (levelListName.empty()) {
        const std::wstring suffix = lumf::getResourceSemanticSuffix(key);
        levelListName.assign(suffix.begin(), suffix.end());
    }
    // The caller receives a reference to this entry, so it must not be used after reset has
    // cleared namedResources.
    lumf::resource::LevelListPtr& list = namedResources[levelListName];
    if (list && list->size() != levels) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Number of levels (" << levels << L" ) does not match previous definition ("
            << list->size() << L").";
    }
    if (!list)
        list = boost::make_shared<lumf::resource::LevelList>();
    list->resize(levels);

    ResourcePtr& slot = parameters.at(std::size_t(key));
    if (!slot || replace) {
        const std::pair<double, double> size = sizeMM.value_or(defaultSizeMM);
        const double area = size.first * size.second;
        // Size (0, 0) with a 1x1x1 first level leads to 0 below, while the same size with 4x4x1
        // texels leads to 1.
        const bool manyTexels = !list->empty()
            && list->front().getWidth() * list->front().getHeight() * list->front().getDepth() > 1;
        const bool texture = area != 0.0 || std::isnan(area) || manyTexels;
        slot = lumf::resource::makeResource(
            texture ? 1 : 0, kind, size, area == 0.0 ? lumf::ImageOrigin() : origin);
        slot->channelNames = lumf::getResourceSemanticChannelNames(key);
        if (spec)
            slot->setColorSpec(spec);
    }
    // This runs on each call, so declaring an occupied key again without replace appends a further
    // component to its resource.
    slot->addComponent(list, {}, {});
    return list;
}

} // namespace MIRAVEL::brdf

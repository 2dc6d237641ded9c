#pragma once

#include <lumf/resource/LumfResourceItem.h>

#include <boost/variant.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {

/// A representation parameter stored by name ("Model", "PhaseFunction", ...).
using ParameterValue = boost::variant<bool, std::int32_t, double, std::wstring>;

/// The in-memory form of one representation of a material: its resources
/// by semantic, its named parameters and its sub-items (the layers of a
/// layered item, the volume under a coat). So far the part that the
/// volumetric reader and the coating layer ask for.
///
/// Ownership: owns its resource items; sub-items are shared; the parent is
/// borrowed and set when this item is added as a sub-item. Thread safety:
/// none; built by one thread, then only read. Exceptions:
/// `getStringParameter` throws boost::bad_get for a parameter that is not
/// text.
class LumfRepresentationItem final {
public:
    /// Item type codes this code asks about.
    static constexpr int volumetricType = 16;
    static constexpr int noType = -1;

    LumfRepresentationItem() = default;
    explicit LumfRepresentationItem(int itemType)
        : type(itemType)
    {
    }
    LumfRepresentationItem(const LumfRepresentationItem&) = delete;
    LumfRepresentationItem& operator=(const LumfRepresentationItem&) = delete;

    /// Holds `item` under `semantic`, replacing what was there.
    void setResourceItem(int semantic, std::unique_ptr<LumfResourceItem> item);
    /// The resource item of `semantic`, searching the sub-items depth first
    /// when this item has none and `searchSubItems` is set; null for none.
    LumfResourceItem* findResource(int semantic, bool searchSubItems) const;
    /// The semantic under which this item holds `item`; 37 when it does not.
    int getResourceKey(const LumfResourceItem* item) const;

    void setParameter(const std::wstring& name, const ParameterValue& value);
    /// The text of parameter `name`, or `defaultValue` when there is no such
    /// parameter; boost::bad_get when it holds no text.
    std::wstring getStringParameter(
        const std::wstring& name, const std::wstring& defaultValue) const;

    /// Appends a sub-item and makes this item its parent.
    void addSubItem(const std::shared_ptr<LumfRepresentationItem>& item);
    const std::vector<std::shared_ptr<LumfRepresentationItem>>& getSubItems() const
    {
        return subItems;
    }
    const LumfRepresentationItem* getParent() const { return parent; }

    /// Whether this item is a layer over another one (not the base at the
    /// bottom of a layered item).
    int getType() const { return type; }
    bool isLayer() const { return layer; }
    void setLayer(bool isLayerItem) { layer = isLayerItem; }

private:
    std::map<int, std::unique_ptr<LumfResourceItem>> resources;
    std::map<std::wstring, ParameterValue> parameters;
    std::vector<std::shared_ptr<LumfRepresentationItem>> subItems;
    const LumfRepresentationItem* parent = nullptr;
    int type = noType;
    bool layer = false;
};

} // namespace lumf::resource

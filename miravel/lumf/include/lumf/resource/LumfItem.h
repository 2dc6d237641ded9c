#pragma once

#include <boost/variant.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lumf::resource {

class LumfMaterialItem;

/// A named value of an item. The order of the alternatives is the tag order
/// that callers switch on; do not reorder.
using ParameterValue = boost::variant<bool, std::int32_t, float, std::wstring,
    std::vector<std::int32_t>, std::vector<float>, std::vector<std::wstring>>;
/// Parameters by name, compared bytewise.
using ParameterMap = std::map<std::string, ParameterValue>;

using PixelExtent = std::pair<std::uint32_t, std::uint32_t>;
using SizeMM = std::pair<double, double>;

/// The common base of the in-memory item tree of one material: a material
/// item over representation items over resource items.
///
/// Ownership: every item owns its children and deletes them in its
/// destructor; the parent pointer never owns and is set by whoever appends
/// the item. Thread safety: none; one tree is used by one thread at a time.
class LumfItem {
public:
    explicit LumfItem(LumfItem* parentItem = nullptr)
        : parent(parentItem)
    {
    }
    virtual ~LumfItem();
    LumfItem(const LumfItem&) = delete;
    LumfItem& operator=(const LumfItem&) = delete;

    virtual void setWidthMM(double widthMM) = 0;
    virtual void setHeightMM(double heightMM) = 0;
    /// Per-axis maxima (width, height) over the tree below.
    virtual PixelExtent getMaxSizePixels() const = 0;
    virtual SizeMM getMaxSizeMM() const = 0;
    virtual SizeMM getMinSizeMM() const = 0;
    virtual std::size_t getNumChildren() const = 0;
    /// Null when `index` is out of range.
    virtual LumfItem* getChild(std::size_t index) const = 0;
    const LumfItem* getChildConst(std::size_t index) const { return getChild(index); }
    virtual void collectResourceLocations(std::set<std::string>& locations) const = 0;
    /// `locations` cleared, then filled with every resource location of the
    /// tree below this item.
    void collectAllResourceLocations(std::set<std::string>& locations) const;

    LumfItem* getParent() const { return parent; }
    /// For appenders only: an item's parent is whoever owns it.
    void setParent(LumfItem* parentItem) { parent = parentItem; }

    ParameterMap& getParameters() { return parameters; }
    const ParameterMap& getParameters() const { return parameters; }
    /// Empty, except for an item read from a node no reader accepts: that
    /// node's type key, so callers can tell what was skipped.
    const std::string& getName() const { return itemName; }
    void setName(const std::string& name) { itemName = name; }

    /// The item itself when it is a material item, else its nearest
    /// material ancestor; null for none or a null item.
    static LumfMaterialItem* findMaterialItem(const LumfItem* item);
    /// The topmost item above `item` (the item itself without a parent).
    static LumfItem* getRootItem(const LumfItem* item);

protected:
    /// The base part of every derived assign: this item becomes a root and
    /// takes copies of other's parameters and name.
    void assign(const LumfItem& other);

private:
    LumfItem* parent = nullptr;
    ParameterMap parameters;
    std::string itemName;
};

/// True when `item` or an item on its parent chain is `ancestor`.
bool isAncestorOrSelf(const LumfItem* ancestor, const LumfItem* item);

/// The next item of a pre-order walk of the whole tree (children in
/// `getChild` order), skipping the children of `item` when asked; null at the
/// end. The subtree of x is x, then the items that follow it until
/// `nextItemInTree(x, true)`.
LumfItem* nextItemInTree(const LumfItem* item, bool skipChildren);

/// Calls `visit` with `root` and every item below it, in pre-order. `visit`
/// may change the items but not the shape of the tree.
template <class Visit> void forEachItemInSubtree(LumfItem* root, Visit&& visit)
{
    if (!root)
        return;
    const LumfItem* const end = nextItemInTree(root, true);
    for (LumfItem* item = root; item && item != end; item = nextItemInTree(item, false))
        visit(*item);
}

} // namespace lumf::resource

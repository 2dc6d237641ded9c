#pragma once

#include <QAbstractItemModel>
#include <QMetaType>

#include <memory>
#include <set>
#include <string>

namespace Libraries::Materials::PropertyTree {
class LumfPropertyTree;
class LumfPropertyItem;
class LumfPropertyGroup;
} // namespace Libraries::Materials::PropertyTree

namespace Libraries::Materials::PropertyTreeView {

/// The question asked before dependent properties take their defaults; the
/// receiver sets `apply` to have them applied.
struct ApplyDefaultValuesMessage {
    std::wstring propertyName;
    std::wstring value;
    bool apply = false;
};
using ApplyDefaultValuesMessagePtr = std::shared_ptr<ApplyDefaultValuesMessage>;

/// Shows a property tree as a two-column Qt model (rows of a group: its
/// items, then its groups; a structure is one row) with tooltips and flags
/// only; applies the definitions' dependencies and computes visibility
/// whenever values load or change. GUI thread only.
class LumfPropertyTreeAdapter : public QAbstractItemModel {
    Q_OBJECT
public:
    LumfPropertyTreeAdapter(QObject* parent, PropertyTree::LumfPropertyTree* tree, bool editable);
    ~LumfPropertyTreeAdapter() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void applyDefaultValuesAnswerRequested(
        Libraries::Materials::PropertyTreeView::ApplyDefaultValuesMessagePtr applyMessage);

public slots:
    void onTreeChanging();
    void onTreeChanged();
    void onValuesChanged();

private:
    struct AnswerState {
        bool answer = false;
        bool asked = false;
    };
    using Chain = std::set<const PropertyTree::LumfPropertyItem*>;

    PropertyTree::LumfPropertyGroup* groupOf(const QModelIndex& parent) const;
    void reloadValues(const QModelIndex& parent);
    void applyDependencies(
        PropertyTree::LumfPropertyItem* item, bool applyDefaults, AnswerState answer, Chain chain);
    void applyDependentDefault(PropertyTree::LumfPropertyItem* source,
        PropertyTree::LumfPropertyItem* target, AnswerState& answer);
    void updateVisibility(PropertyTree::LumfPropertyGroup* group, bool parentVisible);

    PropertyTree::LumfPropertyTree* m_tree;
    bool m_editable;
};

} // namespace Libraries::Materials::PropertyTreeView

Q_DECLARE_METATYPE(Libraries::Materials::PropertyTreeView::ApplyDefaultValuesMessagePtr)

#pragma once

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <QObject>

#include <memory>
#include <string>

namespace lumf {
class LumfDocument;
}

namespace Libraries::Materials::PropertyTree {

/// The model behind the properties panel: one entry per group, list element,
/// property and structure of a definition set, rebuilt whole for every
/// document. All entries share one mapper, so a new document re-targets them
/// at once. GUI thread only.
class LumfPropertyTree : public QObject {
    Q_OBJECT
public:
    LumfPropertyTree();
    ~LumfPropertyTree() override;

    const MetaData::LumfMetaDataDefinitionsPtr& getMetaDataDefinitions() const noexcept
    {
        return m_metaDataDefinitions;
    }
    /// Empties a built tree; the next document rebuilds it.
    void setMetaDataDefinitions(const MetaData::LumfMetaDataDefinitionsPtr& definitions);
    /// Null means that no single material is selected.
    void setDocument(const std::shared_ptr<lumf::LumfDocument>& document);
    const LumfPropertyGroupPtr& getRoot() const noexcept { return m_root; }
    /// Depth first by definition id: a group's own id, its items, then its
    /// groups; structure members are not searched.
    LumfPropertyEntryPtr findEntry(const std::wstring& id) const;
    bool isModified() const noexcept { return m_modified; }
    void setModified(bool modified);

signals:
    void treeChanging();
    void treeChanged();
    void treeModified();
    void valuesChanged();
    void metaDataDefinitionsChanged(
        Libraries::Materials::MetaData::LumfMetaDataDefinitionsPtr metaDataDefinitions);

private:
    void rebuild();
    void clear();
    void buildGroup(const MetaData::LumfGroupDefinition& definition, LumfPropertyGroup& group);
    void buildLists(const MetaData::LumfGroupDefinition& definition, LumfPropertyGroup& group);

    MetaData::LumfMetaDataDefinitionsPtr m_metaDataDefinitions;
    MapperPtr m_documentSlot;
    LumfPropertyGroupPtr m_root;
    bool m_modified = false;
};

} // namespace Libraries::Materials::PropertyTree

#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>

#include <QObject>

namespace Vistrel::Viewer::ViewModel::Materials {

/// The property tree of the one material in focus, laid out by the first
/// metadata definition set. GUI thread only.
class PropertiesViewModel : public QObject {
    Q_OBJECT

public:
    PropertiesViewModel();
    ~PropertiesViewModel() override;

    /// Gives the tree the first of the process's definition sets, when
    /// there is one. Definition files with errors throw their
    /// ExceptionList; it is not caught here.
    void loadDefinitions();
    /// The metadata of a single material; anything else (a catalog, a
    /// folder) empties the tree. Null is ignored.
    void showMaterial(const Libraries::Materials::Descriptor::MaterialDescriptorPtr& descriptor);
    void clear();

    Libraries::Materials::PropertyTree::LumfPropertyTree& getPropertyTree() noexcept
    {
        return m_propertyTree;
    }

private:
    Libraries::Materials::PropertyTree::LumfPropertyTree m_propertyTree;
};

} // namespace Vistrel::Viewer::ViewModel::Materials

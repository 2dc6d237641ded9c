/*
 * Treats a structure as a row of member items and hands the work on each member to that member's
 * own converter. The structure has no value of its own; its text, width and validity are put
 * together from the members. The editor is one composite widget with a grid, and createEditor,
 * setEditorData and readEditor must agree on which grid column belongs to which member.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

namespace Libraries::Materials::PropertyTreeView {

namespace {

const PropertyTree::LumfPropertyStructure* structureOf(const LumfPropertyItem* item)
{
    return dynamic_cast<const PropertyTree::LumfPropertyStructure*>(item);
}

/// The editor of member k in a structure editor, or null.
QWidget* memberEditor(QGridLayout* grid, std::size_t k)
{
    // Member k has its label in column 2k and its editor in column 2k + 1, so member 1 uses
    // columns 2 and 3. The cell is empty if the member's converter gave no editor, and callers
    // skip it.
    QLayoutItem* cell = grid->itemAtPosition(0, 2 * static_cast<int>(k) + 1);
    return cell ? cell->widget() : nullptr;
}

QGridLayout* gridOf(QWidget* editor)
{
    return editor ? qobject_cast<QGridLayout*>(editor->layout()) : nullptr;
}

} // namespace

void LumfStructureConverter::loadValue(LumfPropertyItem* item)
{
    if (const auto* structure = structureOf(item))
        for (const auto& member : structure->members())
            getConverter(member.get())->loadValue(member.get());
}

void LumfStructureConverter::storeValue(LumfPropertyItem* item)
{
    if (const auto* structure = structureOf(item))
        for (const auto& member : structure->members())
            getConverter(member.get())->storeValue(member.get());
}

LumfPropertyValue LumfStructureConverter::currentValue(LumfPropertyItem*)
{
    // Dependencies of a structure are therefore looked up with an empty value, whatever its
    // members hold.
    return {};
}

bool LumfStructureConverter::applyDefaultValue(LumfPropertyItem*, bool)
{
    // Reporting no difference keeps the adapter from asking about defaults for a structure.
    return false;
}

std::wstring LumfStructureConverter::valueText(LumfPropertyItem* item)
{
    const auto* structure = structureOf(item);
    if (!structure)
        return {};
    const PropertyTree::LumfPropertyItemPtr& unit = structure->getUnitItem();
    std::wstring unitText;
    // The unit is itself a member, but its text is fetched once here and repeated after each value
    // instead of being listed.
    if (unit && unit->getPendingValue())
        unitText = getConverter(unit.get())->valueText(unit.get());
    std::wstring line;
    for (const auto& member : structure->members()) {
        // Members without a value are left out along with their names and separators. With L = 5,
        // W = 3 and the unit mm, the line is "L  5 mm,   W  3 mm"; without W it is "L  5 mm".
        if (member == unit || !member->getPendingValue())
            continue;
        if (!line.empty())
            line += L",   ";
        const std::wstring name = member->getName();
        if (!name.empty())
            line += name + L"  ";
        line += getConverter(member.get())->valueText(member.get());
        if (unit && unit->getPendingValue())
            line += L" " + unitText;
    }
    return line;
}

QWidget* LumfStructureConverter::createEditor(
    LumfPropertyItem* item, QObject* receiver, const char* member)
{
    const auto* structure = structureOf(item);
    if (!structure)
        return nullptr;
    auto* editor = new View::Widgets::TreeViewEditorWidget;
    auto* grid = new QGridLayout(editor);
    grid->setHorizontalSpacing(8);
    const auto& members = structure->members();
    for (std::size_t k = 0; k < members.size(); ++k) {
        const int column = 2 * static_cast<int>(k);
        const std::wstring name = members[k]->getName();
        if (!name.empty())
            grid->addWidget(new QLabel(QString::fromStdWString(name)), 0, column);
        // The receiver and slot are passed through, so a member's field reports finished input
        // straight to the delegate, which then finds the composite through the field's parent.
        if (QWidget* memberWidget
            = getConverter(members[k].get())->createEditor(members[k].get(), receiver, member))
            grid->addWidget(memberWidget, 0, column + 1);
    }
    // This is the first column after the last editor. It takes up spare width, so the members stay
    // together on the left.
    grid->setColumnStretch(2 * static_cast<int>(members.size()), 1);
    // Column 0 is occupied only if the first member has a label, which then gets some distance
    // from the edge; a bare editor starts flush with the cell.
    grid->setContentsMargins(grid->itemAtPosition(0, 0) ? 6 : 0, 0, 0, 0);
    return editor;
}

void LumfStructureConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    const auto* structure = structureOf(item);
    QGridLayout* grid = gridOf(editor);
    if (!structure || !grid)
        return;
    const auto& members = structure->members();
    for (std::size_t k = 0; k < members.size(); ++k)
        if (QWidget* memberWidget = memberEditor(grid, k))
            getConverter(members[k].get())->setEditorData(memberWidget, members[k].get());
}

bool LumfStructureConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    const auto* structure = structureOf(item);
    QGridLayout* grid = gridOf(editor);
    if (!structure || !grid)
        return false;
    bool changed = false;
    const auto& members = structure->members();
    // The member's readEditor stands to the left of the || on purpose: with changed first,
    // evaluation would stop after the first change and later members would not be read.
    for (std::size_t k = 0; k < members.size(); ++k)
        if (QWidget* memberWidget = memberEditor(grid, k))
            changed = getConverter(members[k].get())->readEditor(memberWidget, members[k].get())
                || changed;
    return changed;
}

int LumfStructureConverter::editorWidth(
    const QFontMetrics& metrics, int availableWidth, LumfPropertyItem* item)
{
    const auto* structure = structureOf(item);
    if (!structure)
        return 0;
    int width = 0;
    for (const auto& member : structure->members()) {
        const std::wstring name = member->getName();
        if (!name.empty())
            width += metrics.horizontalAdvance(QString::fromStdWString(name)) + 8;
        // Each member is offered the full available width, so the sum can exceed it. A label 20
        // wide with an editor of 100 contributes 28 + 108 = 136, and a member that reports no
        // width counts as 40.
        const int memberWidth
            = getConverter(member.get())->editorWidth(metrics, availableWidth, member.get());
        width += memberWidth < 1 ? 40 : memberWidth + 8;
    }
    return width;
}

bool LumfStructureConverter::setValueFromText(const std::wstring&, LumfPropertyItem*, bool)
{
    // One text cannot be split among the members, so it is refused and nothing changes.
    return false;
}

bool LumfStructureConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    const auto* structure = structureOf(item);
    if (!structure)
        return true;
    // Once a structure is partly filled, every member is required.
    bool required = forceRequired
        || (structure->getDefinition() && structure->getDefinition()->getRequired() == true);
    // A unit alone does not count as partly filled, so a structure with just its unit set can
    // still pass as empty.
    for (const auto& member : structure->members())
        if (member != structure->getUnitItem() && member->getPendingValue())
            required = true;
    // The unit is checked here too and becomes required with the rest. Checking stops at the first
    // failing member, so the message names one: with Length filled and Width empty it reads
    // "Please enter a value for Width".
    for (const auto& member : structure->members()) {
        if (getConverter(member.get())->validate(member.get(), message, required))
            continue;
        if (member->getDefinition() && !member->getDefinition()->getDisplayName().empty())
            message += translated(" for %1").arg(
                QString::fromStdWString(member->getDefinition()->getDisplayName()));
        return false;
    }
    return true;
}

} // namespace Libraries::Materials::PropertyTreeView

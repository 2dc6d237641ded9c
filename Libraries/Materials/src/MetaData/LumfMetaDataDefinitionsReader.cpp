/*
 * Reads metadata definition sets from XML files, going from folders to files to the parsed
 * document and then down the element tree. Most problems in the content are passed to addError and
 * the affected element or attribute is skipped, so one faulty entry need not cost the whole set.
 * While a document is read, shared members hold the current path, the definitions by ID, the
 * enumeration values and the links still to be resolved. The tree has to be read first, because
 * links and dedicated properties are looked up by ID afterwards.
 */
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Basics/TextConversion.h>

#include <lumf/NodeNames.h>
#include <lumf/metadata/PropertyValueParsing.h>

#include <miravel/utils/Xml.h>

#include "DefinitionAttribute.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace Libraries::Materials::MetaData {

using Basics::Exceptions::FileFormatException;
using Basics::Exceptions::FilesystemException;
using Basics::Exceptions::FilesystemExceptionCode;

namespace {

const std::wstring rootElementName = L"LumfMetaDataDefinitions";

std::wstring wide(const std::filesystem::path& path)
{
    return Basics::toWString(path);
}

using detail::attribute;

// Picks out the types that readList does not accept for list items, DateTime and Structure. A
// plain String gives false.
bool isTextOrStructure(LumfDataType type)
{
    return type == DataType::DateTime || type == DataType::Structure;
}

// Creates the class that fits the data type; readTypedAttributes later finds the matching
// attributes through that class. A type without its own case becomes a structure.
LumfPropertyDefinitionPtr makeDefinition(LumfDataType type)
{
    switch (type) {
    case DataType::String:
        return std::make_shared<LumfStringDefinition>();
    case DataType::DateTime:
        return std::make_shared<LumfDateTimeDefinition>();
    case DataType::Boolean:
        return std::make_shared<LumfBoolDefinition>();
    case DataType::Integer:
        return std::make_shared<LumfIntDefinition>();
    case DataType::Decimal:
        return std::make_shared<LumfFloatDefinition>();
    case DataType::Enumeration:
        return std::make_shared<LumfEnumerationDefinition>();
    default:
        return std::make_shared<LumfStructureDefinition>();
    }
}

} // namespace

// Splits at both kinds of slash, trims each part and turns it into a valid node name. The text "a
// / b\c" is cut into the parts a, b and c. Empty parts are not dropped, so "a//b" gives three.
NodePath parseNodePath(const std::wstring& text)
{
    NodePath path;
    std::wstring part;
    const auto finishPart = [&path, &part] {
        path.push_back(lumf::makeValidNodeName(boost::algorithm::trim_copy(part)));
        part.clear();
    };
    for (const wchar_t character : text) {
        if (character == L'/' || character == L'\\')
            finishPart();
        else
            part += character;
    }
    // The last part has no slash behind it and must be added here. It also means that the result
    // has at least one part, even for an empty text.
    finishPart();
    return path;
}

LumfMetaDataDefinitionsReader::LumfMetaDataDefinitionsReader() = default;
LumfMetaDataDefinitionsReader::~LumfMetaDataDefinitionsReader() = default;

// --- folders and files ----------------------------------------------------------

LumfMetaDataDefinitionSetsPtr LumfMetaDataDefinitionsReader::readFolders(
    const std::vector<std::filesystem::path>& folders)
{
    auto result = std::make_shared<LumfMetaDataDefinitionSets>();
    for (const auto& folder : folders) {
        // A folder that does not exist is passed over without an error here, whereas readFolder
        // reports it when called directly.
        if (!std::filesystem::exists(folder))
            continue;
        const auto sets = readFolder(folder);
        // The sets are checked again against those of the earlier folders. On a conflict the
        // folder named first in the list wins.
        for (const auto& set : *sets)
            addDefinitionSet(set, *result);
    }
    return result;
}

LumfMetaDataDefinitionSetsPtr LumfMetaDataDefinitionsReader::readFolder(
    const std::filesystem::path& folder)
{
    auto result = std::make_shared<LumfMetaDataDefinitionSets>();
    // The caller gets an empty list and not null, so readFolders can go through the result without
    // a check.
    if (folder.empty() || !std::filesystem::exists(folder)) {
        addError(std::make_exception_ptr(
            FilesystemException(FilesystemExceptionCode::FolderNotFound, folder)));
        return result;
    }
    // Subfolders are not entered. The iterator gives no fixed order, so of two conflicting sets in
    // one folder either may be the one that is kept.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // The whole name matching ".*xml" ignoring case: only its end counts.
        if (!boost::algorithm::iends_with(entry.path().filename().string(), "xml"))
            continue;
        if (const auto set = readFile(entry.path()))
            addDefinitionSet(set, *result);
    }
    return result;
}

// Returns null if the file gives no usable set; the reason has then gone to addError.
LumfMetaDataDefinitionsPtr LumfMetaDataDefinitionsReader::readFile(
    const std::filesystem::path& path)
{
    // Has to be set before anything is read, because the errors raised further down take their
    // file name from this member.
    m_currentPath = path.lexically_normal().make_preferred();
    // Binary mode passes the bytes on unchanged, without translating line ends, so the XML parser
    // sees the text as stored.
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    const auto document = readDocument(stream);
    if (!document)
        return nullptr;
    auto set = readDefinitions(document);
    if (set)
        set->setSourcePath(wide(m_currentPath));
    return set;
}

std::shared_ptr<MIRAVEL::XmlDocWrapperClass> LumfMetaDataDefinitionsReader::readDocument(
    std::istream& stream)
{
    // bad() reports a broken stream but not a failed open, which sets failbit alone. In that case
    // the good() test below skips the reading and the parser is given an empty text.
    if (stream.bad()) {
        addError(std::make_exception_ptr(
            FilesystemException(FilesystemExceptionCode::FileNotReadable, m_currentPath)));
        return nullptr;
    }
    try {
        std::ostringstream content;
        if (stream.good())
            content << stream.rdbuf();
        return MIRAVEL::xmlParseString(content.str());
    } catch (const std::exception& error) {
        // Parser exceptions end here and become a format error for the current file, so reading a
        // folder can go on with the next one.
        addFormatError(Basics::utf8ToWString(error.what()));
        return nullptr;
    }
}

LumfMetaDataDefinitionsPtr LumfMetaDataDefinitionsReader::readDefinitions(
    const std::shared_ptr<MIRAVEL::XmlDocWrapperClass>& document)
{
    const Element* root = MIRAVEL::xmlGetRootElement(document);
    if (!root) {
        addError(std::make_exception_ptr(
            FilesystemException(FilesystemExceptionCode::FileNotReadable, m_currentPath)));
        return nullptr;
    }
    // The three attributes must be present, but their content is not checked here. XmlNode and
    // XmlEncoding are optional and get fallbacks below.
    if (MIRAVEL::xmlGetTagName(root) != rootElementName || !MIRAVEL::xmlHasAttribute(root, L"ID")
        || !MIRAVEL::xmlHasAttribute(root, L"DisplayName")
        || !MIRAVEL::xmlHasAttribute(root, L"LumfNode")) {
        addFormatError({});
        return nullptr;
    }
    auto set = std::make_shared<LumfMetaDataDefinitions>();
    set->setId(attribute(root, L"ID"));
    set->setDisplayName(attribute(root, L"DisplayName"));
    const std::wstring lumfNodeText = attribute(root, L"LumfNode");
    set->setLumfNode(lumf::makeValidNodeName(lumfNodeText));
    // The fallback for XmlNode is the LumfNode text as written, not the valid node name made from
    // it.
    set->setXmlNode(MIRAVEL::xmlGetAttribute(root, L"XmlNode", lumfNodeText));
    // Passing the present encoding as fallback keeps the initial value of the set when the
    // attribute is missing.
    set->setXmlEncoding(MIRAVEL::xmlGetAttribute(root, L"XmlEncoding", set->getXmlEncoding()));

    // IDs need to be unique within one document only, so the state of the previous one is dropped.
    // The pending links are keyed by raw pointers and must not outlive the definitions they point
    // to.
    m_definitionsById.clear();
    m_enumerationValues.clear();
    m_pendingLinks.clear();

    if (const Element* properties = MIRAVEL::xmlGetFirstChildElement(root, L"Properties"))
        readChildren(properties, *set->getRootGroup());
    // The order matters from here on. Links may point to properties further down in the file, so
    // the whole tree must be known first. Dedicated properties are looked up among the same IDs,
    // and dependencies are read once the linked attributes have been filled in.
    resolveLinkedProperties();
    readDedicatedProperties(root, *set);
    if (const Element* dependencies = MIRAVEL::xmlGetFirstChildElement(root, L"Dependencies"))
        readDependencies(dependencies, *set);
    set->setXmlText(MIRAVEL::xmlSerializeDocument(document));
    return set;
}

// The first set added stays and the later one is reported. The message uses the path kept in the
// set, because m_currentPath may already belong to a file read after it.
void LumfMetaDataDefinitionsReader::addDefinitionSet(
    const LumfMetaDataDefinitionsPtr& set, LumfMetaDataDefinitionSets& list)
{
    if (list.add(set))
        return;
    addError(std::make_exception_ptr(FileFormatException(set->getSourcePath(),
        L"A definition set with identifier \"" + set->getId()
            + L"\" or Lumf root node specification \"" + Basics::utf8ToWString(set->getLumfNode())
            + L"\" already exists. This definition set is ignored; please specify a unique "
              L"'Identifier' and 'LumfNode' for this definition set.")));
}

void LumfMetaDataDefinitionsReader::addFormatError(const std::wstring& detail)
{
    addError(std::make_exception_ptr(FileFormatException(wide(m_currentPath), detail)));
}

// --- the definition tree -----------------------------------------------------------

void LumfMetaDataDefinitionsReader::readChildren(const Element* element, LumfGroupDefinition& group)
{
    std::vector<Element*> children;
    MIRAVEL::xmlGetChildElements(element, {}, children);
    // The path of this group is the default for its direct children. A group inside it with its
    // own LumfNode passes that one on to its own children instead.
    const NodePath defaultPath = *group.getLumfNode();
    // A child that could not be read comes back as null and is left out, while its siblings are
    // still read. Elements with other tags are ignored.
    for (const Element* child : children) {
        const std::wstring tag = MIRAVEL::xmlGetTagName(child);
        if (tag == L"Group") {
            if (auto subgroup = readGroup(child, defaultPath))
                group.addGroup(std::move(subgroup));
        } else if (tag == L"List") {
            if (auto list = readList(child, defaultPath))
                group.addList(std::move(list));
        } else if (tag == L"Property") {
            if (auto property = readProperty(child, defaultPath))
                group.addProperty(std::move(property));
        } else if (tag == L"Structure") {
            if (auto structure = readStructure(child, defaultPath))
                group.addProperty(std::move(structure));
        }
    }
}

// Registers the definition under its ID. Groups, lists, properties and structures share one set of
// IDs, so a group and a property cannot both be called X. The first one stays registered and the
// caller drops the second.
bool LumfMetaDataDefinitionsReader::takeIdentifier(const LumfBaseDefinitionPtr& definition)
{
    if (!m_definitionsById.emplace(definition->getId(), definition).second) {
        addFormatError(L"Duplicate ID \"" + definition->getId() + L"\" found");
        return false;
    }
    return true;
}

LumfGroupDefinitionPtr LumfMetaDataDefinitionsReader::readGroup(
    const Element* element, const NodePath& defaultPath)
{
    auto group = std::make_shared<LumfGroupDefinition>();
    group->setId(attribute(element, L"ID"));
    group->setDisplayName(attribute(element, L"DisplayName"));
    group->setVisible(readBoolAttribute(element, L"Visible", true));
    // An own LumfNode replaces the inherited path and is not appended to it: with the default a/b,
    // the attribute "c" gives c and not a/b/c.
    group->setLumfNode(readNodePath(element, L"LumfNode", defaultPath));
    // Checked before the children are read, so a group with a duplicate ID is dropped with its
    // whole content and none of the IDs inside are registered.
    if (!takeIdentifier(group))
        return nullptr;
    readChildren(element, *group);
    return group;
}

LumfListDefinitionPtr LumfMetaDataDefinitionsReader::readList(
    const Element* element, const NodePath& defaultPath)
{
    auto list = std::make_shared<LumfListDefinition>();
    list->setId(attribute(element, L"ID"));
    list->setVisible(readBoolAttribute(element, L"Visible", true));
    list->setLumfNode(readNodePath(element, L"LumfNode", defaultPath));
    if (!takeIdentifier(list))
        return nullptr;
    const std::wstring& id = list->getId();
    // Common way out for a list that cannot be used: its ID is taken back, so that later lookups
    // do not find it, the message is reported if there is one, and null is returned for the caller
    // to pass on.
    const auto skip = [this, &id](const std::wstring& message) {
        m_definitionsById.erase(id);
        if (!message.empty())
            addFormatError(message);
        return nullptr;
    };
    // readNodePath gives an empty path only if the list has no LumfNode and the inherited path is
    // empty too.
    if (list->getLumfNode()->empty())
        return skip(L"No Lumf node path defined for list \"" + id + L"\"");

    auto item = std::make_shared<LumfListItemDefinition>();
    list->setItemDefinition(item);
    const Element* itemElement = MIRAVEL::xmlGetFirstChildElement(element, L"ListItem");
    // A list without a ListItem element is accepted and keeps its empty item definition; the
    // checks below apply to stated items.
    if (!itemElement)
        return list;
    readChildren(itemElement, *item);

    // The properties are collected first and removed after the loop, as removing them inside it
    // would change the container being walked.
    std::set<LumfPropertyDefinitionPtr> unsupported;
    for (const auto& property : item->getProperties()) {
        if (isTextOrStructure(property->getDataType()))
            unsupported.insert(property);
    }
    if (!unsupported.empty()) {
        addFormatError(L"List \"" + id
            + L"\": lists only support String, Boolean, Integer, Decimal and Enumeration "
              L"properties");
        // The list itself survives if supported properties remain. With a String and a DateTime
        // property, the String stays and one error is reported.
        item->removeProperties(unsupported);
    }
    // Comes after the removal, so a list whose properties were all unsupported is skipped as well.
    if (item->getProperties().empty())
        return skip(L"No list items defined for list \"" + id + L"\"");
    if (!item->getGroups().empty() || !item->getLists().empty())
        return skip(L"List \"" + id + L"\": groups or lists in lists are not supported");

    // Searched among the remaining properties, so one removed above cannot become the default. An
    // unknown ID is reported, but the list is kept without a default.
    if (const auto defaultId = readTextAttribute(itemElement, L"DefaultProperty")) {
        for (const auto& property : item->getProperties()) {
            if (property->getId() == *defaultId) {
                item->setDefaultProperty(property);
                break;
            }
        }
        if (!item->getDefaultProperty())
            addFormatError(L"Default list item property \"" + *defaultId + L"\" not found");
    }
    return list;
}

// Sets what all properties and structures have in common. It must run before readTypedAttributes,
// which uses the ID for enumeration values and messages.
void LumfMetaDataDefinitionsReader::readCommonAttributes(
    const Element* element, LumfPropertyDefinition& definition, const NodePath& defaultPath)
{
    definition.setId(attribute(element, L"ID"));
    definition.setDisplayName(attribute(element, L"DisplayName"));
    definition.setDescription(attribute(element, L"Description"));
    definition.setLumfNode(readNodePath(element, L"LumfNode", defaultPath));
    definition.setLumfProperty(attribute(element, L"LumfProperty"));
    // These flags stay unset when the attribute is missing, instead of getting a default at once.
    // That lets copyAttributes fill them from a linked property and still respect an explicit
    // "No".
    definition.setRequired(readBoolAttribute(element, L"Required", std::nullopt));
    definition.setEditable(readBoolAttribute(element, L"Editable", std::nullopt));
    definition.setGlowboxApproval(readBoolAttribute(element, L"GlowboxApproval", std::nullopt));
    definition.setVisible(readBoolAttribute(element, L"Visible", std::nullopt));
    // The fallback is already part of the call, so value_or serves here to unwrap the optional.
    definition.setSearchable(readBoolAttribute(element, L"Searchable", true).value_or(true));
}

// Chooses the attributes by the actual class of the definition. A class without a branch, such as
// a structure, is left unchanged.
void LumfMetaDataDefinitionsReader::readTypedAttributes(
    const Element* element, LumfPropertyDefinition& definition)
{
    if (auto* text = dynamic_cast<LumfStringDefinition*>(&definition)) {
        text->setDefaultValue(readTextAttribute(element, L"DefaultValue"));
        text->setMinLength(readIntAttribute(element, L"MinLength", std::nullopt));
        text->setMaxLength(readIntAttribute(element, L"MaxLength", std::nullopt));
    } else if (auto* dateTime = dynamic_cast<LumfDateTimeDefinition*>(&definition)) {
        dateTime->setUseCurrentAsDefault(
            readBoolAttribute(element, L"UseCurrentAsDefault", false).value_or(false));
    } else if (auto* boolean = dynamic_cast<LumfBoolDefinition*>(&definition)) {
        boolean->setDefaultValue(readBoolAttribute(element, L"DefaultValue", std::nullopt));
        boolean->setTrueText(readTextAttribute(element, L"TrueText").value_or(L"True"));
        boolean->setFalseText(readTextAttribute(element, L"FalseText").value_or(L"False"));
    } else if (auto* integer = dynamic_cast<LumfIntDefinition*>(&definition)) {
        integer->setMinValue(readIntAttribute(element, L"MinValue", std::nullopt));
        integer->setMaxValue(readIntAttribute(element, L"MaxValue", std::nullopt));
        integer->setDefaultValue(readIntAttribute(element, L"DefaultValue", std::nullopt));
        // Unlike the limits, the step size has a fixed fallback, so it is 1 both when missing and
        // when unreadable.
        integer->setStepSize(readIntAttribute(element, L"StepSize", 1).value_or(1));
    } else if (auto* decimal = dynamic_cast<LumfFloatDefinition*>(&definition)) {
        decimal->setMinValue(readDecimalAttribute(element, L"MinValue", std::nullopt));
        decimal->setMaxValue(readDecimalAttribute(element, L"MaxValue", std::nullopt));
        decimal->setDefaultValue(readDecimalAttribute(element, L"DefaultValue", std::nullopt));
        decimal->setDecimals(readIntAttribute(element, L"Decimals", 2).value_or(2));
        decimal->setStepSize(readDecimalAttribute(element, L"StepSize", 1.0f).value_or(1.0f));
    } else if (auto* enumeration = dynamic_cast<LumfEnumerationDefinition*>(&definition)) {
        // The values have to be read before the default, which is checked against them.
        readEnumerationValues(element, *enumeration);
        const auto defaultValue = readTextAttribute(element, L"DefaultValue");
        // A missing default passes this test and is set as unset. A stated default must be among
        // the values of this element itself, since those of a linked property are copied later. An
        // unknown one is reported and the property stays without a default.
        if (defaultValue && !enumeration->hasLumfValue(*defaultValue)) {
            addFormatError(L"Unknown default value \"" + *defaultValue
                + L"\" found for property ID \"" + enumeration->getId() + L"\"");
        } else {
            enumeration->setDefaultValue(defaultValue);
        }
    }
}

void LumfMetaDataDefinitionsReader::readEnumerationValues(
    const Element* element, LumfEnumerationDefinition& definition)
{
    std::vector<Element*> values;
    MIRAVEL::xmlGetChildElements(element, L"Value", values);
    for (const Element* value : values) {
        auto entry = std::make_shared<LumfEnumerationValue>(
            attribute(value, L"DisplayName"), attribute(value, L"LumfValue"));
        // Also recorded under the ID of the definition, so that isEnumerationValue can answer
        // without the definition's own list. The ID must therefore be set by now.
        registerEnumerationValue(definition, entry->getLumfValue());
        definition.addValue(std::move(entry));
    }
}

// Returns null for an unknown data type or a duplicate ID, both of which have been reported by
// then. The ID is registered after the attributes are read, because it is one of them.
LumfPropertyDefinitionPtr LumfMetaDataDefinitionsReader::readProperty(
    const Element* element, const NodePath& defaultPath)
{
    const auto dataType = readDataType(element);
    if (!dataType)
        return nullptr;
    auto property = makeDefinition(*dataType);
    readCommonAttributes(element, *property, defaultPath);
    readTypedAttributes(element, *property);
    if (!takeIdentifier(property))
        return nullptr;
    // The target may stand further down in the file, so just its ID is noted here. The raw pointer
    // works as a key because m_definitionsById, which now holds the property, keeps it alive.
    if (const auto linked = readTextAttribute(element, L"LinkedProperty"))
        m_pendingLinks[property.get()] = *linked;
    return property;
}

// Reads a property made of several members. Faulty members are left out one by one, but a unit ID
// that matches no member discards the whole structure.
LumfPropertyDefinitionPtr LumfMetaDataDefinitionsReader::readStructure(
    const Element* element, const NodePath& defaultPath)
{
    auto structure = std::make_shared<LumfStructureDefinition>();
    readCommonAttributes(element, *structure, defaultPath);
    structure->setUnitId(readTextAttribute(element, L"UnitID"));
    if (!takeIdentifier(structure))
        return nullptr;
    const std::wstring& id = structure->getId();
    const bool statesApproval = MIRAVEL::xmlHasAttribute(element, L"GlowboxApproval");

    std::vector<Element*> members;
    MIRAVEL::xmlGetChildElements(element, L"Property", members);
    for (const Element* memberElement : members) {
        // Members get the default path that was passed in for the structure, not the structure's
        // own LumfNode.
        auto member = readProperty(memberElement, defaultPath);
        if (!member)
            continue;
        // Looks at whether the attributes are present, not at their values: Required="False" on a
        // member is rejected too, since these flags belong to the structure as a whole.
        const bool carriesFlags = MIRAVEL::xmlHasAttribute(memberElement, L"Required")
            || MIRAVEL::xmlHasAttribute(memberElement, L"Editable")
            || MIRAVEL::xmlHasAttribute(memberElement, L"Visible")
            || MIRAVEL::xmlHasAttribute(memberElement, L"Searchable");
        if (carriesFlags) {
            addFormatError(L"Structure \"" + id
                + L"\": the attributes Required, Editable, Visible and Searchable must not be "
                  L"specified "
                  L"in each property, but in the structure itself");
            continue;
        }
        // Approval can be stated by the structure or by its members, but not by both. If the
        // structure says nothing, each member may carry its own.
        if (statesApproval && MIRAVEL::xmlHasAttribute(memberElement, L"GlowboxApproval")) {
            addFormatError(L"Structure \"" + id
                + L"\": the attributes GlowboxApproval must not be specified in property when "
                  L"specified "
                  L"in the structure itself");
            continue;
        }
        structure->addMember(std::move(member));
    }

    // The unit is optional. If stated, it must be the ID of an accepted member; one left out above
    // does not count.
    if (const auto& unitId = structure->getUnitId()) {
        const auto& all = structure->getMembers();
        const bool found = std::any_of(
            all.begin(), all.end(), [&unitId](const LumfPropertyDefinitionPtr& member) {
                return member->getId() == *unitId;
            });
        if (!found) {
            // Takes back the ID so that the discarded structure is not found later. The id stays
            // usable for the message because the local pointer still holds the structure.
            m_definitionsById.erase(id);
            addFormatError(L"Unit ID \"" + *unitId + L"\" not found in structure \"" + id + L"\"");
            return nullptr;
        }
    }
    return structure;
}

// Connects properties with the ones they link to and fills their missing attributes from there. A
// link that cannot be used is reported, and the property stays in the set with its own attributes.
void LumfMetaDataDefinitionsReader::resolveLinkedProperties()
{
    for (const auto& [id, definition] : m_definitionsById) {
        auto* property = dynamic_cast<LumfPropertyDefinition*>(definition.get());
        if (!property)
            continue;
        const auto pending = m_pendingLinks.find(property);
        if (pending == m_pendingLinks.end())
            continue;
        // Copied because the erase in the next line destroys the stored text.
        const std::wstring linkedId = pending->second;
        m_pendingLinks.erase(pending);
        if (linkedId == id) {
            addFormatError(L"The property \"" + id + L"\" is linked to itself");
            continue;
        }
        const auto linked = m_definitionsById.find(linkedId);
        if (linked == m_definitionsById.end()) {
            addFormatError(L"Linked property \"" + linkedId + L"\" not found");
            continue;
        }
        auto linkedProperty = std::dynamic_pointer_cast<LumfPropertyDefinition>(linked->second);
        if (!linkedProperty) {
            addFormatError(L"Linked property \"" + linkedId + L"\" is not a property");
            continue;
        }
        // Equal types are required because copyAttributes would otherwise skip the typed part,
        // such as limits and default value.
        if (linkedProperty->getDataType() != property->getDataType()) {
            addFormatError(L"Linked property \"" + linkedId + L"\" has different data type");
            continue;
        }
        property->setLinkedProperty(linkedProperty);
        // Fills just what is unset: if the target has Required = true, a property without the
        // attribute becomes required, while one stating "No" stays as it is. The values are those
        // the target holds at this moment.
        property->copyAttributes(*linkedProperty);
    }
    // Drops links whose property is not registered under any ID, so that no pointer to it remains.
    m_pendingLinks.clear();
}

void LumfMetaDataDefinitionsReader::readDedicatedProperties(
    const Element* root, LumfMetaDataDefinitions& set)
{
    const Element* dedicated = MIRAVEL::xmlGetFirstChildElement(root, L"DedicatedProperties");
    if (!dedicated)
        return;
    // Goes through the known properties and looks for an element of that name, so elements with
    // unknown names are ignored without an error.
    for (const auto& identifier : lumf::allMetaDataProperties()) {
        const std::wstring name = lumf::metaDataPropertyName(identifier);
        const auto expectedType = lumf::getMetaDataPropertyType(identifier);
        // A property without a name or an expected type cannot be matched or checked.
        if (name.empty() || !expectedType)
            continue;
        const Element* child = MIRAVEL::xmlGetFirstChildElement(dedicated, name);
        if (!child)
            continue;
        const std::wstring id = attribute(child, L"ID");
        const auto found = m_definitionsById.find(id);
        // An unknown ID and an ID that belongs to a group or list both end up as null and give the
        // same message.
        const auto property = found == m_definitionsById.end()
            ? nullptr
            : std::dynamic_pointer_cast<LumfPropertyDefinition>(found->second);
        if (!property) {
            addFormatError(
                L"Property ID \"" + id + L"\" for dedicated property \"" + name + L"\" not found");
            continue;
        }
        // The type is fixed by the dedicated property and not by the file, so a definition of any
        // other type is refused.
        if (property->getDataType() != *expectedType) {
            addFormatError(L"Unexpected data type for dedicated property \"" + name + L"\"");
            continue;
        }
        set.addDedicatedProperty(identifier, property);
    }
    // Handled apart from the loop because its ID has to name a list, while the loop accepts
    // property definitions.
    if (const Element* subMaterials
        = MIRAVEL::xmlGetFirstChildElement(dedicated, L"SubMaterialsList")) {
        const std::wstring id = attribute(subMaterials, L"ID");
        const auto found = m_definitionsById.find(id);
        if (found != m_definitionsById.end()
            && std::dynamic_pointer_cast<LumfListDefinition>(found->second)) {
            set.addDedicatedProperty(
                lumf::MetaDataProperty(lumf::EMetaDataPropertyBase::SubMaterialsList),
                found->second);
        } else {
            addFormatError(L"Property ID \"" + id
                + L"\" for dedicated list property \"SubMaterialsList\" not found");
        }
    }
}

void LumfMetaDataDefinitionsReader::registerEnumerationValue(
    const LumfBaseDefinition& definition, const std::wstring& text)
{
    m_enumerationValues[definition.getId()].insert(text);
}

// Uses find so that asking for an unknown definition does not create an entry; the answer is then
// false. The text must match exactly.
bool LumfMetaDataDefinitionsReader::isEnumerationValue(
    const LumfBaseDefinition& definition, const std::wstring& text) const
{
    const auto found = m_enumerationValues.find(definition.getId());
    return found != m_enumerationValues.end() && found->second.count(text) != 0;
}

// --- attributes ----------------------------------------------------------------------

std::optional<bool> LumfMetaDataDefinitionsReader::readBoolAttribute(
    const Element* element, const std::wstring& name, const std::optional<bool>& defaultValue)
{
    // A missing attribute is no error and gives the default silently, whereas an unreadable one is
    // reported below and then gives the same default.
    if (!MIRAVEL::xmlHasAttribute(element, name))
        return defaultValue;
    const std::wstring text = attribute(element, name);
    // Case is ignored: "yes" and "TRUE" both give true. A text such as "1" matches neither pair
    // and is reported as invalid.
    if (boost::algorithm::iequals(text, L"True") || boost::algorithm::iequals(text, L"Yes"))
        return true;
    if (boost::algorithm::iequals(text, L"False") || boost::algorithm::iequals(text, L"No"))
        return false;
    reportInvalidAttribute(element, name, text);
    return defaultValue;
}

std::optional<std::int32_t> LumfMetaDataDefinitionsReader::readIntAttribute(const Element* element,
    const std::wstring& name, const std::optional<std::int32_t>& defaultValue)
{
    if (!MIRAVEL::xmlHasAttribute(element, name))
        return defaultValue;
    const std::wstring text = attribute(element, name);
    // Tests whether the optional holds a value, so a parsed 0 is returned and not mistaken for a
    // failure.
    if (const auto value = lumf::parseIntegerText(text))
        return value;
    reportInvalidAttribute(element, name, text);
    return defaultValue;
}

std::optional<float> LumfMetaDataDefinitionsReader::readDecimalAttribute(
    const Element* element, const std::wstring& name, const std::optional<float>& defaultValue)
{
    if (!MIRAVEL::xmlHasAttribute(element, name))
        return defaultValue;
    const std::wstring text = attribute(element, name);
    // As with integers, 0.0 is a valid result; just a text that cannot be parsed leads to the
    // message and the default.
    if (const auto value = lumf::parseDecimalText(text))
        return value;
    reportInvalidAttribute(element, name, text);
    return defaultValue;
}

std::optional<std::wstring> LumfMetaDataDefinitionsReader::readTextAttribute(
    const Element* element, const std::wstring& name)
{
    std::wstring text = attribute(element, name);
    // An empty attribute counts as not given, so DefaultValue="" leaves a string property without
    // a default.
    if (text.empty())
        return std::nullopt;
    return text;
}

NodePath LumfMetaDataDefinitionsReader::readNodePath(
    const Element* element, const std::wstring& name, const NodePath& defaultPath)
{
    // The default applies to a missing attribute. One that is present but empty is parsed and
    // gives a path with one part.
    if (!MIRAVEL::xmlHasAttribute(element, name))
        return defaultPath;
    return parseNodePath(attribute(element, name));
}

std::optional<LumfDataType> LumfMetaDataDefinitionsReader::readDataType(const Element* element)
{
    const std::wstring text = attribute(element, L"DataType");
    // The data type may be left out; the property is then a String.
    if (text.empty())
        return DataType::String;
    // Relies on the types being consecutive from String to Enumeration. Names are compared without
    // case, and a type outside this range is reported as unknown even if it has a name.
    for (LumfDataType type = DataType::String; type <= DataType::Enumeration; ++type) {
        if (boost::algorithm::iequals(text, lumf::metaDataTypeName(type)))
            return type;
    }
    addFormatError(L"Unknown data type \"" + text + L"\" found");
    return std::nullopt;
}

void LumfMetaDataDefinitionsReader::reportInvalidAttribute(
    const Element* element, const std::wstring& name, const std::wstring& value)
{
    // Names the element by its tag and, if it has one, its ID, so that it can be found in the
    // file: a property with ID P1 appears as "Property ID = P1".
    std::wstring where = MIRAVEL::xmlGetTagName(element);
    if (MIRAVEL::xmlHasAttribute(element, L"ID"))
        where += L" ID = " + attribute(element, L"ID");
    addFormatError(
        L"Attribute \"" + name + L"\" of <" + where + L"> has an invalid value \"" + value + L"\"");
}

} // namespace Libraries::Materials::MetaData

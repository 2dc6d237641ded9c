#pragma once

#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <QObject>
#include <QString>

#include <string>

class QFontMetrics;
class QWidget;

namespace Libraries::Materials::PropertyTree {
class LumfPropertyItem;
}

namespace Libraries::Materials::PropertyTreeView {

using PropertyTree::LumfPropertyItem;
using PropertyTree::LumfPropertyValue;

/// Everything of the property panel that depends on a data type: the value
/// text, the editor and its width, moving a value between an editor, the
/// item's working value (`pendingValue`) and the document, parsing and
/// checks. One shared, stateless instance per type (getConverter); its class
/// is the translation context of its messages. A null item gives the neutral
/// result. GUI thread only.
class LumfPropertyConverter : public QObject {
    Q_OBJECT
public:
    ~LumfPropertyConverter() override;

    /// pendingValue becomes the document's value.
    virtual void loadValue(LumfPropertyItem* item) = 0;
    /// The document receives pendingValue.
    virtual void storeValue(LumfPropertyItem* item) = 0;
    virtual LumfPropertyValue currentValue(LumfPropertyItem* item) = 0;
    /// Whether the default differs from pendingValue; with `apply`,
    /// pendingValue becomes the default.
    virtual bool applyDefaultValue(LumfPropertyItem* item, bool apply) = 0;
    virtual std::wstring valueText(LumfPropertyItem* item) = 0;
    /// A new editor without parent, or null. Editors complete after one
    /// action connect it to `member` (Qt's string form) of `receiver`.
    virtual QWidget* createEditor(LumfPropertyItem* item, QObject* receiver, const char* member)
        = 0;
    virtual void setEditorData(QWidget* editor, LumfPropertyItem* item) = 0;
    /// Whether pendingValue changed.
    virtual bool readEditor(QWidget* editor, LumfPropertyItem* item) = 0;
    virtual int editorWidth(const QFontMetrics& metrics, int availableWidth, LumfPropertyItem* item)
        = 0;
    /// Whether a value was set or cleared.
    virtual bool setValueFromText(const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
        = 0;
    /// Sets `message` only when invalid.
    virtual bool validate(LumfPropertyItem* item, QString& message, bool forceRequired) = 0;

protected:
    LumfPropertyConverter() = default;

    // The common load, store and current value of the single-value types.
    static void loadFromDocument(LumfPropertyItem* item);
    static void storeToDocument(LumfPropertyItem* item);
    static LumfPropertyValue copyOfPending(const LumfPropertyItem* item);

    /// The message in the context of the converter's own class.
    QString translated(const char* text) const;
    /// pendingValue becomes `defaultValue` when `apply`; whether they differed.
    static bool applyDefault(
        LumfPropertyItem* item, const LumfPropertyValue& defaultValue, bool apply);
    /// The definition's "Required", or force-required.
    static bool isRequired(const LumfPropertyItem* item, bool forceRequired);
    /// "Please enter a value" when required and `hasValue` is false.
    bool checkRequired(
        const LumfPropertyItem* item, bool hasValue, QString& message, bool forceRequired) const;
    /// Trimmed line-edit text into pendingValue; an empty text and no value
    /// count as the same. False when the editor is no QLineEdit.
    static bool readLineEdit(QWidget* editor, LumfPropertyItem* item);
    /// Whether the definition may be set from text.
    static bool acceptsText(const LumfPropertyItem* item);
    /// Empties pendingValue when allowed (true), else false.
    static bool clearIfAllowed(LumfPropertyItem* item, bool allowEmpty);
};

/// The shared converter of the item's data type; String for unknown types.
LumfPropertyConverter* getConverter(const LumfPropertyItem* item);

/// The text that pendingValue holds, or null.
const std::wstring* pendingText(const LumfPropertyItem* item);

} // namespace Libraries::Materials::PropertyTreeView

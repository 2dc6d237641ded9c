#pragma once

#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>

// The seven converters of the property panel, one per data type.

namespace Libraries::Materials::PropertyTreeView {

#define LUMF_CONVERTER_OPERATIONS                                                                  \
    void loadValue(LumfPropertyItem* item) override;                                               \
    void storeValue(LumfPropertyItem* item) override;                                              \
    LumfPropertyValue currentValue(LumfPropertyItem* item) override;                               \
    bool applyDefaultValue(LumfPropertyItem* item, bool apply) override;                           \
    std::wstring valueText(LumfPropertyItem* item) override;                                       \
    QWidget* createEditor(LumfPropertyItem* item, QObject* receiver, const char* member) override; \
    void setEditorData(QWidget* editor, LumfPropertyItem* item) override;                          \
    bool readEditor(QWidget* editor, LumfPropertyItem* item) override;                             \
    int editorWidth(const QFontMetrics& metrics, int availableWidth, LumfPropertyItem* item)       \
        override;                                                                                  \
    bool setValueFromText(const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)       \
        override;                                                                                  \
    bool validate(LumfPropertyItem* item, QString& message, bool forceRequired) override;

/// Text; a line edit.
class LumfStringConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// ISO text in the document, the system locale's short form everywhere
/// else; a line edit.
class LumfDateTimeConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// Bool; true, false and "Not Set" radio buttons that commit on a click.
class LumfBoolConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// 32-bit integer; a spin box.
class LumfIntConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// 32-bit float shown with the definition's decimals; a spin box.
class LumfFloatConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// The lumfValue text of one value, matched without regard to case; a
/// combo box that commits on a choice.
class LumfEnumerationConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

/// A structure: its members in one line and side by side in one editor,
/// each through its own converter; no value of its own.
class LumfStructureConverter final : public LumfPropertyConverter {
    Q_OBJECT
public:
    LUMF_CONVERTER_OPERATIONS
};

#undef LUMF_CONVERTER_OPERATIONS

} // namespace Libraries::Materials::PropertyTreeView

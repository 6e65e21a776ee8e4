// How the main window shows each product field: one row per field with its
// control, caption and hints, and its place in one of the editor's three
// panels. The editor is built by walking this table.
#pragma once

#include "core/records/productrecord.h"

#include <QStringList>
#include <span>

enum class ControlKind { Line, Memo, FixedList, EditableList, Date };
enum class EditorPanel { Company, Product, Details };
// A button that sits right of the control, in the control's grid cells.
enum class Companion { None, FetchSize, ChoosePlatforms };

struct EditorField {
    Field field;
    const char* controlName; // the control's object name; its label's ends in "Label"
    const char* caption;
    const char* labelHint;
    const char* controlHint;
    ControlKind kind;
    bool link; // the label opens the field's text as a web address
    EditorPanel panel;
    // The label's grid cell; the control follows in the next column and
    // spans `span` columns, or sits on the next row under a label that
    // spans them too.
    int row;
    int column;
    int span;
    bool labelAbove;
    Companion companion;
    QStringList (*items)(); // a list's fixed lines, or nullptr
};

// The editor's fields in reading (and tab) order.
std::span<const EditorField> editorFields();

// The row of `field`; nullptr for a field the editor does not show.
const EditorField* editorField(Field field);

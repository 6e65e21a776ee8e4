#include "core/records/editortexts.h"

#include "core/messages.h"

QString tooManyPlatformsMessage() {
    return QStringLiteral("Warning: Too many platforms are listed.\n\nNot all will be saved.");
}

EditorTexts recordToEditorTexts(const ProductRecord& record) {
    EditorTexts t;
    for (const FieldDescriptor& d : FieldTable) {
        if (!d.inEditor || d.kind == StorageKind::Date)
            continue;
        t[d.field] = record.text(d.field);
    }
    t[Field::LongDesc].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.fileDate = record.fileDate();
    return t;
}

bool platformsTooLong(const EditorTexts& texts) {
    return texts[Field::Platforms].size() > PlatformsLimit;
}

void storeEditorTexts(const EditorTexts& texts, ProductRecord& record, Dialogs& dialogs) {
    if (platformsTooLong(texts))
        showMessage(dialogs, tooManyPlatformsMessage());
    storeEditorTexts(texts, record);
}

void storeEditorTexts(const EditorTexts& texts, ProductRecord& record) {
    for (const FieldDescriptor& d : FieldTable) {
        if (!d.inEditor)
            continue;
        switch (d.field) {
        case Field::FileDate:
            record.setFileDate(texts.fileDate);
            break;
        case Field::LongDesc: {
            QString memo = texts[d.field];
            memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            memo.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            record.setText(d.field, memo);
            break;
        }
        default:
            record.setText(d.field, texts[d.field]);
            break;
        }
    }
}

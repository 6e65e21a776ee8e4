// The record editor's commands on the table itself, apart from any window:
// sorting, finding a product by name and what a link label may open.
#pragma once

#include "core/records/recordtable.h"

#include <QString>

// Sorts the records by product name: a gap sort with halving gaps,
// keys upper-cased for ASCII letters only and compared ordinally. Equal keys
// are never swapped; the sort is not stable.
void sortRecordsByName(RecordTable& table);

// The key the sort compares.
QString sortKey(const ProductRecord& record);

// The highest record number whose product name equals `name` exactly; 0 when
// none does.
int highestRecordNamed(const RecordTable& table, const QString& name);

// What clicking a link label does with the text of the field beside it.
struct LinkAction {
    enum Kind {
        Nothing,       // empty, or no dot in it
        Open,          // a web address: open `url`
        NotWebAddress, // a path, a program or another scheme: refused
    } kind = Nothing;
    QString url;
};

// Only web addresses are opened: http, https and ftp as they are, a text
// with a dot and no scheme as http:// followed by the text.
LinkAction linkTarget(const QString& text);

// The message shown when a link's text is not a web address.
QString notWebAddressMessage(const QString& text);

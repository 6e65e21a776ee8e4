// The record editor's state apart from any window: the table, which record
// is shown, the company values new records start from, and whether anything
// changed since the last save. Every move, addition, deletion, sort and save
// goes through here, so the rules hold whichever front end edits.
#pragma once

#include "core/records/datafile.h"
#include "core/records/editortexts.h"
#include "core/records/recordtable.h"

#include <functional>

class Clock;
class Dialogs;

class EditingSession {
public:
    explicit EditingSession(const Clock& clock);

    const RecordTable& records() const { return m_table; }
    int count() const { return m_table.count(); }
    // The shown record's number: 1..count() once loaded.
    int currentIndex() const { return m_current; }
    const ProductRecord& current() const { return m_table.at(m_current); }
    bool hasCurrent() const { return m_current >= 1 && m_current <= m_table.count(); }

    // The company fields new records start with.
    const ProductRecord& companyDefaults() const { return m_companyDefaults; }
    void setCompanyDefaults(const ProductRecord& defaults) { m_companyDefaults = defaults; }

    // Whether anything changed since loading or the last save.
    bool hasChanges() const { return m_dataChanged; }
    // Whether the shown record was edited since it was shown or stored.
    bool isRecordEdited() const { return m_recordEdited; }

    // Replaces the table with the data file's records (see loadRecords) and
    // shows record `shownIndex`, brought into 1..count(). A table left empty
    // gets one new record. Nothing counts as changed afterwards. A file that
    // holds more records than the table is never saved over: the records
    // that were not loaded would be lost.
    LoadResult load(const QString& path, int shownIndex, Dialogs& dialogs);
    // Whether saves are refused because the file holds records the table
    // could not take.
    bool keepsDataFile() const { return m_keepDataFile; }

    enum class Step { First, Previous, Next, Last };
    // Shows another record; false when there is none that way (the shown
    // record stays).
    bool move(Step step);
    bool moveTo(int n);
    // The record a step leads to; 0 when there is none that way.
    int stepTarget(Step step) const;

    // The user changed the shown record: the data has changed and the record
    // waits to be stored.
    void markEdited();
    // The data changed apart from the editor (the notes, say).
    void markChanged() { m_dataChanged = true; }
    // What is stored now counts as unchanged (a save elsewhere, a fresh start).
    void markUnchanged();

    // Stores the editor's texts into the shown record; it is no longer
    // edited. False (nothing stored) when no record is shown.
    bool storeShown(const EditorTexts& texts);
    // Called when a store gives a product that had a name another one, so
    // that what is kept about the product elsewhere follows it.
    void setRenamedHandler(std::function<void(const QString& oldName, const QString& newName)> h) {
        m_renamed = std::move(h);
    }
    // Replaces the shown record's notes; `edited` marks the data changed.
    void setNotes(const QString& notes, bool edited);

    // Appends a new record with the company values and today's date and
    // shows it. False when the table is full: nothing is added, but the
    // attempt still counts as an edit, as the window has always had it.
    bool addRecord();
    // Removes the shown record; the one that followed it (or the new last
    // one) is shown. False when it is the only record.
    bool deleteCurrent();
    // Sorts the records by product name (see sortRecordsByName) and shows
    // the record of the name shown before. False with fewer than two.
    bool sortByName();

    // Writes the table to `path`; on success nothing counts as changed.
    // WouldDropRecords, with nothing written, while keepsDataFile().
    SaveResult save(const QString& path);
    // save() when something changed; Unchanged otherwise.
    SaveResult saveIfChanged(const QString& path);

private:
    const Clock& m_clock;
    RecordTable m_table;
    ProductRecord m_companyDefaults;
    int m_current = 1;
    bool m_dataChanged = false;
    bool m_recordEdited = false;
    std::function<void(const QString&, const QString&)> m_renamed;
    bool m_keepDataFile = false;
};

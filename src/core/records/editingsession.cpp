#include "core/records/editingsession.h"

#include "core/records/editorcommands.h"

#include <algorithm>

EditingSession::EditingSession(const Clock& clock)
    : m_clock(clock) {}

LoadResult EditingSession::load(const QString& path, int shownIndex, Dialogs& dialogs) {
    m_table.clear();
    const LoadResult result = loadRecords(m_table, path, dialogs);
    if (m_table.count() == 0)
        m_table.append(newRecord(m_companyDefaults, m_clock));
    m_current = std::clamp(shownIndex, 1, m_table.count());
    m_keepDataFile = result.notLoaded > 0;
    m_dataChanged = false;
    m_recordEdited = false;
    return result;
}

int EditingSession::stepTarget(Step step) const {
    int n = 0;
    switch (step) {
    case Step::First:
        n = 1;
        break;
    case Step::Previous:
        n = m_current - 1;
        break;
    case Step::Next:
        n = m_current + 1;
        break;
    case Step::Last:
        n = m_table.count();
        break;
    }
    return n >= 1 && n <= m_table.count() ? n : 0;
}

bool EditingSession::move(Step step) {
    return moveTo(stepTarget(step));
}

bool EditingSession::moveTo(int n) {
    if (n < 1 || n > m_table.count())
        return false;
    m_current = n;
    m_recordEdited = false;
    return true;
}

void EditingSession::markEdited() {
    m_dataChanged = true;
    m_recordEdited = true;
}

void EditingSession::markUnchanged() {
    m_dataChanged = false;
}

bool EditingSession::storeShown(const EditorTexts& texts) {
    if (!hasCurrent())
        return false;
    const QString oldName = m_table.at(m_current).text(Field::ProductName);
    storeEditorTexts(texts, m_table.at(m_current));
    m_recordEdited = false;
    const QString newName = m_table.at(m_current).text(Field::ProductName);
    if (m_renamed && !oldName.isEmpty() && !newName.isEmpty() && oldName != newName)
        m_renamed(oldName, newName);
    return true;
}

void EditingSession::setNotes(const QString& notes, bool edited) {
    if (!hasCurrent())
        return;
    m_table.at(m_current).setText(Field::Notes, notes);
    if (edited)
        m_dataChanged = true;
}

bool EditingSession::addRecord() {
    const int n = m_table.append(newRecord(m_companyDefaults, m_clock));
    if (n > 0)
        m_current = n;
    markEdited();
    return n > 0;
}

bool EditingSession::deleteCurrent() {
    if (m_table.count() < 2 || !hasCurrent())
        return false;
    m_table.removeAt(m_current);
    m_current = std::min(m_current, m_table.count());
    m_recordEdited = false;
    m_dataChanged = true;
    return true;
}

bool EditingSession::sortByName() {
    if (m_table.count() < 2)
        return false;
    const QString shown = hasCurrent() ? current().text(Field::ProductName) : QString();
    sortRecordsByName(m_table);
    if (const int n = highestRecordNamed(m_table, shown))
        m_current = n;
    m_recordEdited = false;
    m_dataChanged = true;
    return true;
}

SaveResult EditingSession::save(const QString& path) {
    if (m_keepDataFile)
        return SaveResult::WouldDropRecords;
    const SaveResult result = writeDataFile(m_table, path);
    if (result == SaveResult::Saved)
        m_dataChanged = false;
    return result;
}

SaveResult EditingSession::saveIfChanged(const QString& path) {
    return m_dataChanged ? save(path) : SaveResult::Unchanged;
}

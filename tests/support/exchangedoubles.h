// The exchange tests use the shared doubles under the names they read best
// with.
#pragma once

#include "core/records/editingsession.h"
#include "doubles.h"
#include "recordingdialogs.h"
#include "testfiles.h"

#include <QTemporaryDir>

using RecordingClipboard = MemoryClipboard;
using RecordingShell = ScriptedShell;

// An editing session holding the test's own records, and a folder for the
// files an exchange writes.
struct SessionFixture {
    QTemporaryDir dir;     // the export folder
    QTemporaryDir dataDir; // the data file's
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    EditingSession session{clock};

    // The session holds `records` and shows record `shown`; nothing counts
    // as changed.
    void setRecords(const QList<ProductRecord>& records, int shown = 1) {
        QByteArray file;
        for (const ProductRecord& r : records)
            file += QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
        const QString path = dataDir.filePath(QStringLiteral("programs.dat"));
        writeAll(path, file);
        RecordingDialogs quiet;
        session.load(path, shown, quiet);
    }
    // Whether the session counts as changed, as an edit in the window makes it.
    void setChanged(bool changed) {
        if (changed)
            session.markEdited();
        else
            session.markUnchanged();
    }
};

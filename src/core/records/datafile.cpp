#include "core/records/datafile.h"

#include "core/messages.h"
#include "platform/clock.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString tooManyRecordsMessage(int notLoaded) {
    return QStringLiteral("The data file holds %1 more record(s) than the %2 Formhawk can keep.")
               .arg(notLoaded)
               .arg(RecordTable::Capacity) +
           QStringLiteral("\n\nOnly the first %1 were loaded; saving will drop the rest.")
               .arg(RecordTable::Capacity);
}

QString notRegularDataFileMessage(const QString& path) {
    return QStringLiteral(
               "Cannot read the data file %1: it is not a regular file (a pipe, a device or a "
               "folder).")
        .arg(QDir::toNativeSeparators(path));
}

namespace {

enum class OpenOutcome { Opened, Missing, NotRegular };

// Opens the data file for reading without ever waiting: a FIFO would block
// the open until a writer came, and a device may never end. On Unix the
// check and the read use the same open file, so nothing can be swapped in
// between.
OpenOutcome openRegularFile(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenOutcome::Missing;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return OpenOutcome::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenOutcome::Missing;
    }
    return OpenOutcome::Opened;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return OpenOutcome::NotRegular;
    return file.open(QIODevice::ReadOnly) ? OpenOutcome::Opened : OpenOutcome::Missing;
#endif
}

} // namespace

LoadResult loadRecords(RecordTable& table, const QString& path, Dialogs& dialogs) {
    LoadResult result;
    QFile file;
    switch (openRegularFile(file, path)) {
    case OpenOutcome::Missing:
        return result;
    case OpenOutcome::NotRegular:
        result.refused = true;
        showMessage(dialogs, notRegularDataFileMessage(path));
        return result;
    case OpenOutcome::Opened:
        break;
    }
    result.opened = true;

    const qint64 wholeRecords = file.size() / ProductRecord::Size;
    const int toLoad = int(std::min<qint64>(wholeRecords, RecordTable::Capacity - table.count()));
    result.notLoaded = int(wholeRecords - toLoad);
    result.loaded = table.appendImages(file, toLoad);
    file.close();

    if (result.notLoaded > 0)
        showMessage(dialogs, tooManyRecordsMessage(result.notLoaded));
    return result;
}

bool writeRecordImages(const RecordTable& table, QIODevice& device) {
    for (int n = 1; n <= table.count(); ++n) {
        const ProductRecord& r = table.at(n);
        if (device.write(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size) !=
            ProductRecord::Size)
            return false;
    }
    return true;
}

QString saveFailureMessage(SaveResult result) {
    switch (result) {
    case SaveResult::Saved:
    case SaveResult::Unchanged:
        return {};
    case SaveResult::CannotCreate:
        return QStringLiteral("Cannot create programs.dat");
    case SaveResult::WriteFailed:
        return QStringLiteral("Problem writing to disk.  Could not write all data.");
    }
    return {};
}

SaveResult writeDataFile(const RecordTable& table, const QString& path) {
    // QSaveFile would rename its new file over a FIFO or a device node (or
    // the node a link points to).
    const QFileInfo existing(path);
    QSaveFile file(path);
    if ((existing.exists() && !existing.isFile()) || !file.open(QIODevice::WriteOnly))
        return SaveResult::CannotCreate;
    // The old file is replaced only when every record is written and flushed
    // to disk; otherwise it stays as it was.
    if (!writeRecordImages(table, file) || !file.commit()) {
        file.cancelWriting();
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

bool saveRecords(const RecordTable& table, const QString& path, Dialogs& dialogs) {
    const SaveResult result = writeDataFile(table, path);
    if (result == SaveResult::Saved)
        return true;
    showMessage(dialogs, saveFailureMessage(result));
    return false;
}

QString cannotAddMessage() {
    return QStringLiteral("Cannot add any more records");
}

ProductRecord newRecord(const ProductRecord& companyDefaults, const Clock& clock) {
    ProductRecord r;
    for (Field f : CompanyFields)
        r.setRaw(f, companyDefaults.raw(f));
    r.setText(Field::Requirements, QStringLiteral("16Mb RAM"));
    r.setText(Field::ProductName, QStringLiteral("New Program"));
    r.setFileDate(dateTimeToDayCount(clock.now()));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setText(Field::SubmitType, QStringLiteral("New Release"));
    r.setText(Field::InstallSupport, QStringLiteral("Install & Uninstall Support"));
    r.setText(Field::Platforms,
              QStringLiteral("Win8 x32,Win8 x64,Win7 x32,Win7 x64,WinVista,WinVista x64,WinXP"));
    return r;
}

int addNewRecord(RecordTable& table, const ProductRecord& companyDefaults, const Clock& clock,
                 Dialogs& dialogs) {
    const int n = table.append(newRecord(companyDefaults, clock));
    if (n == 0)
        showMessage(dialogs, cannotAddMessage());
    return n;
}

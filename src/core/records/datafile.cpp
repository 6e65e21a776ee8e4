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
           QStringLiteral("\r\rOnly the first %1 were loaded; saving will drop the rest.")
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
    const int before = table.recordCount;
    const int toLoad = int(std::min<qint64>(wholeRecords, RecordTable::Capacity - before));
    result.notLoaded = int(wholeRecords - toLoad);
    // The table's records lie side by side, so the file is read in one go
    // after the records the table holds; what a short read leaves out is
    // not loaded.
    static_assert(sizeof(ProductRecord) == ProductRecord::Size);
    if (toLoad > 0) {
        char* first = reinterpret_cast<char*>(table.at(before + 1).bytes.data());
        const qint64 got = file.read(first, qint64(toLoad) * ProductRecord::Size);
        const int loaded = got > 0 ? int(got / ProductRecord::Size) : 0;
        for (int n = before + loaded + 1; n <= before + toLoad; ++n)
            table.at(n) = ProductRecord(); // a record that cannot be read is skipped
        table.recordCount = before + loaded;
        result.loaded = loaded;
    }
    file.close();

    if (table.currentIndex > table.recordCount)
        table.currentIndex = table.recordCount;
    else if (table.currentIndex < 1)
        table.currentIndex = 1;

    if (result.notLoaded > 0)
        showMessage(dialogs, tooManyRecordsMessage(result.notLoaded));
    return result;
}

bool writeRecordImages(const RecordTable& table, QIODevice& device) {
    for (int n = 1; n <= table.recordCount; ++n) {
        const ProductRecord& r = table.at(n);
        if (device.write(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size) !=
            ProductRecord::Size)
            return false;
    }
    return true;
}

bool saveRecords(RecordTable& table, const QString& path, Dialogs& dialogs) {
    // QSaveFile would rename its new file over a FIFO or a device node (or
    // the node a link points to).
    const QFileInfo existing(path);
    QSaveFile file(path);
    if ((existing.exists() && !existing.isFile()) || !file.open(QIODevice::WriteOnly)) {
        showMessage(dialogs, QStringLiteral("Cannot create programs.dat"));
        return false;
    }
    // The old file is replaced only when every record is written and flushed
    // to disk; otherwise it stays as it was.
    if (!writeRecordImages(table, file) || !file.commit()) {
        file.cancelWriting();
        showMessage(dialogs, QStringLiteral("Problem writing to disk.  Could not write all data."));
        return false;
    }
    table.dataChanged = false;
    return true;
}

bool addNewRecord(RecordTable& table, const Clock& clock, Dialogs& dialogs) {
    if (table.recordCount >= RecordTable::Capacity) {
        showMessage(dialogs, QStringLiteral("Cannot add any more records"));
        return false;
    }
    ++table.recordCount;
    table.currentIndex = table.recordCount;
    ProductRecord& r = table.at(table.recordCount);
    r = ProductRecord();
    for (Field f : CompanyFields)
        r.setRaw(f, table.companyDefaults.raw(f));
    r.setText(Field::Requirements, QStringLiteral("16Mb RAM"));
    r.setText(Field::ProductName, QStringLiteral("New Program"));
    r.setFileDate(dateTimeToDayCount(clock.now()));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setText(Field::SubmitType, QStringLiteral("New Release"));
    r.setText(Field::InstallSupport, QStringLiteral("Install & Uninstall Support"));
    r.setText(Field::Platforms,
              QStringLiteral("Win8 x32,Win8 x64,Win7 x32,Win7 x64,WinVista,WinVista x64,WinXP"));
    return true;
}

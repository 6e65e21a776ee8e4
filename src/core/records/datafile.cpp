#include "core/records/datafile.h"

#include "core/messages.h"
#include "core/records/datafolder.h"
#include "platform/clock.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
           QStringLiteral("\n\nOnly the first %1 were loaded. Formhawk will not save over "
                          "this file, so that the others are not lost.")
               .arg(RecordTable::Capacity);
}

QString notRegularDataFileMessage(const QString& path) {
    return QStringLiteral(
               "Cannot read the data file %1: it is not a regular file (a pipe, a device or a "
               "folder).")
        .arg(QDir::toNativeSeparators(path));
}

QString notOurDataFileMessage(const QString& path, qint64 size) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("%1 is not a Formhawk data file (it holds %2 bytes, not a whole number "
                          "of %3-byte records)")
        .arg(QDir::toNativeSeparators(path), english.toString(size),
             english.toString(ProductRecord::Size));
}

QString brokenLinkMessage(const QString& path, const QString& target) {
    return QStringLiteral("The data file %1 is a link to %2, which does not exist.\n\nFormhawk "
                          "does not create a file through the link: restore %2 or remove the "
                          "link.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target));
}

namespace {

// Why a file that is there is still not read or replaced: the user keeps it.
QString keptFileAdvice() {
    return QStringLiteral("Formhawk leaves it as it is and does not save over it: move it away, "
                          "or use another data folder.");
}

bool isBrokenLink(const QFileInfo& info) {
    return info.isSymLink() && !info.exists();
}

// Not empty, yet too short for one record: someone else's file.
bool holdsNoWholeRecord(qint64 size) {
    return size > 0 && size < ProductRecord::Size;
}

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
        // A save would create the link's target, wherever it points.
        if (const QFileInfo info(path); isBrokenLink(info)) {
            result.refused = true;
            showMessage(dialogs, brokenLinkMessage(path, info.symLinkTarget()));
        }
        return result;
    case OpenOutcome::NotRegular:
        result.refused = true;
        showMessage(dialogs, notRegularDataFileMessage(path));
        return result;
    case OpenOutcome::Opened:
        break;
    }
    // A file that is not empty but holds no whole record is someone else's
    // (a text file, notes): showing it as an empty catalogue would let the
    // next save put the catalogue in its place. Bytes after the last whole
    // record of a longer file are a record cut short and are dropped.
    if (holdsNoWholeRecord(file.size())) {
        result.refused = true;
        showMessage(dialogs, notOurDataFileMessage(path, file.size()), keptFileAdvice());
        return result;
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

QString saveFailureMessage(SaveResult result, const QString& path) {
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(
        QFileInfo(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath())
            .absolutePath());
    switch (result) {
    case SaveResult::Saved:
    case SaveResult::Unchanged:
        return {};
    case SaveResult::CannotCreate:
        return QStringLiteral("Cannot create programs.dat");
    case SaveResult::WriteFailed:
        return QStringLiteral("Problem writing to disk.  Could not write all data.");
    case SaveResult::FileReadOnly:
        return QStringLiteral("Cannot save programs.dat: the file %1 is read-only.")
            .arg(QDir::toNativeSeparators(path));
    case SaveResult::FolderReadOnly:
        return QStringLiteral("Cannot save programs.dat: the folder %1 is read-only.").arg(folder);
    case SaveResult::FolderFull:
        return QStringLiteral("Cannot save programs.dat: the folder %1 is full.").arg(folder);
    case SaveResult::NotOurs:
        return notOurDataFileMessage(path, info.size()) + QStringLiteral("\n\n") + keptFileAdvice();
    case SaveResult::BrokenLink:
        return brokenLinkMessage(path, info.symLinkTarget());
    case SaveResult::WouldDropRecords:
        return QStringLiteral("Not saved: the data file %1 holds more records than the %2 "
                              "Formhawk can keep, and saving would drop the rest.\n\nFormhawk "
                              "leaves the file as it is.")
            .arg(QDir::toNativeSeparators(path))
            .arg(RecordTable::Capacity);
    }
    return {};
}

namespace {

// Why QSaveFile could not start the file: the data file itself is
// read-only, or its folder takes no new file.
SaveResult whyNotCreated(const QString& path) {
    const QFileInfo existing(path);
    if (existing.isFile() && !existing.isWritable())
        return SaveResult::FileReadOnly;
    const QString target = existing.isSymLink() ? existing.symLinkTarget() : path;
    switch (checkFolderWritable(QFileInfo(target).absolutePath()).problem) {
    case FolderProblem::ReadOnly:
        return SaveResult::FolderReadOnly;
    case FolderProblem::Full:
        return SaveResult::FolderFull;
    case FolderProblem::None:
    case FolderProblem::Other:
        break;
    }
    return SaveResult::CannotCreate;
}

} // namespace

SaveResult writeDataFile(const RecordTable& table, const QString& path) {
    const QFileInfo existing(path);
    if (isBrokenLink(existing))
        return SaveResult::BrokenLink;
    // QSaveFile would rename its new file over a FIFO or a device node (or
    // the node a link points to).
    if (existing.exists() && !existing.isFile())
        return SaveResult::CannotCreate;
    if (existing.exists() && holdsNoWholeRecord(existing.size()))
        return SaveResult::NotOurs;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return whyNotCreated(path);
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
    showMessage(dialogs, saveFailureMessage(result, path));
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

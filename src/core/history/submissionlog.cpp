/*
 * Keeps a history of product submissions, taught form fields and listing facts in one SQLite file,
 * behind a class that reports failures as text. The constructor opens the file through openAt,
 * which checks its integrity and has migrate bring its schema up to SchemaVersion; a damaged file
 * is renamed aside once and a fresh one tried. Every later query goes through run or runPrepared,
 * which keep the reason of a failure in m_lastError, and each write is bracketed by beginWriting
 * and then either commit or rollBack. Writes reach a product through productId and reads through
 * the same product_names table, so any name a product has had finds it. Free helpers compare
 * versions, reduce addresses to sites and turn the site list into CSV or a one-line summary.
 */
#include "core/history/submissionlog.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace {

// Every schema step, in order; step i brings user_version from i to i + 1.
// A step is never changed once released: a new one is added instead.
const QList<QStringList>& migrations() {
    // migrate indexes this list from the stored user_version up to SchemaVersion - 1, so it has to
    // hold at least SchemaVersion steps; its three steps match SchemaVersion 3, and a new file
    // runs all of them.
    static const QList<QStringList> steps{
        {
            // A product's identity, with the name it has now; every name
            // it has had finds it (product_names).
            QStringLiteral("CREATE TABLE products ("
                           " id INTEGER PRIMARY KEY,"
                           " identity TEXT NOT NULL UNIQUE,"
                           " name TEXT NOT NULL,"
                           " created TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE product_names ("
                           " name TEXT PRIMARY KEY,"
                           " product INTEGER NOT NULL REFERENCES products(id))"),
            QStringLiteral("CREATE TABLE fills ("
                           " id INTEGER PRIMARY KEY,"
                           " product INTEGER NOT NULL REFERENCES products(id),"
                           " filled_at TEXT NOT NULL,"
                           " product_name TEXT NOT NULL,"
                           " version TEXT NOT NULL,"
                           " browser TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE pages ("
                           " id INTEGER PRIMARY KEY,"
                           " fill INTEGER NOT NULL REFERENCES fills(id),"
                           " host TEXT NOT NULL,"
                           " address TEXT NOT NULL,"
                           " title TEXT NOT NULL,"
                           " filled INTEGER NOT NULL,"
                           " refused INTEGER NOT NULL,"
                           " left_alone INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX fills_by_product ON fills(product, filled_at)"),
            QStringLiteral("CREATE INDEX pages_by_fill ON pages(fill)"),
        },
        {
            QStringLiteral("CREATE TABLE taught_fields ("
                           " id INTEGER PRIMARY KEY,"
                           " host TEXT NOT NULL,"
                           " path TEXT NOT NULL,"
                           " form_names TEXT NOT NULL,"
                           " element_name TEXT NOT NULL,"
                           " kind TEXT NOT NULL,"
                           " taught_on TEXT NOT NULL,"
                           " UNIQUE (host, path, form_names, element_name))"),
            QStringLiteral("CREATE INDEX taught_by_host ON taught_fields(host)"),
        },
        {
            // The facts package managers and software centres ask for that
            // the record does not hold. `scope` is what a fact belongs to
            // within the product: a download address, a version, or empty.
            QStringLiteral("CREATE TABLE listing_facts ("
                           " product INTEGER NOT NULL REFERENCES products(id),"
                           " name TEXT NOT NULL,"
                           " scope TEXT NOT NULL,"
                           " value TEXT NOT NULL,"
                           " proposed INTEGER NOT NULL,"
                           " changed TEXT NOT NULL,"
                           " PRIMARY KEY (product, name, scope))"),
        },
    };
    return steps;
}

QString connectionName() {
    // fetchAndAddRelaxed returns the value before the increment, so the first name ends in 0; each
    // call gives a name not handed out before, including for the second attempt after a damaged
    // file is set aside.
    static QAtomicInteger<int> next;
    return QStringLiteral("formhawk-submissions-%1").arg(next.fetchAndAddRelaxed(1));
}

// SQLite's own result codes, as Qt reports them.
bool isDamaged(const QSqlError& error) {
    // Only these two codes mark the file as damaged; any other failure, such as a locked file,
    // leaves the file where it is.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("26") /* not a database */ ||
           code == QLatin1String("11") /* corrupt */;
}

// Joins the driver's and the database's messages without repeating one that equals the other:
// driver "A" and database "B" give "A: B", equal texts give one copy, and two empty texts give
// "unknown error".
QString describe(const QSqlError& error) {
    QString text = error.driverText();
    const QString database = error.databaseText();
    if (!database.isEmpty() && database != text)
        text = text.isEmpty() ? database : text + QStringLiteral(": ") + database;
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// Qt binds a null string as SQL NULL; the columns hold text, empty or not.
QString text(const QString& value) {
    // Every text column is NOT NULL, so binding a null string would make the insert fail; an empty
    // string is stored instead.
    return value.isNull() ? QStringLiteral("") : value;
}

QString stamp(const QDateTime& when) {
    // Times are kept as UTC text with milliseconds, so ordering filled_at as text follows time
    // order, which the ORDER BY in sites relies on.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

SubmissionLog::SubmissionLog(const QString& folder)
    : m_path(QDir(folder).filePath(QString::fromLatin1(FileName))) {
    // Without the driver no connection is made, m_connection stays empty and isOpen is false.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_openError = QStringLiteral("The submission record could not be opened: the SQLite "
                                     "driver of Qt is not installed (libqt6sql6-sqlite).");
        return;
    }
    // A successful first open leaves m_openError empty.
    if (openAt(m_path))
        return;
    // Kept now because the second openAt overwrites m_lastError.
    const QString reason = m_lastError;
    // openAt sets m_setAside only when it found the file damaged and could rename it; otherwise a
    // retry would meet the same file, so the first reason is reported.
    if (m_setAside.isEmpty()) {
        m_openError = QStringLiteral("The submission record could not be opened: %1").arg(reason);
        return;
    }
    // A damaged file was set aside: start again with an empty record.
    if (openAt(m_path)) {
        m_openError = QStringLiteral("The submission record could not be opened: %1. It was "
                                     "kept as %2 and a new, empty record was started.")
                          .arg(reason, QDir::toNativeSeparators(m_setAside));
        return;
    }
    // The fresh file failed too; its own reason is reported, and the damaged file stays under its
    // new name.
    m_openError = QStringLiteral("The submission record could not be opened: %1").arg(m_lastError);
}

SubmissionLog::~SubmissionLog() {
    closeConnection();
}

// The handle lives in an inner block so no QSqlDatabase copy of the connection exists when
// removeDatabase unregisters the name; clearing m_connection turns isOpen false.
void SubmissionLog::closeConnection() {
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

// Opens one connection to path under a fresh name and returns true only when the file opened,
// passed quick_check and reached SchemaVersion; on any failure the connection is closed and
// unregistered, m_lastError holds the reason, and a damaged file may be renamed.
bool SubmissionLog::openAt(const QString& path) {
    const QString name = connectionName();
    bool damaged = false;
    {
        // The block ends before closeConnection so this handle is gone when the name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A second program reading at the same moment waits a little
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            m_lastError = describe(db.lastError());
        } else {
            // Set as soon as the file opens, so migrate can find the connection and
            // closeConnection closes it if a later step fails.
            m_connection = name;
            QSqlQuery check(db);
            // quick_check answers a single row "ok" for a sound file; otherwise its first row
            // describes the damage and goes into the message. A failure to run it counts as damage
            // only for the codes isDamaged knows.
            if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
                damaged = isDamaged(check.lastError());
                m_lastError = describe(check.lastError());
            } else if (check.value(0).toString() != QLatin1String("ok")) {
                damaged = true;
                m_lastError =
                    QStringLiteral("the file is damaged (%1)").arg(check.value(0).toString());
            } else {
                check.finish();
                if (migrate())
                    return true;
            }
        }
    }
    // Every failure path reaches this point, leaving m_connection empty.
    closeConnection();
    if (m_connection.isEmpty())
        QSqlDatabase::removeDatabase(name);
    // Only the first damaged file is set aside: once m_setAside is set, the constructor's retry
    // never moves a second one. The new name is the path plus ".damaged-" and the UTC time as
    // yyyyMMdd-hhmmss.
    if (damaged && m_setAside.isEmpty()) {
        const QString aside =
            path + QStringLiteral(".damaged-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (QFile::rename(path, aside)) {
            m_setAside = aside;
            // SQLite's -wal and -shm files belong to the old file; moved along with it, they
            // cannot be replayed into the new empty database. Their renames are not checked.
            for (const char* suffix : {"-wal", "-shm"}) {
                const QString extra = path + QLatin1String(suffix);
                if (QFileInfo::exists(extra))
                    QFile::rename(extra, aside + QLatin1String(suffix));
            }
        }
    }
    return false;
}

bool SubmissionLog::migrate() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    auto fail = [&](const QSqlQuery& failed) {
        m_lastError = describe(failed.lastError());
        return false;
    };
    // Write-ahead logging: a reader never waits for a writer, and a write
    // cut short by a crash is rolled back on the next open.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return fail(q);
    q.finish();
    // SQLite enforces REFERENCES only while foreign_keys is on, and the setting lasts for this
    // connection only, so it is set on every open.
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return fail(q);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q);
    // A new, empty file reads 0, so every step runs; a file at 1 runs steps 1 and 2 and ends at 3.
    const int version = q.value(0).toInt();
    q.finish();
    // A newer file is neither changed nor counted as damaged, so openAt leaves it where it is.
    if (version > SchemaVersion) {
        m_lastError = QStringLiteral("it was written by a newer Formhawk (schema %1; this one "
                                     "knows %2)")
                          .arg(version)
                          .arg(SchemaVersion);
        return false;
    }
    // Each step commits together with its user_version, so an interrupted upgrade leaves the file
    // at the end of a whole step and the next open resumes from there.
    for (int step = version; step < SchemaVersion; ++step) {
        if (!db.transaction())
            return fail(q);
        for (const QString& statement : migrations().at(step)) {
            if (!q.exec(statement)) {
                m_lastError = describe(q.lastError());
                db.rollback();
                return false;
            }
        }
        if (!q.exec(QStringLiteral("PRAGMA user_version=%1").arg(step + 1)) || !db.commit()) {
            // The query's error when it has one, otherwise the commit's.
            m_lastError = describe(q.lastError().isValid() ? q.lastError() : db.lastError());
            db.rollback();
            return false;
        }
    }
    return true;
}

// The returned query is positioned before its first row, so readers call next; forward only, its
// rows are read once in order. A failed prepare surfaces as a failed exec in runPrepared.
std::optional<QSqlQuery> SubmissionLog::run(const QString& sql, const QVariantList& values) const {
    if (!isOpen()) {
        // A closed log reports why it could not be opened.
        m_lastError = m_openError;
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    if (!runPrepared(q, values))
        return std::nullopt;
    return q;
}

// Values bind positionally, in the order of the placeholders.
bool SubmissionLog::runPrepared(QSqlQuery& q, const QVariantList& values) const {
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    m_lastError = describe(q.lastError());
    return false;
}

// Returns the product a name belongs to, -1 when the database fails, and 0 when the name is
// unknown and create is false. Creating writes a product with a random UUID identity and registers
// the name; it opens no transaction, so callers run it inside their own.
qint64 SubmissionLog::productId(const QString& name, bool create) {
    std::optional<QSqlQuery> q =
        run(QStringLiteral("SELECT product FROM product_names WHERE name = ?"), {text(name)});
    if (!q)
        return -1;
    if (q->next())
        return q->value(0).toLongLong();
    if (!create)
        return 0;
    const std::optional<QSqlQuery> insert =
        run(QStringLiteral("INSERT INTO products (identity, name, created) VALUES (?, ?, ?)"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), text(name),
             stamp(QDateTime::currentDateTimeUtc())});
    if (!insert)
        return -1;
    // For a table with an INTEGER PRIMARY KEY this is the new row's id.
    const qint64 id = insert->lastInsertId().toLongLong();
    if (!run(QStringLiteral("INSERT INTO product_names (name, product) VALUES (?, ?)"),
             {text(name), id}))
        return -1;
    return id;
}

// db is set to the log's connection so the caller's commit or rollBack acts on the same
// transaction.
bool SubmissionLog::beginWriting(QSqlDatabase& db) {
    if (!isOpen()) {
        m_lastError = m_openError;
        return false;
    }
    db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_lastError = describe(db.lastError());
        return false;
    }
    return true;
}

// Returning false lets callers end a failed step with return rollBack(db); m_lastError already
// holds the step's reason.
bool SubmissionLog::rollBack(QSqlDatabase& db) {
    db.rollback();
    return false;
}

bool SubmissionLog::commit(QSqlDatabase& db) {
    if (db.commit())
        return true;
    m_lastError = describe(db.lastError());
    db.rollback();
    return false;
}

// Writes the product (created when its name is new), the fill and every page in one transaction,
// so a failure anywhere leaves none of them, new product included. A fill without pages is still
// recorded.
bool SubmissionLog::record(const Fill& fill) {
    QSqlDatabase db;
    if (!beginWriting(db))
        return false;
    const qint64 product = productId(fill.productName, true);
    if (product < 0)
        return rollBack(db);
    // A fill without a valid time is stamped with the moment of recording.
    const std::optional<QSqlQuery> q =
        run(QStringLiteral("INSERT INTO fills (product, filled_at, product_name, version, "
                           "browser) VALUES (?, ?, ?, ?, ?)"),
            {product, stamp(fill.when.isValid() ? fill.when : QDateTime::currentDateTimeUtc()),
             text(fill.productName), text(fill.version), text(fill.browser)});
    if (!q)
        return rollBack(db);
    const qint64 fillId = q->lastInsertId().toLongLong();
    // Prepared once and run for each page; the host column is the page address reduced by
    // siteOfAddress.
    QSqlQuery page(db);
    page.prepare(QStringLiteral("INSERT INTO pages (fill, host, address, title, filled, "
                                "refused, left_alone) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const Page& p : fill.pages)
        if (!runPrepared(page, {fillId, text(siteOfAddress(p.address)), text(p.address),
                                text(p.title), p.filled, p.refused, p.leftAlone}))
            return rollBack(db);
    return commit(db);
}

// Rows come newest fill first, ties broken by the later page, so the first row met for a host is
// its latest submission and later rows for it are skipped. A name product_names does not know
// makes the subquery NULL, which matches no fill, and the list is empty.
QList<SubmissionLog::Site> SubmissionLog::sites(const QString& productName,
                                                const QString& currentVersion) const {
    QList<Site> result;
    std::optional<QSqlQuery> q = run(
        QStringLiteral(
            "SELECT pages.host, pages.address, pages.title, fills.version, fills.browser, "
            "fills.filled_at, pages.filled, pages.refused, pages.left_alone, fills.product_name "
            "FROM pages JOIN fills ON pages.fill = fills.id WHERE fills.product = (SELECT "
            "product FROM product_names WHERE name = ?) ORDER BY fills.filled_at DESC, pages.id "
            "DESC"),
        {text(productName)});
    if (!q)
        return result;
    QSet<QString> seen;
    while (q->next()) {
        const QString host = q->value(0).toString();
        if (seen.contains(host))
            continue;
        seen.insert(host);
        Site s;
        s.host = host;
        s.address = q->value(1).toString();
        s.title = q->value(2).toString();
        s.version = q->value(3).toString();
        s.browser = q->value(4).toString();
        s.when = QDateTime::fromString(q->value(5).toString(), Qt::ISODateWithMs);
        s.filled = q->value(6).toInt();
        s.refused = q->value(7).toInt();
        s.leftAlone = q->value(8).toInt();
        s.productName = q->value(9).toString();
        // Each site is marked against currentVersion; an empty currentVersion marks none.
        s.outdated = isOlderVersion(s.version, currentVersion);
        result << s;
    }
    return result;
}

// Only products' current names are listed, in SQLite's text order; older names kept in
// product_names are not. A failed query gives an empty list.
QStringList SubmissionLog::productNames() const {
    QStringList names;
    std::optional<QSqlQuery> q = run(QStringLiteral("SELECT name FROM products ORDER BY name"));
    while (q && q->next())
        names << q->value(0).toString();
    return names;
}

bool SubmissionLog::renameProduct(const QString& oldName, const QString& newName) {
    // A closed log gives false and an unchanged name gives true, both without writing.
    if (!isOpen() || oldName == newName)
        return isOpen();
    QSqlDatabase db;
    if (!beginWriting(db))
        return false;
    // The new name joins the old one's product, unless it has a history of
    // its own: then both stay apart.
    const qint64 taken = productId(newName, false);
    // The old name's product is looked up only when the new name is unknown. When the new name
    // already has a product, or the old name has none, product is 0 and the empty transaction
    // commits with true. Renaming a known "A" to an unknown "B" adds B to A's product and makes B
    // its current name, while A still finds it.
    const qint64 product = taken == 0 ? productId(oldName, false) : 0;
    if (taken < 0 || product < 0)
        return rollBack(db);
    if (product > 0 &&
        (!run(QStringLiteral("INSERT INTO product_names (name, product) VALUES (?, ?)"),
              {text(newName), product}) ||
         !run(QStringLiteral("UPDATE products SET name = ? WHERE id = ?"),
              {text(newName), product})))
        return rollBack(db);
    return commit(db);
}

// Replaces, per form, every field taught before with the given ones; a form is host, path and form
// names together. All forms in the list change in one transaction, and an empty list changes
// nothing and returns true.
bool SubmissionLog::keepTaught(const QList<Taught>& fields) {
    if (!isOpen()) {
        m_lastError = m_openError;
        return false;
    }
    if (fields.isEmpty())
        return true;
    QSqlDatabase db;
    if (!beginWriting(db))
        return false;
    QSqlQuery clear(db);
    clear.prepare(
        QStringLiteral("DELETE FROM taught_fields WHERE host = ? AND path = ? AND form_names = ?"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO taught_fields (host, path, form_names, "
                                  "element_name, kind, taught_on) VALUES (?, ?, ?, ?, ?, ?)"));
    QSet<QString> cleared;
    for (const Taught& t : fields) {
        // Newline joins the three parts into one key; each form is cleared once, before its first
        // insert, so several fields of one form in the list all stay.
        const QString form = t.host + QLatin1Char('\n') + t.path + QLatin1Char('\n') + t.formNames;
        if (!cleared.contains(form)) {
            cleared.insert(form);
            if (!runPrepared(clear, {text(t.host), text(t.path), text(t.formNames)}))
                return rollBack(db);
        }
        // The table's UNIQUE key makes a second entry for the same element of one form fail, which
        // rolls back the whole list.
        if (!runPrepared(insert,
                         {text(t.host), text(t.path), text(t.formNames), text(t.elementName),
                          text(t.kind), t.taughtOn.toString(Qt::ISODate)}))
            return rollBack(db);
    }
    return commit(db);
}

// "? = ''" matches every row when host is empty, which is why host is bound twice; a failed query
// gives an empty list.
QList<SubmissionLog::Taught> SubmissionLog::taught(const QString& host) const {
    QList<Taught> out;
    std::optional<QSqlQuery> q =
        run(QStringLiteral("SELECT host, path, form_names, element_name, kind, taught_on FROM "
                           "taught_fields WHERE ? = '' OR host = ? ORDER BY host, path, "
                           "form_names, element_name"),
            {text(host), text(host)});
    while (q && q->next())
        out << Taught{
            q->value(0).toString(), q->value(1).toString(),
            q->value(2).toString(), q->value(3).toString(),
            q->value(4).toString(), QDate::fromString(q->value(5).toString(), Qt::ISODate)};
    return out;
}

// A failed query also answers false.
bool SubmissionLog::knowsHost(const QString& host) const {
    std::optional<QSqlQuery> q =
        run(QStringLiteral("SELECT 1 FROM taught_fields WHERE host = ? LIMIT 1"), {text(host)});
    return q && q->next();
}

// numRowsAffected counts the deleted rows: 0 when the host had none.
int SubmissionLog::forgetHost(const QString& host) {
    const std::optional<QSqlQuery> q =
        run(QStringLiteral("DELETE FROM taught_fields WHERE host = ?"), {text(host)});
    return q ? q->numRowsAffected() : -1;
}

// The lookup through product_names lets an older name of the product find its facts too; an
// unknown name gives an empty list.
QList<SubmissionLog::ListingFact> SubmissionLog::listingFacts(const QString& productName) const {
    QList<ListingFact> out;
    std::optional<QSqlQuery> q =
        run(QStringLiteral("SELECT name, scope, value, proposed FROM listing_facts WHERE "
                           "product = (SELECT product FROM product_names WHERE name = ?) "
                           "ORDER BY name, scope"),
            {text(productName)});
    while (q && q->next())
        out << ListingFact{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                           q->value(3).toInt() != 0};
    return out;
}

bool SubmissionLog::keepListingFact(const QString& productName, const ListingFact& fact) {
    QSqlDatabase db;
    if (!beginWriting(db))
        return false;
    // The product is created for an unknown name even when the fact is only to be forgotten.
    const qint64 product = productId(productName, true);
    if (product < 0)
        return rollBack(db);
    // An empty value forgets the fact.
    const bool kept =
        fact.value.isEmpty()
            ? run(QStringLiteral(
                      "DELETE FROM listing_facts WHERE product = ? AND name = ? AND scope = ?"),
                  {product, text(fact.name), text(fact.scope)})
                  .has_value()
            : run(QStringLiteral("INSERT OR REPLACE INTO listing_facts (product, name, scope, "
                                 "value, proposed, changed) VALUES (?, ?, ?, ?, ?, ?)"),
                  {product, text(fact.name), text(fact.scope), fact.value, fact.proposed ? 1 : 0,
                   stamp(QDateTime::currentDateTimeUtc())})
                  .has_value();
    // INSERT OR REPLACE swaps out the row with the same product, name and scope; value skips
    // text() because it is never empty on that branch. A failed delete or insert rolls back the
    // product created above as well.
    return kept ? commit(db) : rollBack(db);
}

// An empty b makes nothing older; an empty a is older than any non-empty b.
bool isOlderVersion(const QString& a, const QString& b) {
    if (b.trimmed().isEmpty())
        return false; // nothing to be behind
    if (a.trimmed().isEmpty())
        return true;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    // Collects each run of digits as a number, kept to its first 18 digits so it fits in
    // qulonglong (eighteen nines are below its limit).
    auto parts = [](const QString& v) {
        QList<qulonglong> out;
        auto it = number.globalMatch(v);
        while (it.hasNext())
            out << it.next().captured(0).left(18).toULongLong();
        return out;
    };
    // "2.0b3" gives 2, 0, 3; when either side has no digits, the trimmed texts are compared
    // ignoring case: "beta" against "Beta" is not older, against "rc" it is.
    const QList<qulonglong> pa = parts(a);
    const QList<qulonglong> pb = parts(b);
    // Without numbers to compare, any other version counts as older.
    if (pa.isEmpty() || pb.isEmpty())
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) != 0;
    // Missing parts count as 0: "1.9" against "1.10" compares 9 with 10 and is older, "1.2"
    // against "1.2.0" is equal and not older.
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < pa.size() ? pa[i] : 0;
        const qulonglong y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y;
    }
    return false;
}

QString siteOfAddress(const QString& address) {
    QString host = QUrl(address).host().toLower();
    if (host.isEmpty()) {
        const QUrl url(address);
        if (url.isLocalFile())
            return QStringLiteral("(file)");
        return address.section(QLatin1Char('/'), 0, 0).toLower();
    }
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

namespace {

// Quotes a cell only when it holds a comma, quote or line break, doubling its quotes: a,"b"
// becomes "a,""b""".
QString csvCell(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Lines end in CRLF; numbers, "yes"/"no" and ISO dates never hold the characters csvCell quotes,
// so they go in unquoted. The product name is not among the columns.
QByteArray submissionsCsv(const QList<SubmissionLog::Site>& sites) {
    QString out = QStringLiteral(
        "Site,Version,Older,Date,Filled,Refused,Left alone,Address,Title,Browser\r\n");
    for (const SubmissionLog::Site& s : sites) {
        const QStringList cells{csvCell(s.host),
                                csvCell(s.version),
                                s.outdated ? QStringLiteral("yes") : QStringLiteral("no"),
                                s.when.toUTC().toString(Qt::ISODate),
                                QString::number(s.filled),
                                QString::number(s.refused),
                                QString::number(s.leftAlone),
                                csvCell(s.address),
                                csvCell(s.title),
                                csvCell(s.browser)};
        out += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// With three sites, one of them outdated, and version 2.0 this gives "Filled into 3 sites; 1 of
// them has an older version than 2.0 (marked).".
QString submissionsSummary(const QList<SubmissionLog::Site>& sites, const QString& currentVersion) {
    if (sites.isEmpty())
        return QStringLiteral("No submissions of this product are recorded yet.");
    // Counts the sites that sites() marked against the current version.
    const qsizetype older =
        std::count_if(sites.cbegin(), sites.cend(), [](const auto& s) { return s.outdated; });
    const QString count =
        sites.size() == 1 ? QStringLiteral("1 site") : QStringLiteral("%1 sites").arg(sites.size());
    if (older == 0)
        return QStringLiteral("Filled into %1; every one has version %2 or newer.")
            .arg(count, currentVersion);
    return QStringLiteral("Filled into %1; %2 of them %3 an older version than %4 (marked).")
        .arg(count)
        .arg(older)
        .arg(older == 1 ? QStringLiteral("has") : QStringLiteral("have"))
        .arg(currentVersion);
}

QString siteOfHostText(const QString& text) {
    const QString t = text.trimmed();
    if (t.contains(QLatin1String("://")))
        return siteOfAddress(t);
    QString host = t.section(QLatin1Char('/'), 0, 0).toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

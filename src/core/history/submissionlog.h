// The record of submissions: which page of which site was filled with which
// product and version, when, in which browser, and how it went. Kept in an
// SQLite database (formhawk.db) beside programs.dat, with a versioned schema
// that is brought up to date when it is opened.
//
// A product is known by an identity of its own (a random id kept in the
// database), looked up by the product's name: sorting the catalogue changes
// nothing, re-importing a PAD file of the same product finds the same
// identity, a rename gives the identity the new name (the old one still
// finds it, should the rename never be saved), and a deleted
// product keeps its history.
//
// The database never stands in the way of the catalogue: when it cannot be
// opened, the log says why once (openError) and records nothing; a file
// that is not a database is set aside under a new name and a new one made.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

class QSqlDatabase;

class SubmissionLog {
public:
    static constexpr const char* FileName = "formhawk.db";
    // The schema version the program writes (PRAGMA user_version).
    static constexpr int SchemaVersion = 3;

    // One filled page.
    struct Page {
        QString address;
        QString title;
        int filled = 0;
        int refused = 0;
        int leftAlone = 0;
    };
    // One fill: a product's record at that moment, into one or more pages.
    struct Fill {
        QDateTime when;
        QString productName;
        QString version;
        QString browser;
        QList<Page> pages;
    };
    // The last submission of a product to one site.
    struct Site {
        QString productName; // as it was called at that fill
        QString host;
        QString address;
        QString title;
        QString version;
        QString browser;
        QDateTime when;
        int filled = 0;
        int refused = 0;
        int leftAlone = 0;
        bool outdated = false; // the version sent is older than the record's
    };

    // Opens (or creates) formhawk.db in `folder`. Check isOpen().
    explicit SubmissionLog(const QString& folder);
    ~SubmissionLog();
    SubmissionLog(const SubmissionLog&) = delete;
    SubmissionLog& operator=(const SubmissionLog&) = delete;

    bool isOpen() const { return !m_connection.isEmpty(); }
    // Why the record could not be opened, as the user should read it; empty
    // when it is open. Also says where a damaged file was set aside.
    QString openError() const { return m_openError; }
    // Where a damaged database was moved to, when that happened on opening.
    QString setAsidePath() const { return m_setAside; }
    QString path() const { return m_path; }

    // Records one fill, all its pages in one transaction. False (with
    // lastError) when nothing could be written.
    bool record(const Fill& fill);
    QString lastError() const { return m_lastError; }

    // The last submission to each site of the product now called
    // `productName`, newest first; `currentVersion` marks the outdated ones.
    QList<Site> sites(const QString& productName, const QString& currentVersion) const;
    // The names of every product with a history, current names first.
    QStringList productNames() const;

    // The catalogue renamed a product: its history follows the new name.
    bool renameProduct(const QString& oldName, const QString& newName);

    // One field the user taught on a form of a site: the element's name
    // (its NAME, or "#" and its id) and the kind of product value it holds.
    struct Taught {
        QString host;
        QString path;
        QString formNames; // the form's field names, sorted, one per line
        QString elementName;
        QString kind; // as fieldKindName writes it
        QDate taughtOn;
    };
    // Keeps what was taught on one form, in place of what was taught on it
    // before.
    bool keepTaught(const QList<Taught>& fields);
    // What was taught on the forms of `host` (every site when empty),
    // ordered by site, form and element.
    QList<Taught> taught(const QString& host = {}) const;
    bool knowsHost(const QString& host) const;
    // Forgets what was taught on `host`; the number of fields forgotten, or
    // -1 when the record could not be changed.
    int forgetHost(const QString& host);

    // A fact a listing needs that the record does not hold (a package
    // identifier, an installer's SHA-256 ...), kept under the product's
    // identity. `scope` tells apart facts of one name: the download address
    // or the version they belong to; empty for the product's own.
    struct ListingFact {
        QString name;
        QString scope;
        QString value;
        bool proposed = false; // Formhawk's proposal, not yet confirmed
    };
    // Every listing fact of the product now called `productName`, by name
    // and scope.
    QList<ListingFact> listingFacts(const QString& productName) const;
    // Keeps `fact` in place of the one of the same name and scope; an empty
    // value forgets it.
    bool keepListingFact(const QString& productName, const ListingFact& fact);

private:
    bool openAt(const QString& path);
    void closeConnection();
    bool migrate();
    qint64 productId(const QString& name, bool create);
    // Begins a transaction on `db`, the open database; false, with the
    // reason kept, when it is closed or refuses.
    bool beginWriting(QSqlDatabase& db);
    // Rolls back a transaction whose step failed (its reason is kept);
    // always false.
    bool rollBack(QSqlDatabase& db);
    // Commits, or keeps the reason and rolls back.
    bool commit(QSqlDatabase& db);
    // Prepares `sql` on the open database, binds `values` in order and runs
    // it, forward only; nothing, with the reason kept, when it fails.
    std::optional<QSqlQuery> run(const QString& sql, const QVariantList& values = {}) const;
    // Binds `values` in order to the prepared `q` and runs it; false, with
    // the reason kept, when it fails.
    bool runPrepared(QSqlQuery& q, const QVariantList& values) const;

    QString m_path;
    QString m_connection;
    QString m_openError;
    QString m_setAside;
    mutable QString m_lastError;
};

// Whether version `a` is older than `b`, comparing their numbers part by
// part ("1.9" < "1.10" < "2.0"); an empty version is older than any other.
bool isOlderVersion(const QString& a, const QString& b);

// The site of an address: its host in lower case, without a leading "www.".
QString siteOfAddress(const QString& address);
// The site a user names: an address, or a host as the record lists it
// ("files.example", "www.Files.example", "(file)").
QString siteOfHostText(const QString& text);

// The sites of one product as CSV (UTF-8, a header line, one line per site,
// dates in ISO 8601 UTC).
QByteArray submissionsCsv(const QList<SubmissionLog::Site>& sites);

// One line on the sites of a product: how many, and how many of them have a
// version older than `currentVersion`.
QString submissionsSummary(const QList<SubmissionLog::Site>& sites, const QString& currentVersion);

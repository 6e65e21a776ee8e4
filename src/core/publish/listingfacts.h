// The facts package managers and software centres ask for that a product
// record does not hold: a package identifier, an application id, an SPDX
// licence id, release notes, and the architecture, installer type and
// SHA-256 of each download. The user sets them, or Formhawk proposes them
// from the record and from what the download check found; a proposal stays
// marked as one until the user confirms it. They are kept in the record of
// submissions under the product's identity.
#pragma once

#include "core/history/submissionlog.h"
#include "platform/downloader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class ProductRecord;
struct ReleaseFileCheck;

enum class ListingFact {
    PackageIdentifier,
    AppId,
    License,
    ReleaseNotes,
    Architecture,
    InstallerType,
    InstallerSha256,
};

inline constexpr std::array<ListingFact, 7> AllListingFacts{
    ListingFact::PackageIdentifier, ListingFact::AppId,        ListingFact::License,
    ListingFact::ReleaseNotes,      ListingFact::Architecture, ListingFact::InstallerType,
    ListingFact::InstallerSha256};

// The name a fact is kept under ("package-identifier").
QString listingFactKey(ListingFact fact);
// The fact as a sentence names it ("package identifier").
QString listingFactCaption(ListingFact fact);
// Whether the fact belongs to each download address rather than the product.
bool isPerDownload(ListingFact fact);

// The value an export uses, and where it came from.
struct ListingValue {
    QString value;
    bool proposed = false; // Formhawk's proposal: the user has not set or confirmed it
    QString basis;         // for a proposal: what it was made from

    bool isEmpty() const { return value.isEmpty(); }
};

// One download of a product: its label ("D/L URL 1") and its address.
struct ListingDownload {
    QString label;
    QString url;
};

// The facts of one product: the ones kept in the database, with the
// proposals the record gives for the ones not set.
class ListingFacts {
public:
    ListingFacts(const ProductRecord& record, QList<SubmissionLog::ListingFact> kept);

    // The value an export uses for `fact` (of `url` for a per-download fact):
    // the user's, else a kept proposal (from a download check), else the
    // proposal the record gives; empty when there is none.
    ListingValue value(ListingFact fact, const QString& url = {}) const;
    // What Formhawk proposes, whatever the user has set.
    ListingValue proposal(ListingFact fact, const QString& url = {}) const;
    // The value the user set or confirmed; empty when there is none.
    QString userValue(ListingFact fact, const QString& url = {}) const;

    // Where the fact is kept: the download address for a per-download fact,
    // the record's version for the release notes, empty for the others.
    QString scopeOf(ListingFact fact, const QString& url = {}) const;

    // D/L URL 1 and, when set, D/L URL 2.
    QList<ListingDownload> downloads() const;

    const QList<SubmissionLog::ListingFact>& kept() const { return m_kept; }

private:
    const SubmissionLog::ListingFact* find(ListingFact fact, const QString& scope) const;

    QString m_companyName;
    QString m_companyUrl;
    QString m_productName;
    QString m_version;
    QString m_programType;
    QString m_longDescription;
    QList<ListingDownload> m_downloads;
    QList<SubmissionLog::ListingFact> m_kept;
};

// The proposals, one function each.

// "Publisher.Product" from the company and product names: each name with
// its blanks and the characters winget refuses taken out, its words joined
// with capitals, a company's legal form ("Inc.", "GmbH") left off, at most
// 32 characters. Empty when either name gives nothing.
QString proposePackageIdentifier(const QString& companyName, const QString& productName);
// A reverse-DNS id from the company's web address and the product name
// ("https://www.example.com" and "Fast Zip" give "com.example.FastZip");
// a project on GitHub or SourceForge gets the id those hosts give it
// ("io.github.owner.Product"). Empty without a usable address.
QString proposeAppId(const QString& companyUrl, const QString& productName);
// The SPDX licence id: the open-source licence the description names, else
// LicenseRef-Proprietary for freeware, shareware, commercial and the other
// closed program types. `basis` says which it was.
QString proposeLicense(const QString& programType, const QString& longDescription,
                       QString* basis = nullptr);
// The winget architecture of an installer: named in its address ("x64",
// "win32", "arm64"), else the machine of a Windows program's header, else
// "neutral" for an archive. Empty when nothing tells.
QString proposeArchitecture(const QString& url, const QByteArray& head, const QString& fileType);
// The winget installer type from the file type the download check found
// (and the installer maker's mark in its first bytes), or from the
// address's extension when there was no check. Empty when nothing tells.
QString proposeInstallerType(const QString& url, const QByteArray& head, const QString& fileType);

// The facts a finished download gives: its SHA-256 (as measured, not a
// proposal) and proposals for its architecture and installer type. Nothing
// when the file did not come whole.
QList<SubmissionLog::ListingFact> factsFromDownload(const ReleaseFileCheck& file);
// Keeps the facts of `files` for the product: the hashes always, the
// proposals only where the user has set no value. False with the log's
// error when the database refused.
bool keepDownloadFacts(SubmissionLog& log, const QString& productName,
                       const QList<ReleaseFileCheck>& files);

// The downloads of `facts` that have no SHA-256 yet, as the release check
// takes them.
QList<QPair<QString, QString>> downloadsWithoutHash(const ListingFacts& facts);

// winget's architectures and installer types.
QStringList wingetArchitectures();
QStringList wingetInstallerTypes();

// The listing facts and the winget, AppStream and Scoop exports: the
// proposals, the facts kept in formhawk.db, the exports of real PAD files
// judged by each format's own validator, and one record per broken rule.
#include "core/exchange/exchangeflows.h"
#include "core/history/submissionlog.h"
#include "core/publish/appstreammetainfo.h"
#include "core/publish/listingfacts.h"
#include "core/publish/scoopmanifest.h"
#include "core/publish/wingetmanifest.h"
#include "core/records/editingsession.h"
#include "core/records/editortexts.h"
#include "core/records/productrecord.h"
#include "core/validation/filetype.h"
#include "core/validation/releasecheck.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QString Sha =
    QStringLiteral("2D711642B726B04401627CA9FBAC32F5C8530FB1903CC4DB02258717921A4881");
const QString Setup = QStringLiteral("https://tarntools.example/zipwizard-4.0.1-x64.exe");

// A record every export takes as it is.
ProductRecord sampleRecord() {
    ProductRecord r;
    r.setText(Field::CompanyName, QStringLiteral("Tarn Tools Ltd."));
    r.setText(Field::CompanyURL, QStringLiteral("https://www.tarntools.example/"));
    r.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    r.setText(Field::Version, QStringLiteral("4.10"));
    r.setText(Field::ShortDesc, QStringLiteral("Packs and unpacks archives"));
    r.setText(Field::LongDesc, QStringLiteral("Zip Wizard packs files.\r\n\r\nIt unpacks them "
                                              "too,\r\nfast."));
    r.setText(Field::ProductURL, QStringLiteral("https://tarntools.example/zipwizard"));
    r.setText(Field::DownloadURL1, Setup);
    r.setText(Field::Keywords, QStringLiteral("zip, archive, Compression Tool"));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setFileDate(dateToDayCount(QDate(2024, 3, 5)));
    return r;
}

SubmissionLog::ListingFact userFact(ListingFact fact, const QString& scope, const QString& value) {
    return {listingFactKey(fact), scope, value, false};
}

// The first bytes of a Windows program built for `machine`.
QByteArray peHead(quint16 machine) {
    QByteArray head(512, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    qToLittleEndian<quint32>(0x80, head.data() + 0x3C);
    head.replace(0x80, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<quint16>(machine, head.data() + 0x84);
    return head;
}

struct Judged {
    bool passed = false;
    QString output;
};

Judged runJudge(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {false, program + QStringLiteral(" did not finish: ") + p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAll())};
}

// Each file of `result` written into `dir` and judged by its format's
// validator: appstreamcli for AppStream, the JSON schemas for winget and Scoop.
Judged judge(const PublishResult& result, const QDir& dir) {
    QString error;
    if (!writePublishFiles(result, dir.path(), &error))
        return {false, error};
    QStringList metainfo;
    QStringList schemaPairs; // schema, file, schema, file ...
    for (const PublishFile& file : result.files) {
        const QString path = dir.filePath(file.name);
        if (file.name.endsWith(QLatin1String(".metainfo.xml"))) {
            metainfo << path;
            continue;
        }
        QString schema = QStringLiteral("publish/scoop/schema.json");
        if (file.name.endsWith(QLatin1String(".installer.yaml")))
            schema = QStringLiteral("publish/winget/manifest.installer.1.10.0.json");
        else if (file.name.contains(QLatin1String(".locale.")))
            schema = QStringLiteral("publish/winget/manifest.defaultLocale.1.10.0.json");
        else if (file.name.endsWith(QLatin1String(".yaml")))
            schema = QStringLiteral("publish/winget/manifest.version.1.10.0.json");
        schemaPairs << fixturePath(schema) << path;
    }
    Judged all{!result.files.isEmpty(), {}};
    if (!metainfo.isEmpty()) {
        const Judged one = runJudge(
            QStringLiteral("appstreamcli"),
            QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")} + metainfo);
        all = {all.passed && one.passed, all.output + one.output};
    }
    if (!schemaPairs.isEmpty()) {
        const Judged one =
            runJudge(QStringLiteral("python3"),
                     QStringList{QStringLiteral(FORMHAWK_MANIFEST_VALIDATOR)} + schemaPairs);
        all = {all.passed && one.passed, all.output + one.output};
    }
    return all;
}

using Exporter = PublishResult (*)(const ProductRecord&, const ListingFacts&);

Exporter exporterOf(const QString& format) {
    if (format == QLatin1String("winget"))
        return exportWinget;
    if (format == QLatin1String("appstream"))
        return exportAppStream;
    return exportScoop;
}

} // namespace

class TestPublish : public QObject {
    Q_OBJECT

private slots:
    void packageIdentifier_data();
    void packageIdentifier();
    void appId_data();
    void appId();
    void license_data();
    void license();
    void installerFacts_data();
    void installerFacts();
    void wingetTagsFromKeywords();
    void factsKeptUnderTheProduct();
    void proposalsUsedAreNamed();
    void sampleRecordPassesEveryValidator();
    void realPadFiles_data();
    void realPadFiles();
    void brokenRules_data();
    void brokenRules();
    void missingValues_data();
    void missingValues();
    void flathubGuidelinesAreNotes();
    void descriptionParagraphs_data();
    void descriptionParagraphs();
};

void TestPublish::packageIdentifier_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expected");
    QTest::newRow("words joined") << "Tarn Tools"
                                  << "Zip Wizard"
                                  << "TarnTools.ZipWizard";
    QTest::newRow("legal form left off") << "Tarn Tools Ltd."
                                         << "zip wizard"
                                         << "TarnTools.ZipWizard";
    QTest::newRow("two legal forms") << "Example Co., Inc."
                                     << "Fast"
                                     << "Example.Fast";
    QTest::newRow("refused characters") << "A/B: Soft"
                                        << "Pro*File \"2\""
                                        << "ABSoft.ProFile2";
    QTest::newRow("full stops end words") << "keawe C. & S.Richter GbR"
                                          << "CardDav Cleaner"
                                          << "KeaweCSRichter.CardDavCleaner";
    QTest::newRow("kept characters") << "Don Ho"
                                     << "Notepad++"
                                     << "DonHo.Notepad++";
    QTest::newRow("cut to 32") << "Company" << QString(40, QLatin1Char('x'))
                               << "Company.X" + QString(31, QLatin1Char('x'));
    QTest::newRow("no company") << ""
                                << "Zip Wizard"
                                << "";
    QTest::newRow("nothing left of the product") << "Tarn"
                                                 << " ... "
                                                 << "";
}

void TestPublish::packageIdentifier() {
    QFETCH(QString, company);
    QFETCH(QString, product);
    QFETCH(QString, expected);
    QCOMPARE(proposePackageIdentifier(company, product), expected);
}

void TestPublish::appId_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host reversed") << "https://www.tarntools.example/about"
                                   << "Zip Wizard"
                                   << "example.tarntools.ZipWizard";
    QTest::newRow("no scheme") << "pwsafe.org"
                               << "Password Safe"
                               << "org.pwsafe.PasswordSafe";
    QTest::newRow("hyphen and digit") << "http://3d-tools.co.uk"
                                      << "Mesh 2"
                                      << "uk.co._3d_tools.Mesh2";
    QTest::newRow("github project") << "https://github.com/dnGrep/dnGrep"
                                    << "dnGREP"
                                    << "io.github.dnGrep.DnGREP";
    QTest::newRow("github pages") << "https://arsmasiuk.github.io/qvge"
                                  << "qvge"
                                  << "io.github.arsmasiuk.Qvge";
    QTest::newRow("sourceforge project") << "https://sourceforge.net/projects/passwordsafe/"
                                         << "Password Safe"
                                         << "io.sourceforge.passwordsafe.PasswordSafe";
    QTest::newRow("no address") << ""
                                << "Zip Wizard"
                                << "";
    QTest::newRow("no domain") << "http://localhost/"
                               << "Zip Wizard"
                               << "";
}

void TestPublish::appId() {
    QFETCH(QString, url);
    QFETCH(QString, product);
    QFETCH(QString, expected);
    QCOMPARE(proposeAppId(url, product), expected);
}

void TestPublish::license_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    QTest::newRow("freeware") << "Freeware"
                              << "A tool."
                              << "LicenseRef-Proprietary";
    QTest::newRow("shareware") << "Shareware"
                               << ""
                               << "LicenseRef-Proprietary";
    QTest::newRow("commercial") << "Commercial"
                                << ""
                                << "LicenseRef-Proprietary";
    QTest::newRow("shareware naming a licence") << "Shareware"
                                                << "Uses a library under the MIT License."
                                                << "LicenseRef-Proprietary";
    QTest::newRow("freeware naming a licence") << "Freeware"
                                               << "Free and open source under GPLv2 or later."
                                               << "GPL-2.0-or-later";
    QTest::newRow("GPL with version word")
        << "Open Source"
        << "released under the GNU General Public License version 3."
        << "GPL-3.0-only";
    QTest::newRow("GPL in parentheses")
        << ""
        << "may be distributed under the Gnu Public Licence (GPL) v2."
        << "GPL-2.0-only";
    QTest::newRow("GPL plus") << "Open Source"
                              << "Licensed GPLv3+."
                              << "GPL-3.0-or-later";
    QTest::newRow("LGPL before GPL") << "Open Source"
                                     << "under the LGPL v2.1"
                                     << "LGPL-2.1-only";
    QTest::newRow("AGPL") << "Open Source"
                          << "GNU Affero General Public License v3 or later"
                          << "AGPL-3.0-or-later";
    QTest::newRow("GPL without version, then MIT") << "Open Source"
                                                   << "free under GPL. Parts under the MIT License."
                                                   << "MIT";
    QTest::newRow("artistic") << "Open Source"
                              << "distributed under the Artistic License 2.0, as described"
                              << "Artistic-2.0";
    QTest::newRow("apache") << "Open Source"
                            << "Apache License, Version 2.0"
                            << "Apache-2.0";
    QTest::newRow("BSD 3-clause") << "Open-Source"
                                  << "under the 3-clause BSD licence"
                                  << "BSD-3-Clause";
    QTest::newRow("open source without a name") << "Open Source"
                                                << "An open source tool."
                                                << "";
    QTest::newRow("no type") << ""
                             << ""
                             << "";
}

void TestPublish::license() {
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(proposeLicense(type, description), expected);
}

void TestPublish::installerFacts_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("type");
    const QByteArray x86 = peHead(0x014C);
    const QByteArray x64 = peHead(0x8664);
    QTest::newRow("x86 program") << "https://a.example/setup.exe" << x86 << "x86"
                                 << "exe";
    QTest::newRow("arm64 program") << "https://a.example/setup.exe" << peHead(0xAA64) << "arm64"
                                   << "exe";
    QTest::newRow("address names x64 over the header")
        << "https://a.example/tool-win64-setup.exe" << x86 << "x64"
        << "exe";
    QByteArray inno = x86;
    inno.append("Inno Setup Setup Data");
    QTest::newRow("inno mark") << "https://a.example/setup.exe" << inno << "x86"
                               << "inno";
    QByteArray nsis = x64;
    nsis.append("Nullsoft Install System");
    QTest::newRow("nullsoft mark") << "https://a.example/setup.exe" << nsis << "x64"
                                   << "nullsoft";
    QTest::newRow("msi") << "https://a.example/tool_x86.msi"
                         << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "x86"
                         << "msi";
    QTest::newRow("zip") << "https://a.example/tool.zip" << QByteArray("PK\x03\x04....", 8)
                         << "neutral"
                         << "zip";
    QTest::newRow("a web page") << "https://a.example/download"
                                << QByteArray("<!DOCTYPE html><html>") << ""
                                << "";
    QTest::newRow("a short MZ file")
        << "https://a.example/setup" << QByteArray("MZ\x90\x00", 4) << ""
        << "exe";
}

void TestPublish::installerFacts() {
    QFETCH(QString, url);
    QFETCH(QByteArray, head);
    QFETCH(QString, architecture);
    QFETCH(QString, type);
    const QString fileType = describeFileType(head, head);
    QCOMPARE(proposeArchitecture(url, head, fileType), architecture);
    QCOMPARE(proposeInstallerType(url, head, fileType), type);
}

void TestPublish::wingetTagsFromKeywords() {
    QCOMPARE(wingetTags(QStringLiteral(" Zip, archive;Compression  Tool,zip, snake_case ,,")),
             (QStringList{"zip", "archive", "compression-tool", "snake-case"}));
}

void TestPublish::factsKeptUnderTheProduct() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProductRecord record = sampleRecord();
    const QString product = record.text(Field::ProductName);
    {
        SubmissionLog log(dir.path());
        QVERIFY2(log.isOpen(), qPrintable(log.openError()));
        ListingFacts facts(record, log.listingFacts(product));
        const ListingValue license = facts.value(ListingFact::License);
        QCOMPARE(license.value, QStringLiteral("LicenseRef-Proprietary"));
        QVERIFY(license.proposed);
        QCOMPARE(license.basis, QStringLiteral("from the program type \"Shareware\""));

        // A download check: the hash is measured, the rest proposed.
        ReleaseFileCheck checked;
        checked.label = QStringLiteral("D/L URL 1");
        checked.url = QStringLiteral("https://tarntools.example/setup.exe");
        record.setText(Field::DownloadURL1, checked.url);
        checked.download.outcome = DownloadResult::Outcome::Complete;
        checked.download.sha256 = QByteArray::fromHex(Sha.toLatin1());
        checked.download.head = peHead(0x014C);
        checked.fileType = describeFileType(checked.download.head, {});
        QVERIFY(keepDownloadFacts(log, product, {checked}));
        facts = ListingFacts(record, log.listingFacts(product));
        QCOMPARE(facts.value(ListingFact::InstallerSha256, checked.url).value, Sha);
        QVERIFY(!facts.value(ListingFact::InstallerSha256, checked.url).proposed);
        const ListingValue architecture = facts.value(ListingFact::Architecture, checked.url);
        QCOMPARE(architecture.value, QStringLiteral("x86"));
        QVERIFY(architecture.proposed);
        QCOMPARE(architecture.basis, QStringLiteral("from the file the download check found"));
        QVERIFY(downloadsWithoutHash(facts).isEmpty());

        // The user's value stands over a later check's proposal.
        QVERIFY(log.keepListingFact(
            product, userFact(ListingFact::Architecture, checked.url, QStringLiteral("x64"))));
        QVERIFY(keepDownloadFacts(log, product, {checked}));
        // Confirming keeps the proposal as the user's.
        QVERIFY(log.keepListingFact(product, userFact(ListingFact::License, {}, license.value)));
        QVERIFY(
            log.keepListingFact(product, userFact(ListingFact::ReleaseNotes, QStringLiteral("4.10"),
                                                  QStringLiteral("Faster."))));
        QVERIFY(log.renameProduct(product, QStringLiteral("Zip Wizard Pro")));
    }
    SubmissionLog reopened(dir.path());
    record.setText(Field::ProductName, QStringLiteral("Zip Wizard Pro"));
    ListingFacts facts(record, reopened.listingFacts(QStringLiteral("Zip Wizard Pro")));
    const QString url = QStringLiteral("https://tarntools.example/setup.exe");
    QCOMPARE(facts.value(ListingFact::Architecture, url).value, QStringLiteral("x64"));
    QVERIFY(!facts.value(ListingFact::Architecture, url).proposed);
    QVERIFY(!facts.value(ListingFact::License).proposed);
    QCOMPARE(facts.value(ListingFact::ReleaseNotes).value, QStringLiteral("Faster."));
    // The notes belong to their version.
    record.setText(Field::Version, QStringLiteral("4.11"));
    facts = ListingFacts(record, reopened.listingFacts(QStringLiteral("Zip Wizard Pro")));
    QVERIFY(facts.value(ListingFact::ReleaseNotes).isEmpty());
    // Another download address has facts of its own.
    record.setText(Field::DownloadURL1, QStringLiteral("https://tarntools.example/setup2.exe"));
    facts = ListingFacts(record, reopened.listingFacts(QStringLiteral("Zip Wizard Pro")));
    QCOMPARE(downloadsWithoutHash(facts).size(), 1);
    // An empty value forgets the fact.
    QVERIFY(reopened.keepListingFact(QStringLiteral("Zip Wizard Pro"),
                                     userFact(ListingFact::License, {}, {})));
    facts = ListingFacts(record, reopened.listingFacts(QStringLiteral("Zip Wizard Pro")));
    QVERIFY(facts.value(ListingFact::License).proposed);
}

void TestPublish::proposalsUsedAreNamed() {
    const ProductRecord record = sampleRecord();
    const ListingFacts facts(record, {userFact(ListingFact::InstallerSha256, Setup, Sha),
                                      userFact(ListingFact::InstallerType, Setup, "exe")});
    const PublishResult r = exportWinget(record, facts);
    QVERIFY2(r.ok(), qPrintable(r.problemsText() + r.missingMessage()));
    QStringList lines;
    for (const UsedProposal& p : r.proposals)
        lines << proposalUsedLine(p);
    QCOMPARE(lines,
             (QStringList{"Proposed package identifier used: TarnTools.ZipWizard (from the company "
                          "and product names).",
                          "Proposed SPDX licence id used: LicenseRef-Proprietary (from the program "
                          "type \"Shareware\").",
                          "Proposed architecture of D/L URL 1 used: x64 (from the address)."}));
}

void TestPublish::sampleRecordPassesEveryValidator() {
    const ProductRecord record = sampleRecord();
    const ListingFacts facts(
        record, {userFact(ListingFact::InstallerSha256, Setup, Sha),
                 userFact(ListingFact::ReleaseNotes, "4.10", "Faster packing.\n\nA new icon.")});
    for (Exporter exporter : {exportWinget, exportAppStream, exportScoop}) {
        const PublishResult r = exporter(record, facts);
        QVERIFY2(r.ok(), qPrintable(r.problemsText() + r.missingMessage()));
        QTemporaryDir dir;
        const Judged judged = judge(r, QDir(dir.path()));
        QVERIFY2(judged.passed, qPrintable(judged.output));
    }
    // The version "4.10" stays text, the release notes their two paragraphs.
    const PublishResult winget = exportWinget(record, facts);
    QVERIFY(winget.files.at(0).content.contains("PackageVersion: \"4.10\"\n"));
    const PublishResult appstream = exportAppStream(record, facts);
    QVERIFY2(
        appstream.files.at(0).content.contains("<release version=\"4.10\" date=\"2024-03-05\">\n"
                                               "      <description>\n"
                                               "        <p>Faster packing.</p>\n"
                                               "        <p>A new icon.</p>\n"),
        appstream.files.at(0).content.constData());
}

void TestPublish::realPadFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("license"); // set by the user; empty: the proposal
    QTest::addColumn<QString>("summary"); // the short description, when it must change
    QTest::addColumn<QString>("proposedLicense");
    // The formats that refuse the file: a rule broken or a value missing.
    QTest::addColumn<QStringList>("refusedBy");
    // clang-format off
    QTest::newRow("qvge") << "ArsMasiuk__qvge__pad_file.xml" << "" << ""
        << "LicenseRef-Proprietary" << QStringList{};
    QTest::newRow("pwsafe") << "pwsafe__pwsafe__pad_file.xml" << "Artistic-2.0" << ""
        << "LicenseRef-Proprietary" << QStringList{};
    QTest::newRow("dnGrep") << "dnGrep__dnGrep__pad.xml" << "GPL-3.0-or-later"
        << "Searches files with regular expressions" << "" << QStringList{};
    QTest::newRow("MP4Tools") << "davidwed__MP4Tools__pad.xml" << ""
        << "Join and split MP4 video files" << "LicenseRef-Proprietary" << QStringList{};
    QTest::newRow("CardDavCleaner") << "srsoftware-de__CardDavCleaner__pad.xml" << "GPL-3.0-only"
        << "" << "" << QStringList{};
    QTest::newRow("tandem commander") << "tandemcommander__tandemcommander-web__pad.xml" << ""
        << "Two-panel file manager for Windows" << "GPL-2.0-or-later" << QStringList{};
    QTest::newRow("white_dune, ftp downloads") << "mufti11__white_dune__pad_spec.xml"
        << "GPL-2.0-or-later" << "" << "" << QStringList{"winget", "appstream"};
    // clang-format on
}

void TestPublish::realPadFiles() {
    QFETCH(QString, file);
    QFETCH(QString, license);
    QFETCH(QString, summary);
    QFETCH(QString, proposedLicense);
    QFETCH(QStringList, refusedBy);
    const PadFileContent content = readPadFile(fixturePath(QStringLiteral("pad/real/") + file));
    QVERIFY(content.ok());
    const FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    EditingSession session(clock);
    const PadImport imported = importPad(session, content);
    QVERIFY(imported.imported);
    ProductRecord record;
    storeEditorTexts(imported.texts, record);
    if (!summary.isEmpty())
        record.setText(Field::ShortDesc, summary);

    QList<SubmissionLog::ListingFact> kept;
    ListingFacts proposals(record, {});
    QCOMPARE(proposals.value(ListingFact::License).value, proposedLicense);
    if (!license.isEmpty())
        kept << userFact(ListingFact::License, {}, license);
    if (proposals.value(ListingFact::AppId).isEmpty())
        kept << userFact(ListingFact::AppId, {}, QStringLiteral("org.example.Product"));
    // The facts a download check of each file would give.
    for (const ListingDownload& d : proposals.downloads()) {
        const QByteArray digest =
            QCryptographicHash::hash(d.url.toUtf8(), QCryptographicHash::Sha256).toHex();
        kept << userFact(ListingFact::InstallerSha256, d.url, QString::fromLatin1(digest));
        kept << userFact(ListingFact::Architecture, d.url,
                         d.label.endsWith(QLatin1Char('1')) ? QStringLiteral("x64")
                                                            : QStringLiteral("x86"));
        kept << userFact(ListingFact::InstallerType, d.url, QStringLiteral("exe"));
    }
    const ListingFacts facts(record, kept);
    int exported = 0;
    for (const QString& format :
         {QStringLiteral("winget"), QStringLiteral("appstream"), QStringLiteral("scoop")}) {
        const PublishResult r = exporterOf(format)(record, facts);
        if (refusedBy.contains(format)) {
            QVERIFY(!r.ok());
            QVERIFY(r.files.isEmpty());
            continue;
        }
        QVERIFY2(r.missing.isEmpty(), qPrintable(r.missingMessage()));
        QVERIFY2(r.ok(), qPrintable(file + QStringLiteral(": ") + r.problemsText()));
        QTemporaryDir dir;
        const Judged judged = judge(r, QDir(dir.path()));
        QVERIFY2(judged.passed, qPrintable(judged.output));
        ++exported;
    }
    QCOMPARE(exported, 3 - refusedBy.size());
}

void TestPublish::brokenRules_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("field"); // -1: none
    QTest::addColumn<QString>("fieldValue");
    QTest::addColumn<int>("fact"); // -1: none; set for D/L URL 1 when per download
    QTest::addColumn<QString>("factValue");
    QTest::addColumn<QString>("problem");
    const int none = -1;
    auto field = [](Field f) { return static_cast<int>(f); };
    auto fact = [](ListingFact f) { return static_cast<int>(f); };

    QTest::newRow("winget: identifier of one part")
        << "winget" << none << "" << fact(ListingFact::PackageIdentifier) << "ZipWizard"
        << "The package identifier \"ZipWizard\" does not fit winget's pattern: two to eight "
           "parts of 1 to 32 characters joined by full stops, without blanks or \\ / : * ? \" < "
           "> |";
    QTest::newRow("winget: identifier with a blank")
        << "winget" << none << "" << fact(ListingFact::PackageIdentifier) << "Tarn.Zip Wizard"
        << "The package identifier \"Tarn.Zip Wizard\" does not fit winget's pattern: two to "
           "eight parts of 1 to 32 characters joined by full stops, without blanks or \\ / : * ? "
           "\" < > |";
    QTest::newRow("winget: identifier part of 33")
        << "winget" << none << "" << fact(ListingFact::PackageIdentifier)
        << "Tarn." + QString(33, QLatin1Char('z'))
        << "The package identifier \"Tarn." + QString(33, QLatin1Char('z')) +
               "\" does not fit winget's pattern: two to eight parts of 1 to 32 characters "
               "joined by full stops, without blanks or \\ / : * ? \" < > |";
    QTest::newRow("winget: version with a slash")
        << "winget" << field(Field::Version) << "4/b" << none << ""
        << "The version \"4/b\" holds a character winget refuses (\\ / : * ? \" < > |)";
    QTest::newRow("winget: short description of 2")
        << "winget" << field(Field::ShortDesc) << "Zi" << none << ""
        << "The short description must have at least 3 characters for winget";
    QTest::newRow("winget: company name of 1")
        << "winget" << field(Field::CompanyName) << "T" << fact(ListingFact::PackageIdentifier)
        << "T.ZipWizard"
        << "The company name must have at least 2 characters for winget";
    QTest::newRow("winget: 17 tags")
        << "winget" << field(Field::Keywords) << "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q" << none << ""
        << "winget takes at most 16 tags; the keywords give 17";
    QTest::newRow("winget: tag of 41") << "winget" << field(Field::Keywords)
                                       << "zip, " + QString(41, QLatin1Char('t')) << none << ""
                                       << "The tag \"" + QString(41, QLatin1Char('t')) +
                                              "\" is longer than winget's 40 characters";
    QTest::newRow("winget: ftp download")
        << "winget" << field(Field::DownloadURL1) << "ftp://tarntools.example/zw-x64.exe"
        << fact(ListingFact::InstallerSha256) << Sha
        << "The D/L URL 1 must be an http or https address for winget";
    QTest::newRow("winget: product homepage without scheme")
        << "winget" << field(Field::ProductURL) << "tarntools.example/zipwizard" << none << ""
        << "The product homepage must be an http or https address for winget";
    QTest::newRow("winget: unknown architecture")
        << "winget" << none << "" << fact(ListingFact::Architecture) << "sparc"
        << "The architecture of D/L URL 1, \"sparc\", is none winget knows (x86, x64, arm, "
           "arm64, neutral)";
    QTest::newRow("winget: unknown installer type")
        << "winget" << none << "" << fact(ListingFact::InstallerType) << "dmg"
        << "The installer type of D/L URL 1, \"dmg\", is none winget knows (msix, msi, appx, "
           "exe, zip, inno, nullsoft, wix, burn, pwa, portable)";
    QTest::newRow("winget: zip without its installer")
        << "winget" << none << "" << fact(ListingFact::InstallerType) << "zip"
        << "D/L URL 1 is a ZIP archive: winget needs the installer inside it named, which "
           "Formhawk does not keep; publish an installer or set another installer type";
    QTest::newRow("winget: short hash")
        << "winget" << none << "" << fact(ListingFact::InstallerSha256) << "ABC123"
        << "The installer SHA-256 of D/L URL 1 is not 64 hexadecimal digits";
    QTest::newRow("winget: two equal installers")
        << "winget" << field(Field::DownloadURL2)
        << "https://tarntools.example/zipwizard-4.0.1-amd64.exe" << none << ""
        << "D/L URL 1 and D/L URL 2 are both exe installers for x64: winget needs them to differ";

    QTest::newRow("appstream: summary with a full stop")
        << "appstream" << field(Field::ShortDesc) << "Packs archives." << none << ""
        << "The short description must not end with a full stop in AppStream";
    QTest::newRow("appstream: summary of 101")
        << "appstream" << field(Field::ShortDesc) << QString(101, QLatin1Char('s')) << none << ""
        << "The short description must have at most 100 characters in AppStream (it has 101)";
    QTest::newRow("appstream: id starting with a digit")
        << "appstream" << none << "" << fact(ListingFact::AppId) << "example.3tools.Zip"
        << "The application id \"example.3tools.Zip\" is no reverse-DNS name (parts of letters, "
           "digits and underscores joined by full stops, none starting with a digit)";
    QTest::newRow("appstream: id of one part")
        << "appstream" << none << "" << fact(ListingFact::AppId) << "ZipWizard"
        << "The application id \"ZipWizard\" is no reverse-DNS name (parts of letters, digits "
           "and underscores joined by full stops, none starting with a digit)";
    QTest::newRow("appstream: version with a blank")
        << "appstream" << field(Field::Version) << "4.1 b" << none << ""
        << "The version \"4.1 b\" holds a blank or a character AppStream refuses in a release";
    QTest::newRow("appstream: screenshot without scheme")
        << "appstream" << field(Field::ScreenshotURL) << "tarntools.example/shot.png" << none << ""
        << "The screenshot URL must be an http or https address";

    QTest::newRow("scoop: version with a blank")
        << "scoop" << field(Field::Version) << "4.1 b" << none << ""
        << "The version \"4.1 b\" may hold only letters, digits and . - + _ for Scoop";
    QTest::newRow("scoop: download with a dollar")
        << "scoop" << field(Field::DownloadURL1) << "https://tarntools.example/$version.exe"
        << fact(ListingFact::InstallerSha256) << Sha
        << "D/L URL 1 must be an http, https or ftp address without \"$\" for Scoop";
    QTest::newRow("scoop: product homepage without scheme")
        << "scoop" << field(Field::ProductURL) << "tarntools.example" << none << ""
        << "The product homepage must be an http or https address";
    QTest::newRow("scoop: two downloads of one architecture")
        << "scoop" << field(Field::DownloadURL2) << "https://tarntools.example/zw-win64.zip" << none
        << ""
        << "Both downloads are for x64: Scoop needs one per architecture";
    QTest::newRow("scoop: neutral among two downloads")
        << "scoop" << field(Field::DownloadURL2) << "https://tarntools.example/zw.zip" << none << ""
        << "The architecture of D/L URL 2, \"neutral\", is none Scoop tells apart (x86, "
           "x64, arm64)";
}

void TestPublish::brokenRules() {
    QFETCH(QString, format);
    QFETCH(int, field);
    QFETCH(QString, fieldValue);
    QFETCH(int, fact);
    QFETCH(QString, factValue);
    QFETCH(QString, problem);
    ProductRecord record = sampleRecord();
    if (field >= 0)
        record.setText(static_cast<Field>(field), fieldValue);
    const QString url1 = record.text(Field::DownloadURL1);
    const QString url2 = record.text(Field::DownloadURL2);
    QList<SubmissionLog::ListingFact> kept{userFact(ListingFact::InstallerSha256, Setup, Sha)};
    if (!url2.isEmpty())
        kept << userFact(ListingFact::InstallerSha256, url2, Sha);
    if (fact >= 0) {
        // Ahead of the sample's own hash.
        const auto f = static_cast<ListingFact>(fact);
        kept.prepend(userFact(f, isPerDownload(f) ? url1 : QString(), factValue));
    }
    const PublishResult r = exporterOf(format)(record, ListingFacts(record, kept));
    QVERIFY2(r.missing.isEmpty(), qPrintable(r.missingMessage()));
    QCOMPARE(r.problems, QStringList{problem});
    QVERIFY(r.files.isEmpty());
    QVERIFY(r.problemsText().startsWith(QStringLiteral("1 problem was found:\n\n* ") + problem));
}

void TestPublish::missingValues_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("withHash");
    QTest::addColumn<QString>("message");
    // The downloads the export waits for: only when what the download
    // check finds is all that is missing.
    QTest::addColumn<int>("awaited");
    auto field = [](Field f) { return static_cast<int>(f); };
    QTest::newRow("winget: no company name")
        << "winget" << field(Field::CompanyName) << "" << true
        << "Cannot write the winget manifests: the package identifier and the company name are "
           "missing."
        << 0;
    QTest::newRow("winget: no hash")
        << "winget" << -1 << "" << false
        << "Cannot write the winget manifests: the installer SHA-256 of D/L URL 1 is missing." << 1;
    QTest::newRow("winget: no download")
        << "winget" << field(Field::DownloadURL1) << "" << true
        << "Cannot write the winget manifests: the download address (D/L URL 1) is missing." << 0;
    QTest::newRow("winget: no architecture in sight")
        << "winget" << field(Field::DownloadURL1) << "https://tarntools.example/setup.exe" << false
        << "Cannot write the winget manifests: the architecture of D/L URL 1 and the installer "
           "SHA-256 of D/L URL 1 are missing."
        << 1;
    QTest::newRow("appstream: no file date")
        << "appstream" << field(Field::FileDate) << "" << true
        << "Cannot write the AppStream metainfo file: the file date is missing." << 0;
    QTest::newRow("appstream: no company URL")
        << "appstream" << field(Field::CompanyURL) << "" << true
        << "Cannot write the AppStream metainfo file: the application id is missing." << 0;
    QTest::newRow("appstream: open source without a licence named")
        << "appstream" << field(Field::ProgramType) << "Open Source" << true
        << "Cannot write the AppStream metainfo file: the SPDX licence id is missing." << 0;
    QTest::newRow("scoop: no product homepage")
        << "scoop" << field(Field::ProductURL) << "" << true
        << "Cannot write the Scoop manifest: the product homepage is missing." << 0;
    QTest::newRow("scoop: no hash")
        << "scoop" << -1 << "" << false
        << "Cannot write the Scoop manifest: the installer SHA-256 of D/L URL 1 is missing." << 1;
}

void TestPublish::missingValues() {
    QFETCH(QString, format);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, withHash);
    QFETCH(QString, message);
    QFETCH(int, awaited);
    ProductRecord record = sampleRecord();
    if (field == static_cast<int>(Field::FileDate))
        record.setFileDate(0);
    else if (field >= 0)
        record.setText(static_cast<Field>(field), value);
    QList<SubmissionLog::ListingFact> kept;
    if (withHash)
        kept << userFact(ListingFact::InstallerSha256, record.text(Field::DownloadURL1), Sha);
    const ListingFacts facts(record, kept);
    const PublishResult r = exporterOf(format)(record, facts);
    QCOMPARE(r.missingMessage(), message);
    QCOMPARE(downloadsAwaited(r, facts).size(), awaited);
    QVERIFY(!r.ok());
    QVERIFY(r.files.isEmpty());
}

void TestPublish::flathubGuidelinesAreNotes() {
    ProductRecord record = sampleRecord();
    record.setText(Field::ProductName, QStringLiteral("Zip Wizard Professional"));
    record.setText(Field::ShortDesc, QStringLiteral("Packs and unpacks archives of every kind"));
    const PublishResult r = exportAppStream(record, ListingFacts(record, {}));
    QVERIFY(r.ok());
    QCOMPARE(r.notes,
             (QStringList{"Flathub asks for a short description of at most 35 characters "
                          "(it has 40)",
                          "Flathub asks for a name of at most 20 characters (it has 23)"}));
    QCOMPARE(r.files.size(), 1);
}

void TestPublish::descriptionParagraphs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("empty lines part them")
        << "One\r\nline.\r\n\r\n  \r\nTwo." << QStringList{"One line.", "Two."};
    QTest::newRow("lines without empty ones") << "One.\nTwo.\n" << QStringList{"One.", "Two."};
    QTest::newRow("blank") << " \n \n" << QStringList{};
}

void TestPublish::descriptionParagraphs() {
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(::descriptionParagraphs(text), paragraphs);
}

QTEST_GUILESS_MAIN(TestPublish)
#include "tst_publish.moc"

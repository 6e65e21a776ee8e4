// The records the exchange tests export: one with every field filled (and
// the values that test trimming, escaping and quoting), and the empty one;
// and the record the publishing tests export.
#pragma once

#include "core/records/productrecord.h"

inline ProductRecord fullRecord() {
    ProductRecord r;
    r.setText(Field::CompanyName, QStringLiteral("Tarnwick & Sons "));
    r.setText(Field::Address1, QStringLiteral("1 Main Street"));
    r.setText(Field::Address2, QStringLiteral("Suite 5"));
    r.setText(Field::City, QStringLiteral("Springfield"));
    r.setText(Field::State, QStringLiteral("IL"));
    r.setText(Field::Zip, QStringLiteral("62701"));
    r.setText(Field::Country, QStringLiteral(" USA "));
    r.setText(Field::CompanyURL, QStringLiteral("https://tarnwick.example/"));
    r.setText(Field::Author, QStringLiteral("Mary Ann Smith"));
    r.setText(Field::Email, QStringLiteral("mary@tarnwick.example"));
    r.setText(Field::Phone, QStringLiteral("+1 555 0100"));
    r.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    r.setText(Field::Version, QStringLiteral("2.1"));
    r.setText(Field::Price, QStringLiteral("19.95"));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setText(Field::SubmitType, QStringLiteral("New Release"));
    r.setText(Field::InstallSupport, QStringLiteral("Install & Uninstall support"));
    r.setText(Field::Platforms, QStringLiteral("WinXP,Win7 x32"));
    r.setText(Field::Category, QStringLiteral("Audio & Multimedia::Rippers & Converters"));
    r.setText(Field::Requirements, QStringLiteral("  16Mb RAM  "));
    r.setText(Field::FileSize, QStringLiteral("1536000"));
    r.setFileDate(45296.5); // 5 January 2024, noon
    r.setText(Field::Keywords, QStringLiteral("zip,archive,compress"));
    r.setText(Field::ShortDesc, QStringLiteral("Zips <files> fast"));
    r.setText(Field::LongDesc, QStringLiteral("Line one.\r\nLine two, caf\u00e9."));
    r.setText(Field::Limitations, QStringLiteral("30 days"));
    r.setText(Field::ProductURL, QStringLiteral("https://tarnwick.example/zip"));
    r.setText(Field::OrderURL, QStringLiteral("https://tarnwick.example/buy?p=zip&q=1"));
    r.setText(Field::ScreenshotURL, QStringLiteral("https://tarnwick.example/zip.png"));
    r.setText(Field::IconURL, QStringLiteral("https://tarnwick.example/zip.ico"));
    r.setText(Field::PadURL, QStringLiteral("https://tarnwick.example/zip.xml"));
    r.setText(Field::DownloadURL1, QStringLiteral("https://tarnwick.example/zip.exe"));
    r.setText(Field::DownloadURL2, QStringLiteral("   "));
    r.setText(Field::Notes, QStringLiteral("private notes"));
    return r;
}

inline const char* FullPadmapURL = "https://tarnwick.example/pads/PADMAP.TXT?a=1&b=2";

// A record the listing exports take as it is once its download's SHA-256
// is known: Zip Wizard 4.0.1 by Tarn Tools, shareware, downloaded from
// `downloadUrl`.
inline ProductRecord publishableRecord(const QString& downloadUrl) {
    ProductRecord r;
    r.setText(Field::CompanyName, QStringLiteral("Tarn Tools"));
    r.setText(Field::CompanyURL, QStringLiteral("https://tarntools.example/"));
    r.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    r.setText(Field::Version, QStringLiteral("4.0.1"));
    r.setText(Field::ShortDesc, QStringLiteral("Packs and unpacks archives"));
    r.setText(Field::LongDesc, QStringLiteral("Zip Wizard packs files."));
    r.setText(Field::ProductURL, QStringLiteral("https://tarntools.example/zipwizard"));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setText(Field::DownloadURL1, downloadUrl);
    r.setFileDate(dateToDayCount(QDate(2024, 3, 5)));
    return r;
}

// What the browser fill tests share: the product they write into their
// fixture pages (every field the rules can fill has a value of its own), and
// one whole fill run of a page.
#pragma once

#include "core/formfill/scandocument.h"
#include "core/records/editortexts.h"
#include "platform/browserbackend.h"

#include <QSignalSpy>

inline EditorTexts productTexts() {
    EditorTexts t;
    t[Field::ProductName] = QStringLiteral("Hawk Editor");
    t[Field::Version] = QStringLiteral("2.1");
    t[Field::FileSize] = QStringLiteral("1048576");
    t[Field::CompanyURL] = QStringLiteral("https://tarnwick.example/");
    t[Field::ProductURL] = QStringLiteral("https://tarnwick.example/hawk");
    t[Field::DownloadURL1] = QStringLiteral("https://tarnwick.example/hawk.zip");
    t[Field::DownloadURL2] = QStringLiteral("https://mirror.example/hawk.zip");
    t[Field::ShortDesc] = QStringLiteral("A small editor");
    t[Field::LongDesc] = QStringLiteral("Line one\nLine two");
    t[Field::ScreenshotURL] = QStringLiteral("https://tarnwick.example/shot.png");
    t[Field::OrderURL] = QStringLiteral("https://tarnwick.example/buy");
    t[Field::Requirements] = QStringLiteral("64 MB RAM");
    t[Field::Author] = QStringLiteral("Ada Lane");
    t[Field::CompanyName] = QStringLiteral("Tarnwick Software");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::FileDate] = QStringLiteral("15/03/2023");
    t[Field::Keywords] = QStringLiteral("editor,text");
    t[Field::Limitations] = QStringLiteral("30 days");
    t[Field::IconURL] = QStringLiteral("https://tarnwick.example/icon.png");
    t[Field::Platforms] = QStringLiteral("Linux,Win11");
    t[Field::Phone] = QStringLiteral("+44 20 7946 0000");
    t[Field::ProgramType] = QStringLiteral("Shareware");
    t[Field::SubmitType] = QStringLiteral("Major Update");
    t[Field::PadURL] = QStringLiteral("https://tarnwick.example/hawk.xml");
    return t;
}

// Fills the page `targetId` of `browser` as the Fill command does and
// returns what the run counted; a run that does not finish or fails says so
// on the test's output.
inline formfill::FillState fillPageOf(formfill::BrowserBackend& browser, const QString& targetId,
                                      const EditorTexts& texts, bool skipAfterPad) {
    formfill::FillSettings settings;
    settings.skipAfterPadFile = skipAfterPad;
    // The fixture pages are written for the NAME and TYPE rules.
    settings.recognition = formfill::Recognition::Names;
    formfill::FillRun run({{0, browser.document(targetId)}}, texts, settings);
    QSignalSpy finished(&run, &formfill::FillRun::finished);
    run.start();
    if (!finished.wait(20000))
        qWarning("fill did not finish");
    if (run.failed())
        qWarning("%s", qPrintable(run.error()));
    return run.state();
}

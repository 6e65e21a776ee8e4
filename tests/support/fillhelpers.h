// The product the browser fill tests write into their fixture pages: every
// field the rules can fill has a value of its own.
#pragma once

#include "core/records/editortexts.h"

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

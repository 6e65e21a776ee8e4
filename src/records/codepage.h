// The one conversion between the program's Unicode text and the 8-bit
// Windows-1252 text of the data file, PAD and CSV files.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Unicode to Windows-1252; every character the code page cannot hold
// becomes one '?'.
QByteArray toAnsi(QStringView text);

// Windows-1252 to Unicode. The five bytes the code page leaves undefined map
// to the control characters of the same number, as Windows does.
QString fromAnsi(QByteArrayView bytes);

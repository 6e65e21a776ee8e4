#include "gui/fonts.h"

#include "core/shellhelpers.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace {
bool installed(const QString& family) {
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}
} // namespace

void applyPreferredFont(QFont& font, const char* family, int points, bool familyInstalled) {
    const QString name = QString::fromLatin1(family);
    if (font.family().compare(name, Qt::CaseInsensitive) == 0 || !familyInstalled)
        return;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + points);
    font.setFamily(name);
}

void applyWindowFont(QWidget* window) {
    QFont font = window->font();
    applyPreferredFont(font, "Segoe UI", 1, installed(QStringLiteral("Segoe UI")));
    window->setFont(font);
}

void applyLongTextFont(QFont& font) {
    applyPreferredFont(font, "Calibri", 2, installed(QStringLiteral("Calibri")));
}

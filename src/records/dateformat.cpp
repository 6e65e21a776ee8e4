#include "records/dateformat.h"

#include "records/productrecord.h"

QString shortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(double days, const QLocale& locale) {
    return locale.toString(dayCountToDateTime(days).date(), shortDateFormat(locale));
}

#include "core/exchange/padwriter.h"

#include "core/exchange/conversions.h"
#include "core/records/codepage.h"
#include "core/records/platformlist.h"
#include "core/records/productrecord.h"

#include <QIODevice>
#include <QRegularExpression>

QString escapePadText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

bool padmapEnabled(const QString& padmapUrl) {
    return !padmapUrl.isEmpty() && upperAscii(padmapUrl).contains(QLatin1String(".TXT"));
}

namespace {

// Bytes that must not reach a Windows-1252 XML file: the C0 controls that
// XML 1.0 forbids (all but tab, LF and CR) and the five bytes that
// Windows-1252 leaves undefined, which strict decoders refuse.
bool forbiddenByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x20)
        return b != '\t' && b != '\n' && b != '\r';
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

void PadWriter::writeLine(const QString& text) {
    QByteArray bytes = toAnsi(text);
    bytes.removeIf(forbiddenByte);
    const QByteArray line = QByteArray(m_indent, ' ') + bytes + "\r\n";
    if (m_device.write(line) != line.size())
        m_ok = false;
}

void PadWriter::writeElement(const QString& name, const QString& value) {
    const QString v = trimControls(value);
    if (v.isEmpty())
        writeLine(QLatin1Char('<') + name + QLatin1String(" />"));
    else
        writeLine(QLatin1Char('<') + name + QLatin1Char('>') + escapePadText(v) +
                  QLatin1String("</") + name + QLatin1Char('>'));
}

namespace {

// Opening and closing tags of a container that indents its children.
void open(PadWriter& w, const char* name) {
    w.writeLine(QStringLiteral("<%1>").arg(QLatin1String(name)));
    w.indent();
}
void close(PadWriter& w, const char* name) {
    w.outdent();
    w.writeLine(QStringLiteral("</%1>").arg(QLatin1String(name)));
}
// The tags of the five containers whose children stand at their own depth.
void openFlat(PadWriter& w, const char* name) {
    w.writeLine(QStringLiteral("<%1>").arg(QLatin1String(name)));
}
void closeFlat(PadWriter& w, const char* name) {
    w.writeLine(QStringLiteral("</%1>").arg(QLatin1String(name)));
}

} // namespace

QString padVersionName(PadVersion version) {
    return version == PadVersion::V40 ? QStringLiteral("4.0") : QStringLiteral("3.11");
}

std::optional<PadVersion> padVersionFromName(const QString& name) {
    const QString n = name.trimmed();
    if (n == QLatin1String("3.11"))
        return PadVersion::V311;
    if (n == QLatin1String("4.0") || n == QLatin1String("4"))
        return PadVersion::V40;
    return std::nullopt;
}

namespace {

// `text` in the spelling of the first of `names` it equals without regard
// to ASCII letter case; nothing when it equals none.
std::optional<QString> listSpelling(const QString& text, const QStringList& names) {
    const QString upper = upperAscii(text);
    for (const QString& name : names)
        if (upperAscii(name) == upper)
            return name;
    return std::nullopt;
}

} // namespace

QString padProgramType40(const QString& programType) {
    static const QStringList types{QStringLiteral("Shareware"),  QStringLiteral("Freeware"),
                                   QStringLiteral("Adware"),     QStringLiteral("Demo"),
                                   QStringLiteral("Commercial"), QStringLiteral("Data Only")};
    const QString t = trimControls(programType);
    if (const auto spelled = listSpelling(t, types))
        return *spelled;
    // The list has no open-source type; such a program costs nothing.
    QString key = upperAscii(t);
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    if (key == QLatin1String("OPENSOURCE") || key == QLatin1String("FREE"))
        return QStringLiteral("Freeware");
    return t;
}

QString padInstallSupport40(const QString& installSupport) {
    // The 3.11 form first ("Install & Uninstall support" gives "Install and
    // Uninstall"), then the one word left decides.
    QString key = upperAscii(padInstallSupport(installSupport));
    key.remove(QLatin1String("SUPPORT"));
    key.remove(QLatin1String("ONLY"));
    key = key.simplified();
    if (key == QLatin1String("INSTALL AND UNINSTALL"))
        return QStringLiteral("Install and Uninstall");
    if (key == QLatin1String("INSTALL"))
        return QStringLiteral("Install Only");
    if (key == QLatin1String("UNINSTALL"))
        return QStringLiteral("Uninstall Only");
    if (key == QLatin1String("NO INSTALL") || key == QLatin1String("NO"))
        return QStringLiteral("No Install Support");
    return padInstallSupport(installSupport);
}

QString padOsSupport40(const QString& platforms) {
    QStringList out;
    for (const QString& piece : platforms.split(QLatin1Char(','))) {
        const QString name = trimControls(piece);
        if (name.isEmpty())
            continue;
        out << listSpelling(name, pad40PlatformNames()).value_or(name);
    }
    return out.join(QLatin1Char(','));
}

QString singleLine(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    QString line = text;
    line.replace(lineBreaks, QStringLiteral(" "));
    return line;
}

bool writePad(const ProductRecord& record, const QString& padmapUrl, QIODevice& device,
              const QLocale& locale, PadVersion version, const PadIdentity& identity) {
    const bool v40 = version == PadVersion::V40;
    PadWriter w(device);
    auto field = [&record](Field f) { return record.text(f); };
    auto element = [&w](const char* name, const QString& value) {
        w.writeElement(QLatin1String(name), value);
    };
    auto empty = [&w](const char* name) { w.writeElement(QLatin1String(name), QString()); };

    const AuthorName author = splitAuthor(field(Field::Author));
    ReleaseDateParts date = releaseDateParts(record.fileDate());
    QString longDesc = field(Field::LongDesc);
    QString shortDesc = field(Field::ShortDesc);
    if (v40) {
        date.month = date.month.rightJustified(2, QLatin1Char('0'));
        date.day = date.day.rightJustified(2, QLatin1Char('0'));
    }

    w.writeLine(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\" ?>"));
    open(w, "XML_DIZ_INFO");
    open(w, "MASTER_PAD_VERSION_INFO");
    w.writeLine(
        QStringLiteral("<MASTER_PAD_VERSION>%1</MASTER_PAD_VERSION>").arg(padVersionName(version)));
    w.writeLine(QStringLiteral("<MASTER_PAD_EDITOR>%1 %2</MASTER_PAD_EDITOR>")
                    .arg(QLatin1String(PadEditorName), QLatin1String(PadEditorURL)));
    w.writeLine(QStringLiteral(
        "<MASTER_PAD_INFO>Portable Application Description, or PAD for short, is a data set "
        "that is used by shareware authors to disseminate information to anyone interested in "
        "their software products.</MASTER_PAD_INFO>"));
    if (v40) {
        element("CERTIFIED", QStringLiteral("N"));
        empty("CERTIFICATE_ID");
        empty("CERTIFICATE_LICENSE");
    }
    close(w, "MASTER_PAD_VERSION_INFO");

    open(w, "Company_Info");
    if (v40)
        element("PublisherID", identity.publisherId);
    element("Company_Name", field(Field::CompanyName));
    element("Address_1", field(Field::Address1));
    element("Address_2", field(Field::Address2));
    element("City_Town", field(Field::City));
    element("State_Province", field(Field::State));
    element("Zip_Postal_Code", field(Field::Zip));
    element("Country", field(Field::Country));
    element("Company_WebSite_URL", field(Field::CompanyURL));
    openFlat(w, "Contact_Info");
    element("Author_First_Name", author.first);
    element("Author_Last_Name", author.last);
    element("Author_Email", field(Field::Email));
    element("Contact_First_Name", author.first);
    element("Contact_Last_Name", author.last);
    element("Contact_Email", field(Field::Email));
    closeFlat(w, "Contact_Info");
    openFlat(w, "Support_Info");
    element("Sales_Email", field(Field::Email));
    element("Support_Email", field(Field::Email));
    element("General_Email", field(Field::Email));
    element("Sales_Phone", field(Field::Phone));
    element("Support_Phone", field(Field::Phone));
    element("General_Phone", field(Field::Phone));
    element("Fax_Phone", field(Field::Phone));
    closeFlat(w, "Support_Info");
    if (v40)
        for (const char* name : {"GooglePlusPage", "LinkedinPage", "TwitterCompanyPage",
                                 "FacebookCompanyPage", "CompanyStorePage"})
            empty(name);
    close(w, "Company_Info");

    open(w, "Program_Info");
    if (v40)
        element("AppID", identity.appId);
    element("Program_Name", field(Field::ProductName));
    element("Program_Version", field(Field::Version));
    element("Program_Release_Month", date.month);
    element("Program_Release_Day", date.day);
    element("Program_Release_Year", date.year);
    element("Program_Cost_Dollars", field(Field::Price));
    element("Program_Cost_Other_Code", QLatin1String(CurrencyCode));
    element("Program_Cost_Other", QLatin1String(OtherCost));
    element("Program_Type",
            v40 ? padProgramType40(field(Field::ProgramType)) : field(Field::ProgramType));
    element("Program_Release_Status", field(Field::SubmitType));
    element("Program_Install_Support", v40 ? padInstallSupport40(field(Field::InstallSupport))
                                           : padInstallSupport(field(Field::InstallSupport)));
    element("Program_OS_Support",
            v40 ? padOsSupport40(field(Field::Platforms)) : field(Field::Platforms));
    element("Program_Language", QLatin1String(ProgramLanguage));
    empty("Program_Change_Info");
    element("Program_Specific_Category", specificCategory(field(Field::Category)));
    // Escaping the category once gives the category class ("&" as "&amp;").
    element("Program_Category_Class", field(Field::Category));
    element("Program_System_Requirements", field(Field::Requirements));
    if (v40) {
        empty("FacebookProductPage");
        empty("GooglePlusProductPage");
    }
    open(w, "File_Info");
    const QString fileSize = field(Field::FileSize);
    element("File_Size_Bytes", fileSize);
    // 4.0 wants "." as the decimal separator, whatever the user's locale.
    const QLocale sizeLocale = v40 ? QLocale::c() : locale;
    if (const auto k = fileSizeKilobytes(fileSize, sizeLocale))
        element("File_Size_K", *k);
    if (const auto mb = fileSizeMegabytes(fileSize, sizeLocale))
        element("File_Size_MB", *mb);
    close(w, "File_Info");
    openFlat(w, "Expire_Info");
    // No record field holds an expiry: the product does not expire.
    if (v40)
        element("Has_Expire_Info", QStringLiteral("N"));
    else
        empty("Has_Expire_Info");
    for (const char* name : {"Expire_Count", "Expire_Based_On", "Expire_Other_Info", "Expire_Month",
                             "Expire_Day", "Expire_Year"})
        empty(name);
    closeFlat(w, "Expire_Info");
    close(w, "Program_Info");

    open(w, "Program_Descriptions");
    openFlat(w, "English");
    element("Keywords", field(Field::Keywords));
    // The short descriptions of 4.0 are single lines; the lines are joined
    // before the cut, so that the cut keeps as much text as it can.
    const QString shortLine = v40 ? singleLine(shortDesc) : shortDesc;
    const QString longLine = v40 ? singleLine(longDesc) : longDesc;
    element("Char_Desc_45", trimToLength(shortLine, 45));
    element("Char_Desc_80", trimToLength(shortLine, 80));
    element("Char_Desc_250", trimToLength(longLine, 250));
    element("Char_Desc_450", trimToLength(longLine, 450));
    element("Char_Desc_2000", trimToLength(longDesc, 2000));
    closeFlat(w, "English");
    close(w, "Program_Descriptions");

    open(w, "Web_Info");
    open(w, "Application_URLs");
    element("Application_Info_URL", field(Field::ProductURL));
    element("Application_Order_URL", field(Field::OrderURL));
    element("Application_Screenshot_URL", field(Field::ScreenshotURL));
    element("Application_Icon_URL", field(Field::IconURL));
    element("Application_XML_File_URL", field(Field::PadURL));
    if (v40) {
        empty("Video_Link_1_URL");
        empty("Video_Link_2_URL");
    }
    close(w, "Application_URLs");
    open(w, "Download_URLs");
    element("Primary_Download_URL", field(Field::DownloadURL1));
    element("Secondary_Download_URL", field(Field::DownloadURL2));
    empty("Additional_Download_URL_1");
    empty("Additional_Download_URL_2");
    close(w, "Download_URLs");
    close(w, "Web_Info");

    open(w, "Permissions");
    empty("Distribution_Permissions");
    empty("EULA");
    close(w, "Permissions");
    if (v40) {
        open(w, "Press_Release");
        for (const char* name : {"Keywords", "Headline", "Summary", "Press_Release",
                                 "Press_Release_Plain", "Related_URL"})
            empty(name);
        close(w, "Press_Release");
        open(w, "NewsFeed");
        for (const char* name :
             {"NewsFeed_Feed_URL", "NewsFeed_Type", "NewsFeed_Title", "NewsFeed_Keywords",
              "NewsFeed_Description_70", "NewsFeed_Description_250"})
            empty(name);
        close(w, "NewsFeed");
    }
    openFlat(w, "Affiliates");
    closeFlat(w, "Affiliates");
    if (v40) {
        open(w, "ASP");
        element("ASP_Member", QStringLiteral("N"));
        empty("ASP_Member_Number");
        close(w, "ASP");
    }

    if (padmapEnabled(padmapUrl)) {
        const QString company = escapePadText(field(Field::CompanyName));
        open(w, "PADmap");
        w.writeLine(QStringLiteral("<PADmap_FORM>Y</PADmap_FORM>"));
        w.writeLine(QStringLiteral("<PADmap_DESCRIPTION>"));
        w.writeLine(
            QStringLiteral("Link to plain text file containing all PAD URLs for %1.").arg(company));
        w.writeLine(QStringLiteral("</PADmap_DESCRIPTION>"));
        w.writeLine(QStringLiteral("<PADmap_VERSION>1.0</PADmap_VERSION>"));
        w.writeLine(
            QStringLiteral("<PADmap_URL>%1</PADmap_URL>").arg(QLatin1String(PadmapDescriptionURL)));
        w.writeLine(QStringLiteral("<PADmap_SCOPE>%1</PADmap_SCOPE>").arg(company));
        w.writeLine(
            QStringLiteral("<PADmap_Location>%1</PADmap_Location>").arg(escapePadText(padmapUrl)));
        close(w, "PADmap");
    }
    close(w, "XML_DIZ_INFO");
    return w.ok();
}

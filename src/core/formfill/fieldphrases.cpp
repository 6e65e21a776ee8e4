/*
 * Turns a static table of multilingual phrases into parsed Phrase values on first request, and
 * derives from them a set of Latin words for splitting run-together field names. Each table row
 * pairs a Cue and a FieldKind with one UTF-8 string. fieldPhrases splits that string on '|', and
 * parse turns each piece into a Phrase carrying the row's cue and kind, its blank-separated words,
 * a weak flag, a CJK flag and a weight. isKnownNameWord calls fieldPhrases, so the phrase list is
 * always built before the word set. Both results live in function-local statics that are built
 * once and then only read, and the phrase list keeps table order, row by row and piece by piece.
 */
#include "core/formfill/fieldphrases.h"

#include <QSet>

namespace formfill {
namespace {

// One table row, whose pieces all share its cue and kind. Rows are read only through fieldPhrases,
// which passes the row to parse with each non-empty '|'-separated piece. A row therefore adds one
// phrase per piece, repeats included: the ProductName row lists 'software name' twice and yields
// two equal phrases.
struct Entry {
    // Copied unchanged into each parsed Phrase; for rows other than Cue::Kind it alone says what
    // the field is.
    Cue cue;
    // In the table every Cue::Kind row names a real kind. Every other row (BareName, Day, Month,
    // Year, GenericUrl, Captcha, Search, UserName, Password, Reject) carries FieldKind::None.
    FieldKind kind;
    // Phrases separated by '|'; words by blanks; a leading '~' marks a lone
    // generic word, a trailing '*' on a word matches the words it begins.
    const char* phrases;
};

using K = FieldKind;

// clang-format off
const Entry Table[]{
    // English, German, French, Spanish, Italian, Portuguese, Dutch, Russian,
    // Chinese and Japanese, in that order within each entry.
    {Cue::Kind, K::CompanyName,
     "company|company name|publisher|publisher name|vendor|vendor name|developer|developer name|"
     "organization|organisation|organization name|manufacturer|firm|"
     "firma|firmenname|unternehmen|hersteller|herausgeber|entwickler|"
     "entreprise|société|nom de la société|nom de l entreprise|éditeur|développeur|"
     "empresa|compañía|nombre de la empresa|desarrollador|"
     "azienda|società|nome azienda|produttore|editore|sviluppatore|"
     "nome da empresa|editora|desenvolvedor|fabricante|"
     "bedrijf|bedrijfsnaam|uitgever|ontwikkelaar|"
     "компания|название компании|организация|издатель|разработчик|"
     "公司|公司名称|开发商|出版商|開發商|"
     "会社|会社名|企業名|開発元|発行元|開発者"},
    {Cue::Kind, K::Author,
     "author|author name|authors name|author s name|your name|full name|contact name|"
     "contact person|submitter|submitter name|submitted by|owner|owner name|auth name|"
     "real name|realname|programmer|writer|created by|creator|contact|contact details|contact information|your details|"
     "personal details|about you|kontakt|kontaktdaten|coordonnées|contacto|contatto|contato|"
     "контакты|联系方式|連絡先|"
     "autor|autorname|name des autors|ihr name|ansprechpartner|kontaktperson|"
     "auteur|nom de l auteur|votre nom|nom complet|personne de contact|"
     "nombre del autor|su nombre|tu nombre|nombre completo|persona de contacto|"
     "autore|nome autore|nome dell autore|il tuo nome|nome e cognome|referente|"
     "nome do autor|seu nome|nome completo|pessoa de contato|"
     "naam auteur|naam van de auteur|uw naam|je naam|volledige naam|contactpersoon|"
     "автор*|ваше имя|имя автора|контактное лицо|фио|"
     "作者|联系人|您的姓名|姓名|聯絡人|"
     "著者|お名前|氏名|担当者|作者名"},
    {Cue::Kind, K::AuthorFirstName,
     "first name|firstname|given name|forename|vorname|prénom|nombre de pila|nome proprio|"
     "primeiro nome|voornaam|имя и отчество|名字"},
    {Cue::Kind, K::AuthorLastName,
     "last name|lastname|surname|family name|nachname|familienname|nom de famille|apellido|"
     "apellidos|cognome|sobrenome|achternaam|фамилия|姓氏"},
    {Cue::BareName, K::None, "~name|~nom|~nombre|~nome|~naam|~имя|~名前"},
    {Cue::Kind, K::ProductName,
     "program name|program title|programme name|software name|software title|product name|"
     "product title|application name|application title|app name|app title|title|game name|"
     "name of program|name of the program|name of software|name of the software|"
     "name of product|tool name|script name|plugin name|extension name|package name|"
     "project name|~program|~software|~product|~application|"
     "prog name|prog title|progname|download title|download name|file title|"
     "ダウンロードタイトル|ダウンロード名|下载标题|下载名称|"
     "programmname|name des programms|softwarename|software name|produktname|titel|"
     "anwendungsname|programmtitel|"
     "nom du logiciel|nom du programme|nom du produit|titre|nom de l application|"
     "nombre del programa|nombre del software|nombre del producto|título|titulo|"
     "nombre de la aplicación|"
     "nome del programma|nome programma|nome del software|nome software|nome prodotto|"
     "nome del prodotto|titolo|nome applicazione|nome dell applicazione|"
     "nome do programa|nome do software|nome do produto|nome do aplicativo|"
     "nome da aplicação|"
     "programmanaam|naam van het programma|softwarenaam|productnaam|naam programma|"
     "название программы|название|наименование|название продукта|имя программы|заголовок|"
     "软件名称|软件名|程序名称|产品名称|标题|軟體名稱|应用名称|"
     "ソフト名|ソフトウェア名|製品名|タイトル|アプリ名|プログラム名"},
    {Cue::Kind, K::Version,
     "version|program version|software version|product version|version number|"
     "current version|latest version|release version|~release|ver|vers|"
     "versionsnummer|programmversion|numéro de version|versión|número de versión|"
     "versione|numero di versione|versão|número da versão|versie|versienummer|"
     "версия|версии|номер версии|版本|版本号|バージョン"},
    {Cue::Kind, K::FileSize,
     "file size|filesize|size|download size|size in bytes|setup size|installer size|"
     "program size|"
     "dateigröße|dateigrösse|größe|grösse|taille|taille du fichier|tamaño|"
     "tamaño del archivo|dimensione|dimensione del file|tamanho|tamanho do arquivo|"
     "bestandsgrootte|grootte|размер|размер файла|文件大小|大小|檔案大小|"
     "ファイルサイズ|サイズ"},
    {Cue::Kind, K::CompanyHomePage,
     "company url|company website|company web site|company homepage|company home page|"
     "company site|publisher url|publisher website|publisher homepage|publisher home page|"
     "developer website|developer url|developer homepage|developer site|vendor website|"
     "vendor url|author website|author url|author homepage|author site|your website|"
     "firmenwebsite|firmenhomepage|website des herstellers|herstellerseite|"
     "site de l entreprise|site de la société|site de l éditeur|"
     "sitio web de la empresa|web de la empresa|sitio del desarrollador|"
     "sito aziendale|sito dell azienda|sito web dell azienda|sito dello sviluppatore|"
     "site da empresa|site do desenvolvedor|bedrijfswebsite|website bedrijf|"
     "сайт компании|сайт разработчика|сайт автора|"
     "公司网站|公司主页|开发商网站|作者主页|会社url|会社のウェブサイト|開発元url|開発元サイト"},
    {Cue::Kind, K::ProductHomePage,
     "homepage|home page|website|web site|web address|product url|product page|"
     "product homepage|product website|program homepage|program website|program page|"
     "program url|software homepage|software website|software url|app website|app url|"
     "info url|information url|more info|more information|url home|home url|project page|"
     "project url|project homepage|webpage|web page|www|official site|official website|"
     "official url|"
     "offizielle website|webseite|produktseite|programmseite|produkt url|"
     "page d accueil|site web|site internet|page du produit|page du logiciel|"
     "página web|sitio web|página del producto|página de inicio|"
     "sito web|pagina web|pagina del prodotto|pagina del programma|"
     "página do produto|página inicial|site do programa|"
     "productpagina|startpagina|"
     "домашняя страница|сайт|сайт программы|страница программы|веб сайт|"
     "主页|网站|官方网站|官方网址|软件网址|软件主页|官網|ホームページ|ウェブサイト|公式サイト"},
    {Cue::Kind, K::Download,
     "download url|download link|download location|download address|download page|"
     "download uri|direct download|direct download link|direct download url|direct link|"
     "file url|file link|file location|file address|file uri|remote url|remote file|"
     "remote uri|file remote uri|url download|link download|link to download|"
     "download file url|url of the file|~download|"
     "downloadlink|downloadadresse|download adresse|herunterladen|"
     "lien de téléchargement|url de téléchargement|adresse de téléchargement|téléchargement|"
     "enlace de descarga|url de descarga|link de descarga|descarga|"
     "link per il download|link di download|url di download|link download|"
     "link de download|url de download|link para download|endereço de download|"
     "downloadlocatie|"
     "ссылка на скачивание|ссылка для скачивания|ссылка на загрузку|скачать|"
     "下载地址|下载链接|下載地址|下載連結|"
     "ダウンロードurl|ダウンロードリンク|ダウンロード先|ダウンロード"},
    {Cue::Kind, K::DownloadURL2,
     "download url 2|download link 2|second download|second download url|"
     "alternative download|alternate download|alternative download url|mirror|mirror url|"
     "mirrors|download mirrors|mirror website|mirror site|mirror sites|mirror page|"
     "mirror address|mirror urls|mirror links|"
     "mirror link|download mirror|backup download|alternative url|alternate url|download 2|"
     "url 2 download|zweiter download|spiegelserver|miroir|lien miroir|espejo|"
     "enlace alternativo|link alternativo|mirror 2|alternatieve download|"
     "зеркало|альтернативная ссылка|镜像|备用下载|备用地址|ミラー"},
    {Cue::Kind, K::ShortDesc,
     "short description|brief description|short desc|summary|short summary|teaser|"
     "tagline|one line description|description short|desc short|excerpt|80 char*|desc 1|"
     "short info|brief|"
     "meta desc|meta description|metadesc|"
     "kurzbeschreibung|kurze beschreibung|zusammenfassung|kurzinfo|"
     "description courte|courte description|résumé|brève description|"
     "descripción corta|descripción breve|resumen|"
     "descrizione breve|breve descrizione|sommario|riassunto|"
     "descrição curta|descrição breve|resumo|"
     "korte beschrijving|samenvatting|"
     "краткое описание|аннотация|"
     "简短描述|简介|简要说明|簡介|"
     "短い説明|簡単な説明|概要"},
    {Cue::Kind, K::LongDesc,
     "description|long description|full description|detailed description|long desc|desc|"
     "program description|software description|product description|descr|desc 2|opis|"
     "2000 char*|"
     "beschreibung|ausführliche beschreibung|lange beschreibung|programmbeschreibung|"
     "description longue|description détaillée|description complète|"
     "descripción|descripción larga|descripción detallada|"
     "descrizione|descrizione lunga|descrizione completa|descrizione dettagliata|"
     "descrição|descrição longa|descrição completa|descrição detalhada|"
     "beschrijving|lange beschrijving|volledige beschrijving|"
     "описание|полное описание|подробное описание|описание программы|"
     "描述|详细描述|软件介绍|详细介绍|說明|详细|"
     "説明|詳細説明|詳しい説明|ソフトの説明|詳細"},
    {Cue::Kind, K::Requirements,
     "requirements|system requirements|requirement|requires|minimum requirements|"
     "requirment*|prerequisites|dependencies|sys req*|"
     "systemanforderungen|anforderungen|systemvoraussetzungen|voraussetzungen|"
     "configuration requise|configuration minimale|exigences|prérequis|"
     "requisitos|requisitos del sistema|requisitos mínimos|"
     "requisiti|requisiti di sistema|requisitos do sistema|"
     "systeemeisen|systeemvereisten|vereisten|"
     "системные требования|требования|"
     "系统要求|系统需求|運行環境|動作環境|必要環境|システム要件"},
    {Cue::Kind, K::Category,
     "category|categories|subcategory|section|genre|cat|cid|catid|cat id|category id|"
     "kategorie|rubrik|catégorie|rubrique|categoría|categoria|sezione|categorie|rubriek|"
     "категория|раздел|рубрика|分类|类别|類別|カテゴリ|カテゴリー|ジャンル"},
    {Cue::Kind, K::Screenshot,
     "screenshot|screenshots|screen shot|screenshot url|screen|image url|~image|preview image|"
     "image location|"
     "bildschirmfoto|bildschirmfotos|capture d écran|capture d ecran|captura de pantalla|"
     "schermata|immagine|captura de tela|imagem|schermafbeelding|"
     "скриншот|снимок экрана|截图|屏幕截图|螢幕截圖|スクリーンショット|画面写真"},
    {Cue::Kind, K::Icon,
     "icon|icon url|logo|logo url|icône|icone|icono|ícone|pictogram|иконка|значок|логотип|"
     "图标|圖示|アイコン"},
    {Cue::Kind, K::Price,
     "price|cost|pricing|registration fee|preis|kosten|prix|coût|tarif|precio|coste|prezzo|"
     "costo|preço|prijs|цена|стоимость|价格|售价|價格|価格|料金"},
    {Cue::Kind, K::Order,
     "order url|order page|order link|buy url|buy link|buy now|purchase url|purchase link|"
     "purchase page|shop url|store url|registration url|~order|~purchase|~buy|"
     "bestellseite|bestelllink|kaufen|kauf url|lien d achat|page de commande|acheter|"
     "enlace de compra|comprar|link di acquisto|acquista|link de compra|página de compra|"
     "bestelpagina|bestellen|kopen|"
     "купить|ссылка на покупку|страница покупки|"
     "购买链接|购买地址|購買連結|購入url|購入ページ|購入"},
    {Cue::Kind, K::Email,
     "email|e mail|mail|email address|e mail address|your email|contact email|author email|"
     "courriel|adresse e mail|adresse email|correo|correo electrónico|"
     "posta elettronica|indirizzo email|endereço de e mail|endereço de email|"
     "emailadres|e mailadres|почта|электронная почта|"
     "邮箱|电子邮件|邮件地址|电子邮箱|電子郵件|メール|メールアドレス"},
    {Cue::Kind, K::Phone,
     "phone|telephone|tel|phone number|mobile|mobile phone|cell phone|"
     "telefon|telefonnummer|téléphone|teléfono|telefono|telefone|telefoon|telefoonnummer|"
     "телефон|电话|電話|電話番号|手机"},
    {Cue::Kind, K::FileDate,
     "release date|date|file date|date released|released|last update|last updated|"
     "updated|update date|date of release|"
     "datum|veröffentlichungsdatum|erscheinungsdatum|release datum|"
     "date de sortie|date de mise à jour|"
     "fecha|fecha de lanzamiento|"
     "data di rilascio|data de lançamento|"
     "releasedatum|datum van uitgave|"
     "дата|дата выпуска|дата релиза|дата обновления|"
     "日期|发布日期|更新日期|發佈日期|リリース日|公開日|日付|更新日"},
    {Cue::Kind, K::Keywords,
     "keywords|keyword|key words|tags|tag|search terms|"
     "meta key|meta keys|metakey|meta keywords|"
     "schlüsselwörter|schlagwörter|stichwörter|stichworte|suchbegriffe|"
     "mots clés|mots clefs|mots cles|étiquettes|palabras clave|etiquetas|"
     "parole chiave|palavras chave|trefwoorden|zoekwoorden|"
     "ключевые слова|теги|метки|关键词|关键字|标签|關鍵字|キーワード|タグ"},
    {Cue::Kind, K::Limitations,
     "limitations|limitation|restrictions|trial limitations|demo limitations|"
     "einschränkungen|beschränkungen|limitationen|limitaciones|restricciones|"
     "limitazioni|restrizioni|limitações|restrições|beperkingen|ограничения|"
     "限制|限制条件|制限|制限事項"},
    {Cue::Kind, K::Platforms,
     "platform|platforms|operating system|operating systems|os|supported os|"
     "supported platforms|supported systems|compatible with|compatibility|~system|~systems|"
     "betriebssystem|betriebssysteme|plattform|plattformen|"
     "système d exploitation|systèmes d exploitation|plateforme|plateformes|"
     "sistema operativo|sistemas operativos|plataforma|plataformas|sistema operacional|"
     "besturingssysteem|besturingssystemen|"
     "операционная система|операционные системы|платформа|ос|"
     "操作系统|平台|作業系統|対応os|動作os|プラットフォーム"},
    {Cue::Kind, K::LicenceType,
     "license|licence|license type|licence type|program type|software type|"
     "distribution|license model|licensing|type of license|~type|"
     "lizenz|lizenzart|lizenztyp|type de licence|licencia|tipo de licencia|licenza|"
     "tipo di licenza|licença|tipo de licença|licentie|licentietype|"
     "лицензия|тип лицензии|授权|授权方式|许可|许可证|授權|ライセンス|ライセンス形態"},
    {Cue::Kind, K::SubmitType,
     "submit type|submission type|listing type|listing|update type|release type|"
     "type of submission|type of update|new or update|art der einreichung|"
     "type de soumission|tipo de envío"},
    {Cue::Kind, K::PadFile,
     "pad url|pad file|pad file url|pad xml|xml url|pad|pad link|pad location|xml|"
     "url of pad file|pad datei|pad dateiurl|fichier pad|archivo pad|file pad|arquivo pad|"
     "pad bestand|pad файл|pad文件|padファイル"},
    {Cue::Kind, K::Address,
     "address|street|street address|address line 1|address 1|"
     "adresse|straße|strasse|anschrift|rue|dirección|direccion|calle|indirizzo|"
     "endereço|rua|adres|straat|адрес|улица|地址|住所"},
    {Cue::Kind, K::Address2,
     "address line 2|address 2|adresszusatz|complément d adresse|dirección 2|indirizzo 2|"
     "complemento|адрес 2"},
    {Cue::Kind, K::City,
     "city|town|stadt|ort|ville|ciudad|città|citta|cidade|stad|plaats|woonplaats|город|"
     "城市|市区町村"},
    {Cue::Kind, K::State,
     "state|province|region|state province|county|bundesland|état|provincia|estado|"
     "regione|provincie|область|регион|штат|省份|都道府県"},
    {Cue::Kind, K::Zip,
     "zip|zip code|zipcode|postal code|postcode|post code|postleitzahl|plz|code postal|"
     "código postal|codice postale|cap|cep|почтовый индекс|индекс|邮编|邮政编码|郵便番号"},
    {Cue::Kind, K::Country,
     "country|land|pays|país|pais|paese|nazione|страна|国家|國家"},
    {Cue::Day, K::None, "day|dd|jour|día|dia|giorno|dag|день"},
    {Cue::Month, K::None, "month|mm|monat|mois|mes|mese|mês|maand|месяц"},
    {Cue::Year, K::None, "year|yyyy|yy|jahr|année|annee|año|anno|ano|jaar|год"},
    {Cue::GenericUrl, K::None,
     "~url|~uri|~link|~href|~location|~enlace|~ссылка|~链接|~リンク|"
     "网址|本地地址|其它地址|其他地址|链接地址|服务器地址|网站地址|增加地址|地址链接"},
    {Cue::Captcha, K::None,
     "captcha|recaptcha|security code|verification code|verify code|verification|"
     "anti spam|antispam|spam check|spam protection|human check|are you human|"
     "security question|confirmation code|enter the code|type the code|code from the image|"
     "code in the image|code shown|characters shown|characters in the image|image code|"
     "security check|spam question|anti bot|antibot|"
     "sicherheitscode|prüfcode|sicherheitsfrage|code de sécurité|code de vérification|"
     "código de seguridad|código de verificación|codice di sicurezza|"
     "codice di verifica|código de verificação|verificatiecode|beveiligingscode|"
     "код подтверждения|проверочный код|капча|защитный код|"
     "验证码|驗證碼|確認コード|画像認証|認証コード"},
    {Cue::Search, K::None,
     "search|search for|search site|suche|suchen|rechercher|recherche|buscar|búsqueda|"
     "cerca|ricerca|pesquisar|pesquisa|zoeken|поиск|搜索|搜尋|検索"},
    {Cue::UserName, K::None,
     "username|user name|login|log in|user|user id|userid|login name|account|nickname|"
     "benutzername|benutzer|nom d utilisateur|identifiant|usuario|nombre de usuario|"
     "nome utente|utente|nome de usuário|usuário|gebruikersnaam|логин|имя пользователя|"
     "用户名|帳號|ユーザー名|ユーザ名|ログイン"},
    {Cue::Password, K::None,
     "password|passwort|kennwort|mot de passe|contraseña|senha|wachtwoord|пароль|密码|"
     "密碼|パスワード"},
    {Cue::Reject, K::None,
     "page title|meta title|seo title|browser title|window title|link title|title tag|"
     "homepage title|home page title|site title|url title|link name|"
     "file name|filename|upload|file upload|attachment|select file|choose file|"
     "download count|downloads count|number of downloads|download counter|downloads|"
     "download hits|hits|views|rating|votes|"
     "key features|features|feature list|license key|licence key|serial|serial number|"
     "api key|product key|activation key|registration key|registration code|"
     "fax|birth|date of birth|birthday|expiry date|expiration date|"
     "sort order|ordering|order by|sort|comment|comments|notes|release notes|"
     "changelog|change log|changes|what s new|whats new|version history|history|"
     "ip address|confirm password|coupon|discount code|promo code|subject|message|"
     "description of changes|change description|changes description|what changed|"
     "submission date|today s date|current date|license url|licence url|eula|eula url|"
     "license agreement|licence agreement|license text|licence text|terms|"
     "anzahl downloads|nombre de téléchargements|descargas|numero di download|"
     "número de downloads|aantal downloads|количество скачиваний|"
     "下载次数|下载量|ダウンロード数|dateiname|nom du fichier|nombre del archivo|"
     "nome del file|nome do arquivo|bestandsnaam|имя файла|文件名|ファイル名|"
     "license link|licence link|token|title link|name link|link text|text link|anchor text|"
     "submitter note|submitter notes|note to moderator|note to the moderator|moderator note|"
     "message to moderator|message to the moderator|contribution|contribution description|"
     "complément de contribution|source|sources|source name|nom de la source|"
     "documentation|documentation url|manual|manual url|help url|demo url|demo link|live demo|"
     "server name|short title|thumbnail|thumb|"
     "metadata author|meta author|metadata rights|metadata robots|"
     "演示|演示地址|程序演示|服务器名称|简略标题|缩略图|"
     "publish|publish date|publish up|publish down|publishing|start publishing|"
     "finish publishing|publication|publication date|date de publication|"
     "fecha de publicación|data di pubblicazione|data de publicação|created|creation date|"
     "date created|created date|expire|expires|expired|expiry|expiration|"
     "发布时间|创建时间|过期时间|"
     "extra|extras|extra fields|additional fields|additional items|custom fields|"
     "追加項目|附加项目|core compatibility|core version|php version|"
     "ホームページタイトル|ホームページ名|サイト名|网站名称|站点名称"},
};
// clang-format on

bool isCjk(QChar c) {
    // Judges one UTF-16 code unit against three ranges, so each character of a phrase is tested on
    // its own; e.g. 0x4E00 lies in the second range. Characters outside the Basic Multilingual
    // Plane are stored as surrogate pairs in 0xD800–0xDFFF, outside every range, so they never
    // count. Latin and Cyrillic letters, all far below 0x3040, never count either.
    const ushort u = c.unicode();
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) ||
           (u >= 0xF900 && u <= 0xFAFF);
}

// Takes the text by value because it strips the leading '~' from its own copy. Nothing here
// lowercases or trims, so the Phrase holds the table's spelling exactly, minus that tilde.
Phrase parse(const Entry& entry, QString text) {
    Phrase p;
    // Every piece of a row gets the same cue and kind from the row itself.
    p.cue = entry.cue;
    p.kind = entry.kind;
    // Only a tilde in the first position marks a phrase weak. After removal, neither text nor
    // words contain it, so '~program' yields text 'program' and the one word 'program'.
    if (text.startsWith(QLatin1Char('~'))) {
        p.weak = true;
        text.remove(0, 1);
    }
    p.text = text;
    // One CJK character is enough to flag the whole phrase, so pieces that join Latin letters such
    // as 'pad' or 'url' to CJK characters are treated as CJK as a whole.
    for (const QChar c : text)
        p.cjk = p.cjk || isCjk(c);
    // Splits on single blanks and drops empty parts, so repeated blanks never make empty words. A
    // trailing '*' stays on its word here: '80 char*' gives '80' and 'char*'. A CJK piece without
    // blanks becomes one word equal to its whole text.
    p.words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Weak phrases weigh 1 however long they are, so '~program' weighs 1 rather than 7. Otherwise
    // the weight is the length in UTF-16 units, blanks and '*' included, plus three times that
    // length for CJK. Thus 'file size' weighs 9, 'version number' 14 and '80 char*' 8, while a
    // four-character CJK phrase weighs 4 + 12 = 16 and outweighs each of those Latin examples.
    p.weight = p.weak ? 1 : int(text.size()) + (p.cjk ? 3 * int(text.size()) : 0);
    return p;
}

// Words names are made of that no phrase holds whole.
const char* const ExtraNameWords[]{
    "upload", "download", "file",  "url",     "link",    "home",     "web",    "site", "page",
    "short",  "long",     "full",  "text",    "field",   "input",    "info",   "main", "prog",
    "soft",   "app",      "apps",  "number",  "count",   "detail",   "author", "send", "submit",
    "form",   "item",     "entry", "product", "program", "software", "value",  "data", "new",
};

} // namespace

// The lambda runs once, on the first call, to fill a function-local static. C++ runs that
// initialisation once even when threads race on the first call, and every later call returns a
// reference to the same list, which nothing here modifies afterwards.
const QList<Phrase>& fieldPhrases() {
    static const QList<Phrase> phrases = [] {
        QList<Phrase> out;
        // Table is a plain array whose length is fixed by its initialiser, so rows are visited in
        // written order.
        for (const Entry& entry : Table)
            for (const QString& text : QString::fromUtf8(entry.phrases).split(QLatin1Char('|')))
                if (!text.isEmpty())
                    out.append(parse(entry, text));
        return out;
    }();
    return phrases;
}

// The set is a second function-local static built on the first call. Building it calls
// fieldPhrases, so the first lookup may also parse the whole table; after that each call is a
// single hash lookup.
bool isKnownNameWord(const QString& word) {
    static const QSet<QString> known = [] {
        QSet<QString> out;
        // Every phrase is visited, including the Reject, Captcha, Search, UserName and Password
        // rows. Words such as 'password', 'captcha' or 'comments' therefore count as known name
        // words even though they name no record field.
        for (const Phrase& p : fieldPhrases())
            for (const QString& w : p.words) {
                // Works on a copy, so the phrase's own word keeps its '*'. Stripping the '*' lets
                // '80 char*', '2000 char*' and 'requirment*' contribute 'char' and 'requirment'.
                QString plain = w;
                if (plain.endsWith(QLatin1Char('*')))
                    plain.chop(1);
                // A word enters only if it has at least three characters and every one is an ASCII
                // lower-case letter; one failing character clears the flag for good. Traced: 'os'
                // is too short, 'ver' passes, 'société' fails on 'é', '80' fails on its digits,
                // and Cyrillic or CJK words fail at their first character. An empty word fails on
                // the size test alone.
                bool latin = plain.size() >= 3;
                for (const QChar c : plain)
                    latin = latin && c >= QLatin1Char('a') && c <= QLatin1Char('z');
                // Inserting a word already present leaves the set unchanged, so words shared by
                // many phrases, like 'name' or 'download', are stored once.
                if (latin)
                    out.insert(plain);
            }
        // The extra words go in without the length and letter test; each of them has three or more
        // lower-case letters. Some, such as 'author', 'program' and 'download', already come from
        // phrases, and the set keeps one copy.
        for (const char* w : ExtraNameWords)
            out.insert(QString::fromLatin1(w));
        return out;
    }();
    // Exact and case-sensitive: 'version' and 'prog' are found, but 'Version' is not. A plural
    // such as 'versions' is found only if some phrase word or extra word spells it that way.
    return known.contains(word);
}

} // namespace formfill

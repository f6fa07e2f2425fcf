#include "Platform/Core/HandOffURL.h"

#include <QUrl>

#include <algorithm>

namespace corvale::HandOffURL {

namespace {

// RFC 3986 lets a query hold sub-delims, ":", "@", "/" and "?" unencoded. "&" separates the
// pairs and "#" would start a fragment, so they are always encoded; "=" stays in values,
// where only the first one splits, but not in names.
const QByteArray valueKeeps = QByteArrayLiteral("!$'()*+,;=:@/?");
const QByteArray nameKeeps = QByteArrayLiteral("!$'()*+,;:@/?");

QString encoded(const QString& text, const QByteArray& keep)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// Only the first "=" splits a pair: "item=a=b" has the value "a=b". "item=" has an empty value,
// while a bare "item" has none, and parse treats the two differently.
QList<QueryItem> queryItems(QStringView query)
{
    QList<QueryItem> items;
    for (QStringView pair : query.split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            items.push_back({decoded(pair), std::nullopt});
        else
            items.push_back({decoded(pair.left(equals)), decoded(pair.mid(equals + 1))});
    }
    return items;
}

// The host of "//[user@]host[:port]…", as written: QUrl would lower-case it, and the
// application takes only the exact spelling.
QStringView authorityHost(QStringView afterScheme)
{
    // "//me@extract:80?x" is cut to "me@extract:80", then "extract:80", then "extract".
    if (!afterScheme.startsWith(u"//"))
        return {};
    QStringView authority = afterScheme.mid(2);
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < authority.size(); ++i)
            if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#')
                return i;
        return authority.size();
    }();
    authority = authority.left(end);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    // A bracketed IPv6 host such as "[::1]" has colons of its own; with no port after the bracket,
    // nothing may be cut.
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0 && !authority.endsWith(u']'))
        authority = authority.left(colon);
    return authority;
}

// A path cannot hold a NUL, and the file opened would be cut at it while the name shown kept
// the rest: "/tmp/t.zip\0/Holiday Photos.zip" opens t.zip into "Holiday Photos".
bool holdsNul(const QString& text) { return text.contains(QChar(0)); }

}  // namespace

std::optional<QString> build(const QString& archivePath, const QStringList& items)
{
    if (holdsNul(archivePath) || std::any_of(items.begin(), items.end(), holdsNul))
        return std::nullopt;
    QString url = scheme + QStringLiteral("://") + host + QStringLiteral("?") + encoded(QStringLiteral("archive"), nameKeeps)
        + QLatin1Char('=') + encoded(archivePath, valueKeeps);
    for (const QString& item : items)
        url += QLatin1Char('&') + encoded(QStringLiteral("item"), nameKeeps) + QLatin1Char('=') + encoded(item, valueKeeps);
    if (!QUrl(url, QUrl::StrictMode).isValid())
        return std::nullopt;
    return url;
}

std::optional<HandOff> parse(const QString& url)
{
    if (!QUrl(url, QUrl::StrictMode).isValid())
        return std::nullopt;
    const qsizetype colon = url.indexOf(u':');
    if (colon < 0 || QStringView(url).left(colon) != scheme)
        return std::nullopt;
    QStringView rest = QStringView(url).mid(colon + 1);
    if (decoded(authorityHost(rest)) != host)
        return std::nullopt;
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    const qsizetype question = rest.indexOf(u'?');
    const QList<QueryItem> query = question < 0 ? QList<QueryItem>() : queryItems(rest.mid(question + 1));

    for (const QueryItem& item : query)
        if (holdsNul(item.name) || (item.value && holdsNul(*item.value)))
            return std::nullopt;

    std::optional<QString> archive;
    for (const QueryItem& item : query) {
        if (item.name == QLatin1String("archive")) {
            archive = item.value;
            break;
        }
    }
    if (!archive)
        return std::nullopt;
    HandOff handOff{*archive, {}};
    for (const QueryItem& item : query)
        if (item.name == QLatin1String("item") && item.value)
            handOff.items.push_back(*item.value);
    return handOff;
}

}  // namespace corvale::HandOffURL

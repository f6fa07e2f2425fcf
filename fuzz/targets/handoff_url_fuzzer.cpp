// The hand-off URL on both sides: any text the application is given parses to a hand-off or
// to nothing, and what it parses to survives being built again; any archive path and items
// the agent is given build a URL that parses back to exactly them, unless one holds a NUL.

#include "fuzz/FuzzSupport.h"

#include "Platform/Core/HandOffURL.h"

#include <QByteArray>
#include <QList>

using namespace corvale;

namespace {

bool holdsNul(const HandOff& handOff)
{
    if (handOff.archivePath.contains(QChar(0)))
        return true;
    for (const QString& item : handOff.items)
        if (item.contains(QChar(0)))
            return true;
    return false;
}

void checkParsed(const QString& url)
{
    const std::optional<HandOff> handOff = HandOffURL::parse(url);
    if (!handOff)
        return;
    fuzz::check(url.startsWith(QLatin1String("corvale:")), "a hand-off from another scheme");
    fuzz::check(!holdsNul(*handOff), "a NUL got through the parser");
    const std::optional<QString> rebuilt = HandOffURL::build(handOff->archivePath, handOff->items);
    fuzz::check(rebuilt.has_value(), "a parsed hand-off that cannot be built again");
    fuzz::check(HandOffURL::parse(*rebuilt) == handOff, "a parsed hand-off changed when built again");
}

// Fields separated by 0xFF, a byte that UTF-8 never holds: the archive path, then the items.
void checkBuilt(const QByteArray& bytes)
{
    const QList<QByteArray> fields = bytes.split('\xff');
    HandOff wanted{QString::fromUtf8(fields.front()), {}};
    for (qsizetype i = 1; i < fields.size(); ++i)
        wanted.items.push_back(QString::fromUtf8(fields[i]));
    const std::optional<QString> url = HandOffURL::build(wanted.archivePath, wanted.items);
    if (holdsNul(wanted)) {
        fuzz::check(!url, "a NUL was built into a hand-off");
        return;
    }
    fuzz::check(url.has_value(), "a hand-off that cannot be built");
    fuzz::check(url->startsWith(QLatin1String("corvale://extract?archive=")), "a URL that does not start as a hand-off");
    fuzz::check(url->count(QLatin1Char('&')) == wanted.items.size(), "a separator too many or too few");
    for (const QChar c : *url)
        fuzz::check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'#', "a character left unencoded");
    fuzz::check(HandOffURL::parse(*url) == wanted, "a built hand-off does not parse back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        checkBuilt(rest);
    else
        checkParsed(QString::fromUtf8(rest));
    return 0;
}

/*
 * Turns file names and extensions into MIME types, and types into the kind texts and icons shown
 * for them. Look-ups go by name alone and open no file. contentTypeFor runs a name through
 * pathExtension, lower-cases the result and falls back to the data type; iconFor goes from an
 * extension to a type in the same way, then to a picture. The static methods share one database,
 * while kindText and iconFor also fill this object's caches.
 */
#include "Platform/Gui/TypeRegistry.h"

#include "ArchiveCore/PathComponents.h"

#include <QCoreApplication>
#include <QMimeDatabase>

#include <algorithm>

namespace corvale {

namespace {

const QMimeDatabase& database()
{
    static const QMimeDatabase db;
    return db;
}

ContentType named(const QString& name)
{
    return ContentType(database().mimeTypeForName(name));
}

// Every type of the registry is file data except the file-system objects under "inode/".
bool isFileData(const QMimeType& mime)
{
    return mime.isValid() && !mime.name().startsWith(QLatin1String("inode/"));
}

// A single file name cannot hold a slash, so this key shares iconCache_ with the extensions
// without meeting one.
const QString folderKey = QStringLiteral("/folder");

}  // namespace

ContentType TypeRegistry::dataType() { return named(QStringLiteral("application/octet-stream")); }
ContentType TypeRegistry::folderType() { return named(QStringLiteral("inode/directory")); }
ContentType TypeRegistry::symlinkType() { return named(QStringLiteral("inode/symlink")); }

std::optional<ContentType> TypeRegistry::typeForExtension(const QString& extension)
{
    // With a slash in it, the made-up name below would read as a path and no longer as one file
    // name.
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')))
        return std::nullopt;
    // The registry matches whole names against patterns such as "*.png", so "png" is asked as
    // "x.png". MatchExtension keeps the database from looking for a file of that name on disk.
    const QMimeType mime = database().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // The database answers an unknown name with its default type, so an extension registered as
    // plain data also gives none here.
    if (mime.isDefault() || !isFileData(mime))
        return std::nullopt;
    return ContentType(mime);
}

ContentType TypeRegistry::typeForExtensionOrData(const QString& extension)
{
    return typeForExtension(extension).value_or(dataType());
}

ContentType TypeRegistry::contentTypeFor(const QString& name, bool isFolder, bool isSymlink)
{
    // Tested first, so an item flagged both folder and link counts as a folder.
    if (isFolder)
        return folderType();
    if (isSymlink)
        return symlinkType();
    return typeForExtensionOrData(pathExtension(name).toLower());
}

bool TypeRegistry::isImage(const ContentType& type)
{
    if (!type.isValid())
        return false;
    const auto isImageName = [](const QString& name) { return name.startsWith(QLatin1String("image/")); };
    if (isImageName(type.identifier()))
        return true;
    const QStringList ancestors = type.mimeType().allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(), isImageName);
}

bool TypeRegistry::isImageExtension(const QString& extension)
{
    const auto type = typeForExtension(extension);
    return type && isImage(*type);
}

QString TypeRegistry::pathExtension(const QString& name)
{
    // A full stop is one byte in UTF-8 and never part of another character's bytes.
    const QByteArray utf8 = name.toUtf8();
    // The view borrows the bytes of utf8, which is a named local so that it lives until fromUtf8
    // has copied the result.
    const std::string_view extension = nameExtension(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromUtf8(extension.data(), qsizetype(extension.size()));
}

QString TypeRegistry::kindText(const ContentType& type)
{
    const QString key = type.identifier();
    if (const auto found = kindCache_.constFind(key); found != kindCache_.constEnd())
        return *found;
    QString text = type.localizedDescription();
    if (text.isEmpty())
        text = QCoreApplication::translate("Platform", "Document");
    // Descriptions such as "plain text document" start in lower case; a kind column reads
    // better capitalised. A letter outside the BMP takes two code units.
    const int first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // "plain text document" splits into "p" and the rest. Upper-casing may lengthen the head ("ß"
    // becomes "SS"), so the rest is cut from the original text.
    const QString head = text.left(first);
    if (head.at(0).isLower() || (first == 2 && QChar::isLower(QChar::surrogateToUcs4(text.at(0), text.at(1)))))
        text = head.toUpper() + text.mid(first);
    kindCache_.insert(key, text);
    return text;
}

QIcon TypeRegistry::iconFor(const QString& extension, bool isFolder)
{
    const QString key = isFolder ? folderKey : extension;
    if (const auto found = iconCache_.constFind(key); found != iconCache_.constEnd())
        return *found;
    const QIcon icon = iconForType(isFolder ? folderType() : typeForExtensionOrData(extension));
    iconCache_.insert(key, icon);
    return icon;
}

QIcon TypeRegistry::iconForType(const ContentType& type)
{
    QString ours = QStringLiteral(":/corvale/icons/document.svg");
    if (type == folderType())
        ours = QStringLiteral(":/corvale/icons/folder.svg");
    else if (isImage(type))
        ours = QStringLiteral(":/corvale/icons/picture.svg");
    // Tried in order: the type's own icon, its generic one, our artwork. For image/png that is
    // "image-png", "image-x-generic", then picture.svg.
    const QIcon fallback = QIcon::fromTheme(type.mimeType().genericIconName(), QIcon(ours));
    return QIcon::fromTheme(type.mimeType().iconName(), fallback);
}

}  // namespace corvale

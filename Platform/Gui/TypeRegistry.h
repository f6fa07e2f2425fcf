#pragma once

#include "Platform/Gui/ContentType.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <optional>

namespace corvale {

// File types by name extension, their kind texts and icons, over the shared MIME database.
// Kind texts and icons are asked of the system once per type identifier (kinds) or per
// extension (icons) and then served from this object's caches, which never shrink; a
// folder of thousands of files with a handful of extensions costs a handful of look-ups.
// Main thread only (the caches have no lock).
class TypeRegistry {
public:
    static ContentType dataType();       // application/octet-stream
    static ContentType folderType();     // inode/directory
    static ContentType symlinkType();    // inode/symlink

    // The registered type for a lower-cased extension without its dot ("png", "tar"), when
    // there is one that is file data; none for an empty or unknown extension.
    static std::optional<ContentType> typeForExtension(const QString& extension);
    // typeForExtension, or the data type.
    static ContentType typeForExtensionOrData(const QString& extension);

    // Folders → folder type, symbolic links → link type, otherwise by the lower-cased
    // extension of the name (see pathExtension), falling back to the data type.
    static ContentType contentTypeFor(const QString& name, bool isFolder, bool isSymlink);

    // A picture type: its name starts with "image/" or it derives from such a type.
    static bool isImage(const ContentType& type);
    // Whether a file of that (lower-cased) extension is a picture by the registry.
    static bool isImageExtension(const QString& extension);

    // nameExtension for a name on this side: not lower-cased.
    static QString pathExtension(const QString& name);

    // The type's description with its first letter in upper case, or "Document" when the
    // registry has none. Cached by identifier.
    QString kindText(const ContentType& type);
    // The icon for a folder or for files of the extension (callers lower-case it; may be
    // empty). Cached by extension, folders under "/folder". Never null: our own artwork
    // stands in when the icon theme has nothing.
    QIcon iconFor(const QString& extension, bool isFolder);
    // The theme's icon for a type, with our artwork as the fall-back.
    static QIcon iconForType(const ContentType& type);

    int cachedKindCount() const { return int(kindCache_.size()); }
    int cachedIconCount() const { return int(iconCache_.size()); }

private:
    QHash<QString, QString> kindCache_;
    QHash<QString, QIcon> iconCache_;
};

}  // namespace corvale

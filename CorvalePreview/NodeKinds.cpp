/*
 * Answers the kind text and icon of tree nodes from caches filled on demand. A file's name is
 * reduced to its extension, and the first node with a given spelling makes the registry supply
 * text and icon together. Folders skip that table and keep their own cached text and icon, while
 * links have only a text of their own.
 */
#include "CorvalePreview/NodeKinds.h"

#include "ArchiveCore/PathComponents.h"

namespace corvale {

QString NodeKinds::lowerExtension(std::string_view name)
{
    const std::string_view raw = nameExtension(name);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size())).toLower();
}

// The key is the exact spelling, so PNG and png take two entries, both described from the same
// lower-cased text. The returned reference points into the hash and a later insert may move it, so
// callers copy the field they need at once.
const NodeKinds::Extension& NodeKinds::extension(std::string_view name)
{
    const std::string_view raw = nameExtension(name);
    const QByteArray probe = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    auto found = extensions_.constFind(probe);
    if (found != extensions_.constEnd())
        return *found;
    Extension described;
    described.lowerCased = lowerExtension(name);
    described.kind = registry_.kindText(TypeRegistry::typeForExtensionOrData(described.lowerCased));
    described.icon = registry_.iconFor(described.lowerCased, false);
    // The probe only borrows the name's bytes; the key has to own a copy.
    return *extensions_.insert(QByteArray(raw.data(), qsizetype(raw.size())), described);
}

bool NodeKinds::isSymlink(const ArchiveNode& node) const
{
    return node.entry() && node.entry()->isSymlink;
}

QString NodeKinds::kindText(const ArchiveNode& node)
{
    if (node.isDirectory()) {
        // Empty stands for not asked yet, so an empty answer from the registry would be asked for
        // again on the next call.
        if (folderKind_.isEmpty())
            folderKind_ = registry_.kindText(TypeRegistry::folderType());
        return folderKind_;
    }
    // Tested before the extension, so a link named photo.png gets the link kind.
    if (isSymlink(node)) {
        if (symlinkKind_.isEmpty())
            symlinkKind_ = registry_.kindText(TypeRegistry::symlinkType());
        return symlinkKind_;
    }
    return extension(node.name()).kind;
}

QIcon NodeKinds::iconFor(const QString& extension, bool isFolder)
{
    return registry_.iconFor(extension, isFolder);
}

QIcon NodeKinds::iconFor(const ArchiveNode& node)
{
    // A link shows the icon of what its name says it is; only its kind says "link".
    if (node.isDirectory()) {
        if (folderIcon_.isNull())
            folderIcon_ = registry_.iconFor(QString(), true);
        return folderIcon_;
    }
    return extension(node.name()).icon;
}

}  // namespace corvale

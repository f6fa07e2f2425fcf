#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "Platform/Gui/TypeRegistry.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QString>

#include <string_view>

namespace corvale {

// Kind texts and icons of tree nodes. The registry is asked once per distinct extension as it
// is spelled in the archive; every later node with that spelling is a hash look-up on its raw
// bytes, with no text built, so that drawing and sorting by kind never go back to the MIME
// database for a row.
class NodeKinds {
public:
    NodeKinds() = default;
    NodeKinds(const NodeKinds&) = delete;
    NodeKinds& operator=(const NodeKinds&) = delete;

    QString kindText(const ArchiveNode& node);
    // The icon for a lower-cased extension, or the folder icon.
    QIcon iconFor(const QString& extension, bool isFolder);
    QIcon iconFor(const ArchiveNode& node);

    // The part of the name after its last full stop, lower-cased; empty when there is none
    // or when the only full stop starts the name.
    static QString lowerExtension(std::string_view name);

    TypeRegistry& registry() { return registry_; }

private:
    struct Extension {
        QString lowerCased;
        QString kind;
        QIcon icon;
    };
    const Extension& extension(std::string_view name);
    bool isSymlink(const ArchiveNode& node) const;

    TypeRegistry registry_;
    QHash<QByteArray, Extension> extensions_;
    QString folderKind_;
    QString symlinkKind_;
    QIcon folderIcon_;
};

}  // namespace corvale

#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <QString>

namespace corvale {

// A node's name as the widgets show and collate it; the tree keeps it as repaired UTF-8.
inline QString nameOf(const ArchiveNode& node)
{
    const std::string_view name = node.name();
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

}  // namespace corvale

#pragma once

#include <QString>

namespace corvale {

// The table's first sort descriptor: a column's sort key and a direction.
struct SortDescriptor {
    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString dateKey = QStringLiteral("date");
    static inline const QString sizeKey = QStringLiteral("size");
    static inline const QString kindKey = QStringLiteral("kind");

    QString key = nameKey;
    bool ascending = true;

    friend bool operator==(const SortDescriptor&, const SortDescriptor&) = default;
};

}  // namespace corvale

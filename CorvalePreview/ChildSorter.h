#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "CorvalePreview/SortDescriptor.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvale {

// Orders a folder's children by one of the table's columns, the way the file manager orders
// names: case-insensitive, digit runs by value (file2 before file10). Collation keys are
// made once per folder and reused while the same folder is re-sorted, so that a click on a
// column header of a 100,000-row folder compares bytes rather than collating names again.
class ChildSorter {
public:
    using KindText = std::function<QString(const ArchiveNode&)>;
    using NameKeys = std::vector<QCollatorSortKey>;

    explicit ChildSorter(KindText kindText, const QLocale& locale = QLocale());

    // Sorted ascending by the key (an unknown key sorts by name), then reversed as a whole
    // for a descending descriptor, ties included.
    std::vector<const ArchiveNode*> sorted(const NodeRef& folder, const SortDescriptor& descriptor);

    // The collation keys of a folder's child names, made on all cores. Any thread may call
    // it: the background read keys the top level beside the tree, so that the first rows
    // need no collating on the main thread.
    static NameKeys nameKeysOf(const ArchiveNode& folder, const QLocale& locale);
    // True when each name is above the one before by the collation's own rule for numbers
    // alone: the same text up to a run of digits with a larger value (file9 before file10,
    // IMG_0099 before IMG_0100). The collation then agrees whatever the locale, since the
    // first difference is a number's, so such a folder, as archives of numbered files are
    // stored, is in name order without a single key.
    static bool risesByNumbersAlone(std::span<const ArchiveNode* const> children);

    // What the background read found of a folder's names: whether they rise by numbers
    // alone, and the keys nameKeysOf made with this sorter's locale (none when not made).
    void adoptNameOrder(const NodeRef& folder, bool risesByNumbers, NameKeys keys);
    QLocale locale() const { return collator_.locale(); }

    // The collation the names are compared with; the C locale has no numeric ordering, so it
    // stands in with American English there.
    static QCollator makeCollator(const QLocale& locale);

private:
    const NameKeys& nameKeys(const NodeRef& folder);
    std::vector<std::uint32_t> kindRanks(std::span<const ArchiveNode* const> children);

    KindText kindText_;
    QCollator collator_;
    bool risesByNumbers(const NodeRef& folder);

    NodeRef keyedFolder_;  // held so that its address cannot be reused by another tree
    NameKeys nameKeys_;
    NodeRef checkedFolder_;
    bool checkedFolderRises_ = false;
};

}  // namespace corvale

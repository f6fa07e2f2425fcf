#include "CorvalePreview/ChildSorter.h"

#include "ArchiveCore/ParallelWork.h"
#include "CorvalePreview/NodeName.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace corvale {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether b is above a by the value of the digit run where they first differ, the text
// before it being the same; false when that does not decide (no such run, equal values).
bool aboveByNumber(std::string_view a, std::string_view b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() || at == b.size() || !isDigit(a[at]) || !isDigit(b[at]))
        return false;
    while (at > 0 && isDigit(a[at - 1]))
        --at;
    const auto run = [at](std::string_view text) {
        std::size_t end = at;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        std::string_view digits = text.substr(at, end - at);
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view x = run(a), y = run(b);
    // The collation compares very long runs by pieces of a few hundred digits; those are
    // left to it.
    constexpr std::size_t longestRun = 200;
    if (x.size() > longestRun || y.size() > longestRun)
        return false;
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

std::int64_t dateOf(const ArchiveNode& node)
{
    // No date counts as the most distant past, so undated rows lead an ascending list.
    const ArchiveEntry* entry = node.entry();
    if (!entry || !entry->modified)
        return INT64_MIN;
    return entry->modified.value().secondsSinceEpoch();
}

}  // namespace

ChildSorter::ChildSorter(KindText kindText, const QLocale& locale)
    : kindText_(std::move(kindText)), collator_(makeCollator(locale))
{
}

QCollator ChildSorter::makeCollator(const QLocale& locale)
{
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

namespace {

struct KeyChunk {
    std::span<const ArchiveNode* const> nodes;
    std::vector<QCollatorSortKey> keys;
};

void collate(const QCollator& collator, KeyChunk& chunk)
{
    chunk.keys.reserve(chunk.nodes.size());
    for (const ArchiveNode* node : chunk.nodes)
        chunk.keys.push_back(collator.sortKey(nameOf(*node)));
}

}  // namespace

ChildSorter::NameKeys ChildSorter::nameKeysOf(const ArchiveNode& folder, const QLocale& locale)
{
    const auto children = folder.children();
    // Collating a name costs about a microsecond; a big folder is keyed on all cores, each
    // chunk with a collator of its own (a collator is not to be shared between threads).
    constexpr std::size_t chunkSize = 4096;
    std::vector<KeyChunk> chunks;
    for (std::size_t start = 0; start < children.size(); start += chunkSize)
        chunks.push_back({children.subspan(start, std::min(chunkSize, children.size() - start)), {}});
    if (chunks.size() <= 1) {
        const QCollator collator = makeCollator(locale);
        for (KeyChunk& chunk : chunks)
            collate(collator, chunk);
    } else {
        QtConcurrent::blockingMap(chunks, [&locale](KeyChunk& chunk) { collate(makeCollator(locale), chunk); });
    }
    NameKeys keys;
    keys.reserve(children.size());
    for (KeyChunk& chunk : chunks)
        std::move(chunk.keys.begin(), chunk.keys.end(), std::back_inserter(keys));
    return keys;
}

bool ChildSorter::risesByNumbersAlone(std::span<const ArchiveNode* const> children)
{
    // Each pair is checked on its own, so a large folder is checked in pieces at once: it
    // stands between a read and the first rows.
    constexpr std::size_t pairsPerChunk = 8192;
    const std::size_t pairs = children.empty() ? 0 : children.size() - 1;
    std::atomic<bool> rises {true};
    parallelForChunks((pairs + pairsPerChunk - 1) / pairsPerChunk, [&](std::size_t chunk) {
        const std::size_t end = std::min(pairs, (chunk + 1) * pairsPerChunk);
        for (std::size_t i = chunk * pairsPerChunk; i < end && rises.load(std::memory_order_relaxed); ++i) {
            if (!aboveByNumber(children[i]->name(), children[i + 1]->name()))
                rises.store(false, std::memory_order_relaxed);
        }
    });
    return rises.load();
}

bool ChildSorter::risesByNumbers(const NodeRef& folder)
{
    if (checkedFolder_ != folder) {
        checkedFolderRises_ = risesByNumbersAlone(folder->children());
        checkedFolder_ = folder;
    }
    return checkedFolderRises_;
}

void ChildSorter::adoptNameOrder(const NodeRef& folder, bool risesByNumbers, NameKeys keys)
{
    if (!folder)
        return;
    checkedFolder_ = folder;
    checkedFolderRises_ = risesByNumbers;
    if (keys.size() != folder->children().size())
        return;
    nameKeys_ = std::move(keys);
    keyedFolder_ = folder;
}

const ChildSorter::NameKeys& ChildSorter::nameKeys(const NodeRef& folder)
{
    if (keyedFolder_ == folder)
        return nameKeys_;
    nameKeys_ = nameKeysOf(*folder, collator_.locale());
    keyedFolder_ = folder;
    return nameKeys_;
}

std::vector<std::uint32_t> ChildSorter::kindRanks(std::span<const ArchiveNode* const> children)
{
    // A folder holds many files but few kinds: collate each distinct kind text once and
    // sort by its rank among them.
    QHash<QString, std::uint32_t> kindIndex;
    std::vector<QString> kinds;
    std::vector<std::uint32_t> indexOfChild(children.size());
    // Kind texts are shared copies, and neighbours mostly share one: the very text of the row
    // before needs no hashing. That text is held, so that its storage cannot be reused.
    QString previousKind;
    std::uint32_t previousIndex = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QString kind = kindText_(*children[i]);
        if (!kind.isEmpty() && kind.constData() == previousKind.constData()) {
            indexOfChild[i] = previousIndex;
            continue;
        }
        auto found = kindIndex.constFind(kind);
        if (found == kindIndex.constEnd()) {
            found = kindIndex.insert(kind, std::uint32_t(kinds.size()));
            kinds.push_back(kind);
        }
        indexOfChild[i] = previousIndex = *found;
        previousKind = kind;
    }
    std::vector<std::uint32_t> order(kinds.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return collator_.compare(kinds[a], kinds[b]) < 0; });
    std::vector<std::uint32_t> rankOfKind(kinds.size());
    for (std::uint32_t rank = 0; rank < order.size(); ++rank)
        rankOfKind[order[rank]] = rank;
    for (auto& index : indexOfChild)
        index = rankOfKind[index];
    return indexOfChild;
}

std::vector<const ArchiveNode*> ChildSorter::sorted(const NodeRef& folder, const SortDescriptor& descriptor)
{
    if (!folder)
        return {};
    const auto children = folder->children();
    const bool byNameAlone = descriptor.key != SortDescriptor::sizeKey && descriptor.key != SortDescriptor::dateKey && descriptor.key != SortDescriptor::kindKey;
    if (byNameAlone && risesByNumbers(folder)) {
        std::vector<const ArchiveNode*> result(children.begin(), children.end());
        if (!descriptor.ascending)
            std::reverse(result.begin(), result.end());
        return result;
    }
    std::vector<std::uint32_t> order(children.size());
    std::iota(order.begin(), order.end(), 0u);
    // A folder of numbered names is in name order as it stands, so its places break ties
    // without a single collation key.
    const bool placesAreNameOrder = risesByNumbers(folder);
    const NameKeys noKeys;
    const NameKeys& keys = placesAreNameOrder ? noKeys : nameKeys(folder);
    const auto byName = [&](std::uint32_t a, std::uint32_t b) { return placesAreNameOrder ? a < b : keys[a].compare(keys[b]) < 0; };

    if (descriptor.key == SortDescriptor::sizeKey) {
        std::vector<std::uint64_t> sizes(children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            sizes[i] = children[i]->contentSize();
        parallelStableSort(order, [&](std::uint32_t a, std::uint32_t b) { return sizes[a] != sizes[b] ? sizes[a] < sizes[b] : byName(a, b); });
    } else if (descriptor.key == SortDescriptor::dateKey) {
        std::vector<std::int64_t> dates(children.size());
        std::vector<std::string_view> names(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            dates[i] = dateOf(*children[i]);
            names[i] = children[i]->name();
        }
        // Equal dates fall back to plain code-point order, not to the collation; UTF-8 byte
        // order is code-point order. The names are gathered first: archives stamp whole
        // folders with one date, and then every comparison is a name's.
        parallelStableSort(order, [&](std::uint32_t a, std::uint32_t b) { return dates[a] != dates[b] ? dates[a] < dates[b] : names[a] < names[b]; });
    } else if (descriptor.key == SortDescriptor::kindKey) {
        const std::vector<std::uint32_t> ranks = kindRanks(children);
        parallelStableSort(order, [&](std::uint32_t a, std::uint32_t b) { return ranks[a] != ranks[b] ? ranks[a] < ranks[b] : byName(a, b); });
    } else if (!std::is_sorted(order.begin(), order.end(), byName)) {
        // Archives are often stored in name order already; one pass finds out.
        parallelStableSort(order, byName);
    }

    std::vector<const ArchiveNode*> result;
    result.reserve(order.size());
    for (std::uint32_t index : order)
        result.push_back(children[index]);
    if (!descriptor.ascending)
        std::reverse(result.begin(), result.end());
    return result;
}

}  // namespace corvale

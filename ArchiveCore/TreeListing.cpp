/*
 * Turns an archive tree into indented text, one line per node, closed by a line of totals.
 * treeListingText walks the tree depth first, takes the children of each node from childrenByName
 * and has appendLine write them. The order comes from naturalLess, which asks naturalCompare first
 * and settles ties by plain bytes. Nothing is kept between calls.
 */
#include "ArchiveCore/TreeListing.h"

#include "ArchiveCore/ByteCountFormatter.h"
#include "ArchiveCore/VisibleText.h"

#include <algorithm>
#include <limits>

namespace corvale {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Moves `at` past the digits, so the caller goes on after the run; the result is a view into
// `text`.
std::string_view digitRun(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Compares two digit runs by value without converting (runs may be longer than any integer).
int compareNumbers(std::string_view a, std::string_view b)
{
    const auto trim = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : run.substr(first);
    };
    // Without leading zeros "007" and "7" are the same run, and "000" becomes empty, below every
    // other value.
    a = trim(a);
    b = trim(b);
    // With no leading zeros left, the longer run is the larger number; at equal length byte order
    // is number order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int naturalCompare(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Both indexes move past their runs even on a tie: "a01b" against "a1c" ties on the
            // runs and is then decided by b and c.
            const int order = compareNumbers(digitRun(a, i), digitRun(b, j));
            if (order != 0)
                return order;
            continue;
        }
        const char x = lowerAscii(a[i++]), y = lowerAscii(b[j++]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::string countText(std::int64_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string sizeOf(std::uint64_t bytes)
{
    // The count is passed on as signed, so a larger total is capped at the signed maximum instead
    // of turning negative.
    return formatByteCount(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max())));
}

std::string summaryLine(const ArchiveNode& root)
{
    std::string line = countText(root.fileCount(), "file", "files") + ", " + countText(root.folderCount(), "folder", "folders") +
                       ", " + sizeOf(root.totalSize());
    if (root.compressedSize() > 0)
        line += " (" + sizeOf(root.compressedSize()) + " compressed)";
    return line;
}

// Archives can nest folders a hundred thousand deep; past this depth the indentation stops
// growing so the listing stays proportional to the tree.
constexpr std::size_t maximumIndent = 32;

void appendLine(std::string& out, const ArchiveNode& node, std::size_t depth)
{
    const std::size_t indent = std::min(depth, maximumIndent);
    out.append(indent * 2, ' ');
    if (depth > maximumIndent)
        out += "[" + std::to_string(depth) + "] ";
    appendVisibleText(out, node.name());
    if (node.isDirectory()) {
        out += "/  (" + countText(node.fileCount(), "file", "files") + ", " + sizeOf(node.totalSize()) + ")";
    } else {
        out += "  ";
        out += sizeOf(node.contentSize());
        if (node.entry() && node.entry()->isSymlink)
            out += "  (link)";
        if (node.entry() && node.entry()->isEncrypted)
            out += "  (encrypted)";
    }
    out += '\n';
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b)
{
    const int order = naturalCompare(a, b);
    // "file01" and "file1" tie in naturalCompare; their bytes put "file01" first.
    return order != 0 ? order < 0 : a < b;
}

std::vector<const ArchiveNode*> childrenByName(const ArchiveNode& node)
{
    auto children = node.children();
    std::vector<const ArchiveNode*> sorted(children.begin(), children.end());
    std::sort(sorted.begin(), sorted.end(), [](const ArchiveNode* x, const ArchiveNode* y) { return naturalLess(x->name(), y->name()); });
    return sorted;
}

std::string treeListingText(const ArchiveNode& root)
{
    std::string out;
    struct Frame {
        std::vector<const ArchiveNode*> children;
        std::size_t next = 0;
    };
    // An explicit stack instead of recursion, so deep nesting costs heap memory, not call stack.
    std::vector<Frame> stack;
    stack.push_back({childrenByName(root)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            stack.pop_back();
            continue;
        }
        // `next` is advanced before the push below, which may move the frames and leave `frame`
        // dangling; `node` refers into the tree and stays good.
        const ArchiveNode& node = *frame.children[frame.next++];
        // The root's frame is at the bottom, so its children get depth 0.
        appendLine(out, node, stack.size() - 1);
        if (!node.children().empty())
            stack.push_back({childrenByName(node)});
    }
    out += summaryLine(root);
    out += '\n';
    return out;
}

}  // namespace corvale

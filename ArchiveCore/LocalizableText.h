#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The core links no Qt, yet its texts are the keys of the program's catalogue: lupdate finds
// them by this macro, which leaves the text as it is (Qt's own definition is the same).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace corvale {

// A value that goes into a placeholder of a text. Names go in as they are; counts and byte
// counts are numbers, so that each front end writes them in its user's locale.
struct TextArgument {
    enum class Kind { name, count, byteCount };
    Kind kind = Kind::name;
    std::string name;
    std::int64_t number = 0;

    static TextArgument of(std::string name) { return {Kind::name, std::move(name), 0}; }
    static TextArgument count(std::int64_t number) { return {Kind::count, {}, number}; }
    static TextArgument byteCount(std::int64_t number) { return {Kind::byteCount, {}, number}; }

    friend bool operator==(const TextArgument&, const TextArgument&) = default;
};

// A text the user reads, as its English source (the catalogue's key, with %1, %2 … where its
// arguments go) and the arguments, so that a front end with a catalogue shows it in the
// user's language and one without shows english(). A text that has no key of ours (an error
// of the file layer, a tool's own words) is verbatim: it is shown as it came.
class LocalizableText {
public:
    LocalizableText() = default;
    // `context` and `source` are string literals marked with QT_TRANSLATE_NOOP.
    LocalizableText(const char* context, const char* source, std::vector<TextArgument> arguments = {})
        : context_(context), source_(source), arguments_(std::move(arguments))
    {
    }
    static LocalizableText verbatim(std::string text);

    // Null for a verbatim text.
    const char* context() const { return context_; }
    const char* source() const { return source_; }
    const std::vector<TextArgument>& arguments() const { return arguments_; }
    bool isVerbatim() const { return source_ == nullptr; }
    bool empty() const { return isVerbatim() && verbatim_.empty(); }
    // A description that becomes a title loses one final period, after translation too.
    bool dropsFinalPeriod() const { return dropsFinalPeriod_; }
    LocalizableText withoutFinalPeriod() const;

    // The verbatim text, or the source with its arguments put in: names as they are, counts
    // in plain digits, byte counts by formatByteCount.
    std::string english() const;
    // The verbatim text; "" for a text with a key.
    const std::string& verbatimText() const { return verbatim_; }

private:
    const char* context_ = nullptr;
    const char* source_ = nullptr;
    std::vector<TextArgument> arguments_;
    std::string verbatim_;
    bool dropsFinalPeriod_ = false;
};

// Puts `arguments` (already written as text) into the placeholders %1 … %9 of `source`; a
// placeholder without an argument stays as it is.
std::string withArguments(const std::string& source, const std::vector<std::string>& arguments);

}  // namespace corvale

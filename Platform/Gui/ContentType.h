#pragma once

#include <QMimeType>
#include <QString>

namespace corvale {

// A file type of the type registry: a MIME type under the hood, with the questions the
// preview asks of a type.
class ContentType {
public:
    ContentType() = default;
    explicit ContentType(const QMimeType& mime) : mime_(mime) {}

    bool isValid() const { return mime_.isValid(); }
    // The type's name ("image/png", "inode/directory").
    QString identifier() const { return mime_.name(); }
    // The registry's description in the user's language; empty when it has none.
    QString localizedDescription() const { return mime_.comment(); }
    // True when this type is `other` or derives from it.
    bool conformsTo(const ContentType& other) const;
    const QMimeType& mimeType() const { return mime_; }

    friend bool operator==(const ContentType& a, const ContentType& b) { return a.identifier() == b.identifier(); }

private:
    QMimeType mime_;
};

}  // namespace corvale

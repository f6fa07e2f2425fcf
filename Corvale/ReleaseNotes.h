#pragma once

#include "Corvale/UpdateStatus.h"

#include <QColor>
#include <QList>
#include <QStringList>

class QTextDocument;

namespace corvale {

// The release notes' mini-markup: a line starting with "#" is a heading (however many "#"),
// one starting with "- " or "* " a bullet with a hanging indent, anything else plain text.
// There is no other markup.
namespace ReleaseNotes {

inline constexpr double bulletIndent = 12;
inline constexpr double releaseSpacing = 10;

// The notes' lines: split at every line-break character, trimmed of white space at both
// ends, empty ones dropped; explicit direction controls are taken out.
QStringList lines(const QString& notes);

// Replaces the document's text with the releases, newest first: each a "Version …" heading
// (with "CRITICAL" in `critical` colour after it when critical) and its lines below.
// Text in the label colour carries no colour of its own and takes the view's.
void render(QTextDocument& document, const QList<UpdateRelease>& releases, const QColor& critical);

}  // namespace ReleaseNotes
}  // namespace corvale

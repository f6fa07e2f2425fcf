#pragma once

#include <QString>

namespace corvale {

// Text that comes from outside (a server's status document) and is shown inside our own
// sentences and paragraphs. Its explicit direction controls (embeddings, overrides, isolates
// and their ends) could reorder the words around it, so they are taken out; the marks that
// only give a neutral character a direction stay.
namespace ForeignText {

QString withoutDirectionControls(const QString& text);
// The same on one line (line breaks become spaces) and, when it holds right-to-left letters,
// set apart as a first-strong isolate, so that they cannot move the sentence it sits in.
QString isolated(const QString& text);

}  // namespace ForeignText
}  // namespace corvale

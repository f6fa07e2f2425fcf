#pragma once

#include "ArchiveCore/LocalizableText.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace corvale {

// A text of the core or the engine in the user's language: its key looked up in the installed
// catalogues, its counts and byte counts written in `locale`, its names put in as they are.
// A verbatim text comes back unchanged.
QString localized(const LocalizableText& text, const QLocale& locale = QLocale());
// Lines of such texts, each localized, one under the other.
QString localizedLines(const std::vector<LocalizableText>& lines, const QLocale& locale = QLocale());

}  // namespace corvale

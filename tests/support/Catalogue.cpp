/*
 * Finds text that a translated window still shows in English. A Qt Linguist catalogue is read into
 * messages, the visible texts are gathered from the widget tree, and the two are compared by exact
 * text. `expectShownTranslated` runs that whole path for one window, while the session and
 * screenshot helpers prepare and document such a test.
 */
#include "tests/support/Catalogue.h"

#include "tests/support/GuiFixtures.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTableView>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <iostream>

namespace corvale::test {

std::vector<CatalogueMessage> catalogueMessages(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<CatalogueMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    CatalogueMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        // A message is complete only at its end tag, after its child elements have been read.
        // `context` is kept from the last name element and applies to every message until the next
        // one.
        if (xml.isEndElement() && xml.name() == u"message")
            messages.push_back(message);
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            message = CatalogueMessage{context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            message.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute has to be read first: readElementText moves the reader on to the end
            // tag, where the attributes are gone. It also raises an error on a nested element,
            // which ends the loop and fails the check below.
            message.type = xml.attributes().value(QStringLiteral("type")).toString();
            message.translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return messages;
}

QStringList shownTexts(QWidget& window)
{
    QStringList texts{window.windowTitle()};
    // isVisibleTo asks whether the child would be visible if the window were shown, so this also
    // works on a window that has not been opened.
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window))
            texts << label->text();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window))
            texts << button->text() << button->toolTip();
    for (QTableView* table : window.findChildren<QTableView*>()) {
        if (!table->isVisibleTo(&window) || !table->model())
            continue;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            texts << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    // Drops what labels without text and buttons without a tooltip contributed, as QString()
    // compares equal to any empty text.
    texts.removeAll(QString());
    return texts;
}

QStringList untranslated(const QStringList& shown, const std::vector<CatalogueMessage>& messages)
{
    QSet<QString> english;
    // A word spelled the same in both languages proves nothing, so it is left out. So are sources
    // with a % placeholder, since the window shows them with the value filled in.
    for (const CatalogueMessage& message : messages)
        if (message.translation != message.source && !message.source.contains(u'%'))
            english.insert(message.source);
    QStringList found;
    for (const QString& text : shown) {
        // "Open\nDone" is looked up as a whole, then as "Open" and as "Done". A text of one line
        // is looked up twice, and the check on `found` keeps it from being listed twice.
        QStringList pieces = text.split(u'\n');
        pieces.push_front(text);
        for (const QString& piece : pieces)
            if (english.contains(piece.trimmed()) && !found.contains(piece.trimmed()))
                found << piece.trimmed();
    }
    return found;
}

// Returns a value only so that a static variable can be initialized with it, which runs the
// function before main.
bool enterItalianSession()
{
    qputenv("LANGUAGE", "it");
    qputenv("LANG", "it_IT.UTF-8");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME"})
        qunsetenv(name);
    return true;
}

void expectShownTranslated(QWidget& window, const QStringList& expected, const QString& catalogue)
{
    const QStringList shown = shownTexts(window);
    for (const QString& text : expected)
        EXPECT_TRUE(shown.contains(text)) << "not shown: " << text.toStdString() << "\nshown: " << shown.join(" | ").toStdString();
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending texts.
    EXPECT_EQ(untranslated(shown, catalogueMessages(catalogue)), QStringList());
}

void saveScreenshot(QWidget& window, const QString& folder, const QString& name)
{
    // Lets pending layout and paint events run first, so that the picture shows the window in its
    // settled state.
    QCoreApplication::processEvents();
    const QString where = screenshotFolder(folder);
    ASSERT_TRUE(QDir().mkpath(where)) << where.toStdString();
    const QString path = QDir(where).filePath(name + QStringLiteral(".png"));
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << '\n';
}

}  // namespace corvale::test

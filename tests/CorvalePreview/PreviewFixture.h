/*
 * Drives a PreviewViewController in tests, with settings and archives kept in a scratch folder. A
 * test calls makeController first, then request or open, which send a file URL and run the event
 * loop; the row helpers then turn item names into table rows and select them. These helpers all
 * act on the one controller member and don't check that it exists.
 */
#pragma once

#include "Controls/CapsuleButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/Spinner.h"
#include "Controls/TintedImageView.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/ImagePreviewPane.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewViewController.h"
#include "CorvalePreview/SegmentedControl.h"
#include "Platform/Core/PathConversion.h"
#include "Platform/Core/UserDefaults.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace corvale::test {

// Every test gets its own settings folder and archives; the welcome hint counts as seen
// unless a test says otherwise.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is redirected before the default is written, so the value lands in this
        // test's settings.
        UserDefaults::setStorageFolder(QString::fromStdString((scratch / "defaults").string()));
        setDefault(UserDefaults::welcomeArrowKeysSeenKey, true);
    }
    void TearDown() override
    {
        // The controller goes while the settings still point at the scratch folder, so nothing it
        // might store on closing lands elsewhere.
        controller.reset();
        UserDefaults::setStorageFolder(QString());
    }

    static void setDefault(const QString& key, bool value)
    {
        UserDefaults defaults = UserDefaults::preview();
        defaults.setBool(key, value);
        defaults.sync();
    }
    static bool storedDefault(const QString& key) { return UserDefaults::preview().boolForKey(key); }

    // Calling this again destroys the previous controller, after the new one is built, so
    // references from an earlier call must not be kept.
    PreviewViewController& makeController()
    {
        controller = std::make_unique<PreviewViewController>();
        controller->resize(PreviewViewController::preferredSize);
        return *controller;
    }

    // Sends a preview request and runs the event loop until the completion handler ran.
    void request(const std::filesystem::path& archive)
    {
        bool completed = false;
        controller->preparePreviewOfFileAtURL(QUrl::fromLocalFile(pathToQString(archive)),
                                              [&completed](const std::optional<QString>& error) {
                                                  // No error is expected even for a damaged archive:
                                                  // the controller shows the failure itself instead of
                                                  // passing it to the handler.
                                                  EXPECT_FALSE(error.has_value());
                                                  completed = true;
                                              });
        ASSERT_TRUE(waitUntil([&] { return completed; }));
    }

    // A request that ends in the browser or the error view.
    void open(const std::filesystem::path& archive)
    {
        // A failed ASSERT inside request leaves only request, so the wait below runs either way.
        request(archive);
        ASSERT_TRUE(waitUntil([&] { return !isLoading(); })) << archive;
    }

    bool isLoading() const { return controller->display() == PreviewViewController::Display::loading; }

    std::filesystem::path writeZip(const std::string& name, const ZipBuilder& zip) { return zip.write(scratch / name); }

    // Row of the item with this name in the current listing; -1 when absent.
    int rowOf(std::string_view name) const
    {
        const auto& items = controller->items();
        // The index serves as the table row, so it holds only until the next sort or navigation.
        // The first match wins.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->name() == name)
                return int(i);
        }
        return -1;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const ArchiveNode* node : controller->items())
            result.emplace_back(node->name());
        return result;
    }
    // Replaces the selection with whole rows, columns 0 to 3; an empty list just clears it. The
    // last row given becomes the current one, and NoUpdate keeps that step from altering the
    // selection: {0, 1} selects both and makes row 1 current.
    void selectRows(std::initializer_list<int> rows)
    {
        auto* table = controller->view().tableView();
        QItemSelection selection;
        for (int row : rows)
            selection.select(table->model()->index(row, 0), table->model()->index(row, 3));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (rows.size() > 0)
            table->selectionModel()->setCurrentIndex(table->model()->index(*(rows.end() - 1), 0), QItemSelectionModel::NoUpdate);
    }
    // Unlike selectRows, this leaves the current index alone.
    void selectNamed(std::initializer_list<std::string_view> names)
    {
        auto* table = controller->view().tableView();
        QItemSelection selection;
        for (auto name : names) {
            const int row = rowOf(name);
            EXPECT_GE(row, 0) << name;
            selection.select(table->model()->index(row, 0), table->model()->index(row, 3));
        }
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    std::string currentPath() const { return controller->current() ? controller->current()->itemPath() : "<none>"; }

    // Declared before the controller, so it is destroyed after it.
    ScratchFolder scratch;
    std::unique_ptr<PreviewViewController> controller;
};

}  // namespace corvale::test

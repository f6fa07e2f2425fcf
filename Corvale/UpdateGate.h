#pragma once

#include "Platform/Core/BundleInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace corvale {

// Whether the running build may still be used: it fetches the maker's status document at
// launch and every few hours and, when the document's minimum build lies above ours, holds a
// Required value and calls onRequired once. Lives on the main thread.
class UpdateGate : public QObject {
    Q_OBJECT

public:
    struct Release {
        QString version;
        qint64 build = 0;
        bool critical = false;
        QString notes;

        friend bool operator==(const Release&, const Release&) = default;
    };

    struct Required {
        QString latestVersion;
        qint64 latestBuild = 0;
        qint64 minimumBuild = 0;
        QList<Release> releases;  // newest first
        std::optional<QUrl> download;

        friend bool operator==(const Required&, const Required&) = default;
    };

    explicit UpdateGate(BundleInfo bundle, QObject* parent = nullptr);
    // The process's gate, made on first use from the running bundle.
    static UpdateGate& shared();

    void setOnRequired(std::function<void(const Required&)> callback) { onRequired_ = std::move(callback); }
    // Starts the checks; calling it again does nothing.
    void start();

    // Calls `then` on the main thread when the first check has ended or `limit` has passed,
    // whichever comes first, and at once when no first check is under way (no status
    // address, or the gate was never started). `then` is dropped when `context` goes first.
    void waitForFirstCheck(std::chrono::milliseconds limit, QObject* context, std::function<void()> then);

    const std::optional<Required>& required() const { return required_; }
    qint64 build() const { return build_; }

private:
    BundleInfo bundle_;
    std::optional<Required> required_;
    std::function<void(const Required&)> onRequired_;
    qint64 build_ = 0;
    bool started_ = false;
};

}  // namespace corvale

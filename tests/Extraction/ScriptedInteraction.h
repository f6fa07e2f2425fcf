/*
 * Plays the user in extraction tests: it answers questions from values set beforehand and records
 * questions, progress and reports in one ordered list. A test fills in destination and passwords,
 * starts the run, and afterwards reads events, reports and the flags. Work passed to runBlocking
 * runs on the calling thread or on a worker, and in both cases the call returns after the work has
 * ended.
 */
#pragma once

#include "Extraction/ExtractionInteraction.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvale::test {

// The tests' side of an extraction run: answers given in advance, everything asked and shown
// written down in order.
class ScriptedInteraction : public ExtractionInteraction {
public:
    std::optional<std::filesystem::path> destination;
    // One answer is used up per question, from the front. An element without a value cancels as
    // well.
    std::deque<std::optional<std::string>> passwords;  // an empty deque answers "cancel"
    bool workOffThread = false;

    std::vector<std::string> events;  // "destination", "password", "password wrong", "progress TEXT", "close", "report"
    std::vector<ExtractionReport> reports;
    std::vector<std::thread::id> workThreads;
    bool progressOpen = false;
    bool reportBehindProgress = false;

    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path&, bool itemsSelected) override
    {
        events.push_back(itemsSelected ? "destination items" : "destination archive");
        return destination;
    }

    std::optional<std::string> askPassword(const std::filesystem::path&, bool wrong) override
    {
        events.push_back(wrong ? "password wrong" : "password");
        if (passwords.empty())
            return std::nullopt;
        // Copied before pop_front, which destroys the element that front refers to.
        std::optional<std::string> answer = passwords.front();
        passwords.pop_front();
        return answer;
    }

    void showProgress(const LocalizableText& text, const ExtractionProgress&) override
    {
        events.push_back("progress " + text.english());
        progressOpen = true;
    }

    void closeProgress() override
    {
        events.push_back("close");
        progressOpen = false;
    }

    void report(const ExtractionReport& report) override
    {
        events.push_back("report");
        // Once true it stays true, so a single report shown while progress was open is still
        // visible at the end.
        reportBehindProgress = reportBehindProgress || progressOpen;
        reports.push_back(report);
    }

    void runBlocking(const std::function<void()>& work) override
    {
        if (!workOffThread) {
            workThreads.push_back(std::this_thread::get_id());
            work();
            return;
        }
        // An exception that leaves a thread function ends the program, so it is caught in the
        // worker and thrown again on the calling thread after join.
        std::exception_ptr failure;
        std::thread worker([&] {
            // No lock is needed, as the calling thread is waiting in join meanwhile.
            workThreads.push_back(std::this_thread::get_id());
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
    }

    // Compares whole strings, so counting "progress" does not find "progress TEXT".
    std::size_t count(const std::string& event) const
    {
        std::size_t n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }
};

}  // namespace corvale::test

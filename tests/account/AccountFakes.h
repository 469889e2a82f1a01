#pragma once

// Fakes of the account helpers' outside world: a table of server answers, message boxes that
// record and answer from a script, a launcher that records, and an event log that records.

#include "account/AccountPrompts.h"
#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QMap>
#include <QStringList>
#include <chrono>
#include <deque>
#include <vector>

namespace zentor::accounttest {

class TableFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        urls.push_back(xURL);
        captions.push_back(mKey);
        return answers.value(xURL);
    }
    QMap<QString, QString> answers;  // unknown addresses answer empty, as a failed fetch does
    QStringList urls;
    QStringList captions;
};

class ScriptedPrompts final : public AccountPrompts {
public:
    struct Shown {
        QString text;
        MsgIcon icon;
        QString title;
        QStringList buttons;  // empty for a plain message
    };
    void MsgBox(const QString& text, MsgIcon icon, const QString& title) override {
        shown.push_back({text, icon, title, {}});
    }
    int MsgCstm(const QString& text, const QString& title, const QStringList& buttons, int) override {
        shown.push_back({text, MsgIcon::Question, title, buttons});
        if (replies.empty()) return 0;
        const int reply = replies.front();
        replies.pop_front();
        return reply;
    }
    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }
    std::vector<Shown> shown;
    std::deque<int> replies;  // the buttons the trader presses, in order
};

class RecordingLauncher final : public ProgramLauncher {
public:
    bool OpenDocument(const QString& path) override {
        opened.push_back(path);
        return true;
    }
    bool StartProgram(const QString& path) override {
        started.push_back(path);
        return true;
    }
    QStringList opened;
    QStringList started;
};

// Moves the manual clock as waits pump (a millisecond more than asked, so every wait ends), so the
// program's short waits end at once.
struct AdvancingPump final : EventPump {
    explicit AdvancingPump(ManualClock& c) : clock(c) {}
    void pump(int sleepMs) override { clock.advance(std::chrono::milliseconds(sleepMs + 1)); }
    ManualClock& clock;
};

class RecordingEventLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t) override { lines.push_back(description); }
    QStringList lines;
};

}  // namespace zentor::accounttest

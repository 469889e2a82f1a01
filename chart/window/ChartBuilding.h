#pragma once

// Chart building: the chart window's LoadChart (chart/window/ChartWindow.h) empties the chart
// control and builds it again from the bar array. Every statement of the build runs under one
// guard: "Subscript out of range" ends the build with one event-log line, any other failure writes
// an event-log and an error-log line and the build goes on with the next statement.

#include "platform/BasicError.h"

#include <QString>
#include <exception>
#include <utility>

namespace zentor {

class ChartWindow;

class ChartBuildGuard {
public:
    explicit ChartBuildGuard(ChartWindow& window) : window_(window) {}

    // Runs one statement; false once the build has ended (then nothing more runs).
    template <typename F>
    bool operator()(F&& statement) {
        if (ended_) return false;
        try {
            std::forward<F>(statement)();
        } catch (const BasicError& e) {
            fail(e.number(), e.description());
        } catch (const std::exception& e) {
            fail(5, QString::fromLocal8Bit(e.what()));
        }
        return !ended_;
    }
    bool ended() const { return ended_; }

private:
    void fail(int number, const QString& description);

    ChartWindow& window_;
    bool ended_ = false;
};

// "CandleType" of "Charts.ini" (0 volume, 1 line, 2 bar, 3 candle) as a series type code; any
// other value keeps `chosen` (the style picked on the chart toolbar).
int SeriesTypeOfCandleType(int candleType, int chosen);

}  // namespace zentor

#pragma once

// What the frames of the strategy parameters dialog share: how they add their controls, how their
// loaders step over a failing step, and the build, load and Apply procedures of each frame
// (one source file per family of frames).

#include "platform/BasicError.h"
#include "strategies/parameters/CustomStrategyDialog.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace zentor::params {

// Adds the controls of one frame, row by row.
class FrameBuilder {
public:
    FrameBuilder(StrategyParametersForm& form, const QString& frame, const QString& caption);

    FrameBuilder& row(int r) {
        row_ = r;
        return *this;
    }
    DialogControl& label(const QString& name, const QString& caption);
    DialogControl& text(const QString& name, const QString& text, KeyFilter filter = KeyFilter::Any,
                        const QString& tooltip = {});
    // A list with the entries the strategy parameter files store its positions for.
    DialogControl& storedList(const QString& name, const QString& tooltip = {});
    DialogControl& list(const QString& name, const QStringList& entries, const QString& tooltip = {});
    DialogControl& check(const QString& name, const QString& caption, const QString& tooltip = {});
    DialogControl& option(const QString& name, const QString& caption, const QString& group, bool chosen);
    DialogControl& time(const QString& name, const QString& format, const QString& tooltip = {});
    DialogControl& colour(const QString& name, std::int32_t defaultColour, const QString& tooltip = {});
    DialogControl& button(const QString& name, const QString& caption, const QString& tooltip = {});
    DialogControl& picture(const QString& name);

private:
    DialogControl& add(DialogControl c);
    StrategyParametersForm& form_;
    QString frame_;
    int row_ = 0;
};

// Runs one loader step; a step that fails is skipped and the next one runs.
template <typename Step>
void step(Step&& body) {
    try {
        body();
    } catch (const BasicError&) {
    } catch (const std::exception&) {
    }
}

// Numbers as the boxes show them.
QString numberText(double value);

// A key of "Strategy.ini" as text, the default when it is missing.
QString readStrategyKey(const MdlSettings& settings, const QString& section, const QString& key,
                        const QString& fallback);

// The "Apply all charts" box of a strategy that reads its section of "Strategy.ini" at every
// reload (PHL Breakout, DHL Reverse): a value kept in one chart alone would be gone at that chart's
// next reload, so the box is ticked and cannot be cleared, and every Apply stores the values.
void settingsForAllCharts(StrategyParametersForm& form, const QString& box);

namespace frames {
void buildTimeBreakout(CustomStrategyDialog& d);
void loadTimeBreakout(CustomStrategyDialog& d);
void applyTimeBreakout(CustomStrategyDialog& d);

void buildRenko(CustomStrategyDialog& d);
void loadRenko(CustomStrategyDialog& d);
void applyRenko(CustomStrategyDialog& d);

void buildBreakout(CustomStrategyDialog& d);
void loadBreakout(CustomStrategyDialog& d);
void applyBreakout(CustomStrategyDialog& d);

void buildOpenFire(CustomStrategyDialog& d);
void loadOpenFire(CustomStrategyDialog& d);
void applyOpenFire(CustomStrategyDialog& d);

void buildOrgCandle(CustomStrategyDialog& d);
void loadOrgCandle(CustomStrategyDialog& d);
void applyOrgCandle(CustomStrategyDialog& d);

void buildSuperTrend(CustomStrategyDialog& d);
void loadSuperTrend(CustomStrategyDialog& d);
void applySuperTrend(CustomStrategyDialog& d);

void buildMovingAverage(CustomStrategyDialog& d);
void loadMovingAverage(CustomStrategyDialog& d);
void applyMovingAverage(CustomStrategyDialog& d);

void buildScalping(CustomStrategyDialog& d);
void loadScalping(CustomStrategyDialog& d);
void applyScalping(CustomStrategyDialog& d);

void buildDhlReverse(CustomStrategyDialog& d);
void loadDhlReverse(CustomStrategyDialog& d);
void applyDhlReverse(CustomStrategyDialog& d);

void buildOptionSpreads(CustomStrategyDialog& d);
void loadOptionSpreads(CustomStrategyDialog& d);
void applyOptionSpreads(CustomStrategyDialog& d);
void pairStrategy(CustomStrategyDialog& d);

void buildSwingReversal(CustomStrategyDialog& d);
void loadSwingReversal(CustomStrategyDialog& d);
void applySwingReversal(CustomStrategyDialog& d);
void resetSwingReversal(CustomStrategyDialog& d);
}  // namespace frames

}  // namespace zentor::params

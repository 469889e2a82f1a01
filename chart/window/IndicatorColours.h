#pragma once

// "Indicator.ini": the colours of the 22 chart studies the chart options window offers, in one
// table with their keys, defaults, series suffixes and the window's captions; the reader and
// writer of one study's colours; and `GetIndicatorSettings`, which colours the studies on a chart.

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace zentor {

class ChartWindow;
class DataRoot;

inline constexpr QLatin1String kIndicatorsSection("INDICATORS");

// How a study takes its colours on a chart: each slot colours a series of its own (the study's
// series or a companion named with a suffix), or slots 2 and 3 are the up and down colours of the
// study's one series, set together.
enum class IndicatorColouring : std::uint8_t { Lines, UpDown };

struct IndicatorSlot {
    const char* key = nullptr;  // nullptr: the slot stores no colour
    std::int32_t defaultColour = 0;
    const char* suffix = "";  // Lines: the series is the study's name followed by this
};

struct IndicatorStudy {
    const char* name;  // as the options window's list shows it; matched exactly
    IndicatorColouring colouring;
    std::array<IndicatorSlot, 3> slots;
    std::array<const char*, 3> captions;  // the options window's captions above its three pickers
    bool threeSlots() const { return slots[0].key != nullptr; }
};

inline constexpr std::size_t kIndicatorStudyCount = 22;
const std::array<IndicatorStudy, kIndicatorStudyCount>& indicatorStudies();
// The study of that name (case counts, no trimming); nullptr for any other name.
const IndicatorStudy* findIndicatorStudy(QStringView name);

// A study's stored colours by slot; a slot that stores nothing holds nothing.
using IndicatorColours = std::array<std::optional<std::int32_t>, 3>;

// The file "settings/Indicator.ini" of one data root; read and written at each call.
class IndicatorIni {
public:
    explicit IndicatorIni(const DataRoot& root);
    explicit IndicatorIni(QString filePath) : path_(std::move(filePath)) {}

    const QString& path() const { return path_; }

    // One slot's colour (its default when missing); nothing for a slot without a key.
    std::optional<std::int32_t> readSlot(const IndicatorStudy& study, int slot) const;
    IndicatorColours read(const IndicatorStudy& study) const;
    // Makes the settings folder when missing, then writes every slot of the study that stores a
    // colour, slot 1 first; a slot whose value holds nothing keeps the file's value. False when a
    // write failed.
    bool write(const IndicatorStudy& study, const IndicatorColours& colours) const;

private:
    QString path_;
};

// Colours the studies on the window's chart from "Indicator.ini": enumerates the chart's objects
// keeping the indicators (kind 497), matches each name without surrounding blanks against the
// studies and sets its series colours; companion series are named from the untrimmed name. A
// colour whose series is missing is skipped without a message. The object list is empty again
// afterwards. No redraw.
void GetIndicatorSettings(ChartWindow& window);

}  // namespace zentor

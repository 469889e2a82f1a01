#pragma once

// The public members of a chart window, grouped by family. Toolbars, dialogs, menus, the trade
// manager and the strategies read and write them by name; the field names are the names those
// callers use. Every member starts at 0, false or empty text; Form load sets a few.
//
// Types follow the members' own: flags are bool, 16-bit values std::int16_t (a 16-bit value that
// holds a truth holds -1 for true), 32-bit values std::int32_t, date-times dt::OleDate.

#include "platform/DateTime.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zentor {

// Chart types of a window (`ChartLook::ChartType`).
namespace ChartTypes {
inline constexpr std::int32_t NotChosen = 0;
inline constexpr std::int32_t Normal = 1;
inline constexpr std::int32_t HeikinAshi = 2;     // over the whole history
inline constexpr std::int32_t HeikinAshiDay = 3;  // restarted each day
inline constexpr std::int32_t Renko = 4;
}  // namespace ChartTypes

// Editing and tool state.
struct ChartEditingState {
    bool m_EditingMode = false;  // the chart is being rebuilt or a live tick applied
    bool UserEditing = false;    // the trader works on the chart: no live tick is applied
    QString mStudieButtonName;   // drawing tool picked on the studies toolbar
    std::int32_t mStudieButtonCount = 0;
    bool StopScrollInEndOfCandle = false;
    bool ShiftPriceScale = false;
    bool ShiftXYScale = false;
    QString tsWhatIsMove;  // object being dragged: "TARGET", "STOPLOSS" or a "Horizontal..." line
    double yaxMaxPrice = 0;
    double yaxMinPrice = 0;
    double yaxBandPrice = 0;
    // Kept by the chart control's mouse events; 0 after Form load. MouseRecord and MousePrice are
    // the record and the price (2 decimals) under the pointer at its last move.
    std::int32_t MouseRecord = 0;
    double MousePrice = 0;
    // A mouse button is held on the chart: no live tick goes into it meanwhile.
    bool MouseButtonDown = false;
};

// Scrip and trade-manager binding.
struct ChartScripBinding {
    QString COMP;                     // trading symbol shown; prefix of the price series names
    std::int32_t CompCode = 0;        // scrip id of the data loaded
    std::int32_t ScripID = 0;         // the same, written with CompCode
    std::int32_t TradeManagerID = 0;  // index into TradeManagerEntries, 0 for none
};

// Requests from other windows and the bar interval.
struct ChartRequests {
    bool ReqChartReLoading = false;  // rebuild from the candles in memory on the next tick
    bool ReqChartRefresh = false;    // fresh history, then rebuild
    std::int32_t ChartInterval = 0;  // minutes the chart is built with
    std::int32_t ChartPrvInterval = 0;
    std::int32_t ChartReqInterval = 0;
    bool ChartPeriodYes = false;  // a rebuild changed the interval
};

// Chart look and the chart's own grid properties (the grid-properties dialog writes the
// dbGridNote* members; the chart settings apply them).
struct ChartLook {
    std::int32_t ChartType = ChartTypes::NotChosen;
    std::int32_t ChartPriceStyle = 0;
    std::int32_t CandleTypeIDsel = 0;  // series type code chosen on the chart toolbar: 500, 501, 502
    QString CandleTypeNameSel;
    std::int32_t FirstVisibleRecord = 0;  // kept across rebuilds; 0 for none
    bool PriceFigure = false;             // price box shown
    bool VolumePanel = false;             // volume panel wanted
    // The check mark of the context menu's "&Volum Panel" item; the form's menu mirrors it.
    bool mnuVolumPanelChecked = false;

    bool dbGridNoteCustom = false;              // this chart's grid properties replace the general ones
    std::int16_t dbGridNoteChkPrcGridLine = 0;  // check-box values 0 or 1
    std::int16_t dbGridNoteChkHourlyLine = 0;
    std::int16_t dbGridNoteChkMintLine = 0;
    std::int16_t dbGridNoteChkEmbossLine = 0;
    std::int32_t dbGridNotecboPrcGridLineOpt = 0;
    std::int32_t dbGridNotecboHourlyLineOpt = 0;
    std::int32_t dbGridNotecboMintLineOpt = 0;
    std::int32_t dbGridNotecEmbossLineColor = 0;
    std::int32_t dbGridNotecMintLineColor = 0;
    QString dbGridNotetxtPrcGridVal;
};

// The grid-line state the chart settings load from "Charts.ini" (private to the window; read by
// the day lines, the price grid and the live ticks). Colours are Windows RGB values.
struct ChartGridLines {
    bool OpenGridLine = false;
    bool CloseGridLine = false;
    std::int32_t OpenGridLineType = 0;
    std::int32_t CloseGridLineType = 0;
    bool HourlyLine = false;
    std::int32_t HourlyLineType = 0;
    std::int32_t HourlyLineColor = 0;
    std::int32_t HourlyLineOpt = 0;
    std::int32_t CloseGridLineCount = 0;
    std::int32_t OpenGridColor = 0;
    std::int32_t CloseGridColor = 0;
    std::array<std::int32_t, 6> OpenGridColors{};   // 1 to 5
    std::array<std::int32_t, 6> CloseGridColors{};  // 1 to 5
    bool EuropeOpen = false;
    dt::OleDate EuropeOpenTime = 0;
    std::int32_t EuropeOpenColor = 0;
    std::int32_t EuropeOpenType = 0;
    bool UsOpen = false;
    dt::OleDate UsOpenTime = 0;
    std::int32_t UsOpenColor = 0;
    std::int32_t UsOpenType = 0;
    bool PrcGridLine = false;
    std::int32_t PrcGridLineType = 0;
    std::int32_t PrcGridLineOpt = 0;  // 0 step in percent, 1 step in rupees
    double PrcGridVal = 0;
    double PrcGridLineColor = 0;  // a colour held as a double
    std::int32_t PrcGridUpTextColor = 0;
    std::int32_t PrcGridDownTextColor = 0;
    bool PrcGridLinePrice = false;
    bool EmbossOpenLine = false;
    std::int32_t EmbossOpenColor = 0;
    std::int32_t EmbossOpenType = 0;
    bool CandleOutlineApplied = false;
    // Written by the day lines when they draw the newest day's price grid.
    double PrcGridBasePrice = 0;
    std::int32_t PrcGridTextCount = 0;
};

// The chart's objects as the control's enumeration reported them (entry 0 stays empty).
struct ChartObjectEntry {
    QString Name;
    std::int32_t Detail = 0;
    std::int32_t ObjectType = 0;
};

struct ChartObjectListState {
    std::vector<ChartObjectEntry> ChartObjectList = std::vector<ChartObjectEntry>(1);
    std::int32_t ChartObjectFilter = 0;  // object type kept; 0 keeps every object
    std::int32_t ChartObjectCount = 0;
};

// Strategy selection and signal state, shared with the strategies.
struct ChartSignalState {
    std::int32_t ChartStrategyID = 0;  // 1-32; 0 until a default or a dispatch chooses
    QString ChartStrategy;
    std::int32_t ChartStrategyPLMode = 0;
    QString StockTrend;  // "BUY", "SELL", "EXIT", "DLTNTRL", ... or empty
    QString CurrentSignal;
    std::int32_t CurrentSignalRecord = 0;
    bool MultipleExOnSameTrend = false;
    bool Stock_oSLHits = false;
    bool Stock_oTgtHits = false;
    bool BackTestMode = false;
    std::int32_t QuotesHistryCNT = 0;
    // The last alert sent (private to the window).
    QString LastAlertSignal;
    std::int32_t LastAlertRecord = 0;
};

// Dynamic target and trailing stop loss.
struct ChartDynamicState {
    double DynamicTGT_Price = 0;
    bool DynamicTGT_Status = false;
    double DynamicBndHighPrice = 0;
    std::int32_t DynamicBndHighRecord = 0;
    double DynamicBndLowPrice = 0;
    std::int32_t DynamicBndLowRecord = 0;
    double DynamicPrvBndHighPrice = 0;
    double DynamicPrvBndLowPrice = 0;
    std::int32_t DynamicProjectingRecord = 0;
    bool DynamicProjFreeze = false;
    double TrailSL_Price = 0;
    bool TrailSL_Status = false;
    double TrailSLBndHighPrice = 0;
    std::int32_t TrailSLBndHighRecord = 0;
    double TrailSLBndLowPrice = 0;
    std::int32_t TrailSLBndLowRecord = 0;
    bool TrailSLProjFreeze = false;
};

// Option spreads.
struct OptionSpreadParams {
    std::int32_t aOptionSpreadsType = 0;  // 0-5
    std::int16_t aOptionAtmIsBand = 0;
    std::int16_t aOptionOtmIsBand = 0;
    std::int32_t aOptionStartCE = 0;
    std::int32_t aOptionEndCE = 0;
    std::int32_t aOptionStartPE = 0;
    std::int32_t aOptionEndPE = 0;
    double aOptionButterflyShortPrice = 0;
    double aOptionButterflyLongPrice = 0;
    double aOptionButterflyAdjestmentPrc = 0;
    double aOptionButterflyThresholdPrc = 0;
    double aOptionButterflyThresholdPoint = 0;
    double aOptionButterflyAdjestSlLvl = 0;
    double aOptionButterflyAdjestTgtLvl = 0;
    double aOptionButterflyBookingPoint = 0;
    std::int16_t aOptionButterflyBookingStatus = 0;
    std::int16_t aOptionButterflyStrikeReset = 0;
    std::int16_t aOption_MultipleExOnSameTrend = 0;
    std::int32_t aOptionStrickPrcType = 0;
    std::int32_t aOptionStrickPrcPremium = 0;
    std::int32_t aOptionOrderDirection = 0;
    std::int32_t aOptionSLReversalType = 0;
    double aOptionSLReversalPoint = 0;
    std::int32_t aOptionTrailSLReversalPoint = 0;
    dt::OleDate aOptionEntryTime = 0;
    std::int32_t aOptionOpenCandle = 0;
    std::int32_t aOptionSpreadsSubStgy = 0;  // the paired base strategy 0-13
    std::int32_t aOptionMirrorInvert = 0;
    std::int32_t aOptionButterflyProAdjType = 0;
    std::int32_t aOptionButterflyAdjestment = 0;
    std::int32_t aOptionButterflyProSpreadType = 0;
};

// DHL Reverse.
struct DhlReverseParams {
    double DHLRReverse = 0;
    double DHLRThreshold = 0;
    double DHLRTarget = 0;
    double DHLRStopTrading = 0;
    double DHLRSLIncreaseQtyPrc = 0;
    std::int32_t DHLRSLOrderDirections = 0;
    double DHLRThreshold_HighPrice = 0;
    double DHLRThreshold_LowPrice = 0;
};

// ORG Candle and CTR.
struct OhOlParams {
    std::int32_t sOHOL_EntryType = 0;
    double sOHOL_EntryVal = 0;
    std::int32_t sOHOL_NoOfTrade = 0;
    std::int32_t sOHOL_NoOfTradeExcut = 0;
    std::int32_t sOHOL_EntryThresholdType = 0;
    double sOHOL_EntryThresholdVal = 0;
    dt::OleDate sOHOL_EntryTime = 0;
    dt::OleDate sOHOL_ExitTime = 0;
    std::int32_t sOHOL_ExitType = 0;
    std::int16_t sOHOL_EditPrice = 0;
    std::int32_t sOHOL_ChngOfTrend = 0;
    double sOHOL_ExitTimestamp = 0;
};

// Swing Reversal.
struct SwingReversalParams {
    QString sSwR_SignalType;
    std::int32_t sSwR_SignalRecord = 0;
    std::int32_t sSwR_ChngOfTrend = 0;
    std::int16_t sSwR_TmLoaded = 0;
    std::int16_t sSwR_BrkProcess = 0;
    double sSwR_InitiateEntryPrice = 0;
    double sSwR_EntryPrice = 0;
    std::int32_t sSwR_EntryCandle = 0;
    double sSwR_HighPrice = 0;
    double sSwR_LowPrice = 0;
    std::int32_t sSwR_EntryType = 0;
    std::int32_t sSwR_StrategyType = 0;
    std::int32_t sSwR_SLReversalType = 0;
    double sSwR_EntryVal = 0;
    double sSwR_SLReversalVal = 0;
    double sSwR_EntryPoint = 0;
    double sSwR_SLReversalPoint = 0;
    std::int32_t sSwR_OrderDirections = 0;
    std::int32_t sSwR_IncrmntPattern = 0;
    std::int32_t sSwR_IncrmntStartNo = 0;
    std::int32_t sSwR_IncrmntMaxNo = 0;
    std::int32_t sSwR_IncrmntBasedExitStageNo = 0;
    std::int32_t sSwR_IncrmntBasedExit = 0;
    std::int32_t sSwR_OptionSpread = 0;
    std::int32_t sSwR_StrickPriceMode = 0;
    QString sSwR_StrickPriceType;
    std::int16_t sSwR_MultipleExOnSameTrend = 0;
};

// Breakout family and PHL.
struct OpenFireParams {
    std::int32_t sOpenFire_LstRcrd = 0;
    std::int16_t sOpenFire_MultipleExOnSameTrend = 0;
    std::int16_t sOpenFire_EditPrice = 0;
    std::int32_t sOpenFire_OpenType = 0;
    std::int32_t sOpenFire_EntryType = 0;
    std::int32_t sOpenFire_TgtType = 0;
    std::int32_t sOpenFire_SLType = 0;
    std::int32_t sOpenFire_BandPrice = 0;
    std::int32_t sOpenFire_BandLowPrice = 0;
    std::int32_t sOpenFire_BandHighPrice = 0;
    std::int32_t sOpenFire_BreakOutType = 0;
    double sOpenFire_EntryVal = 0;
    double sOpenFire_TgtVal = 0;
    double sOpenFire_SLVal = 0;
    dt::OleDate sOpenFire_EntryTime = 0;
    dt::OleDate sOpenFire_DelayTime = 0;
    std::int32_t sOpenFire_BasePriceType = 0;
    std::int32_t sOpenFire_BandBreakType = 0;
    double sOpenFire_ThresholdEntryTime = 0;
    std::int32_t sOpenFire_ThresholdDirection = 0;
    std::int32_t sOpenFire_ThresholdBrkDirection = 0;
    std::int16_t sOpenFire_ThresholdBreak = 0;
    std::int16_t sOpenFire_TmLoaded = 0;
    std::int16_t sOpenFire_Req2MktOpenPrice = 0;
    double sOpenFire_Req2WatingTime = 0;
    double sOpenFire_OpenPrice = 0;
    double sOpenFire_EntryPrice = 0;
    double sOpenFire_TgtPrice = 0;
    double sOpenFire_SLPrice = 0;
    dt::OleDate sOpenFire_OpenCandleTime = 0;
    std::int32_t sOpenFire_OpenCandle = 0;
    double sOpenFire_HighPrice = 0;
    double sOpenFire_LowPrice = 0;
    double sOpenFire_ClosePrice = 0;
    double sOpenFire_DayGapPrice = 0;
    dt::OleDate sOpenFire_NxtCandleTime = 0;
    std::int32_t sOpenFire_NxtOpenCandle = 0;
    std::int32_t sOpenFire_HighPriceRcrd = 0;
    std::int32_t sOpenFire_LowPriceRcrd = 0;
    double sOpenFire_SwpHighPrice = 0;
    double sOpenFire_SwpLowPrice = 0;
    double sOpenFire_HighHighPrice = 0;
    double sOpenFire_LowLowPrice = 0;
    double sOpenFire_DayHighPrice = 0;
    double sOpenFire_DayLowPrice = 0;
    std::int32_t sOpenFire_DayHighRecrd = 0;
    std::int32_t sOpenFire_DayLowRecrd = 0;
    QString sOpenFire_OrderInitiateType;
    dt::OleDate sOpenFire_PrvDayCloseCandleTime = 0;
    double sOpenFire_PrvDayHighPrice = 0;
    double sOpenFire_PrvDayLowPrice = 0;
    double sOpenFire_PrvDayClosePrice = 0;
    double sOpenFire_SupportPrice = 0;
    double sOpenFire_ResistencePrice = 0;
    double sOpenFire_PossibleBuyPrice = 0;
    double sOpenFire_CandleBrkHighPrice = 0;
    double sOpenFire_CandleBrkLowPrice = 0;
    std::int32_t sOpenFire_CandleBrkHighRcrd = 0;
    std::int32_t sOpenFire_CandleBrkLowRcrd = 0;
    std::int16_t sOpenFire_CandleBrk = 0;
    std::int16_t sOpenFire_CandleBrkProcess = 0;
    std::int16_t sOpenFire_CandleBrkRejected = 0;
    std::int32_t sOpenFire_CandleBrkCounts = 0;
    QString sOpenFire_CandleBrkType;
    double sOpenFire_BuySL = 0;
    double sOpenFire_SellSL = 0;
    std::int32_t sOpenFire_BandUpColor = 0;
    std::int32_t sOpenFire_BandDownColor = 0;
    std::int32_t sOpenFire_ThresholdPoint = 0;
    std::int32_t sOpenFire_NoOfTrade = 0;
};

// Indicator strategies.
struct IndicatorParams {
    std::int32_t smaPeriod = 0;
    std::int32_t smaPeriod2 = 0;
    std::int32_t emaPeriod = 0;
    std::int32_t emaPeriod2 = 0;
    std::int32_t SuperTrendPeriod = 0;
    double SuperTrendMultiplier = 0;
    std::int16_t SuperTrendMA = 0;
    std::int32_t SuperTrendMAPeriod = 0;
    std::int32_t HalfTrendAmplitude = 0;
    std::int32_t HalfTrendDeviation = 0;
    std::int32_t DnchnCnlPeriod = 0;
    double DnchnCnlDeviation = 0;
    std::int32_t ZigZagPeriod = 0;
    double ZigZagDeviation = 0;
    std::int32_t adxPeriod = 0;
};

// Renko Pro.
struct RenkoParams {
    std::int32_t RenkoBrkType = 0;  // 0 body only, 1 with the bar's high and low, 2 day Heikin-Ashi
    double RenkoBoxSize = 0;        // rupees; the box size in force
    double RenkoBoxSizeNrml = 0;    // worked out by the bar array, normal kind
    double RenkoBoxSizeAvg = 0;     // the same, average kind
    std::int32_t RenkoBrkConfirmCount = 0;
    std::int32_t RenkoBrkConfirmStopCount = 0;
    std::int16_t RenkoIsInLive = 0;
    bool RenkoBrkInATR = false;  // "Automatic ATR"
    std::int32_t RenkoBrkATRType = 0;
    bool RenkoTrndRevIstBrick = false;
    dt::OleDate RenkoLstBrickTime = 0;
};

// Zivazera Zaz.
struct ScalpingParams {
    std::int32_t ScalpingType = 0;
    std::int32_t ScalpingOrderDirections = 0;
};

// What the price box in the chart's top left corner shows (the form paints it).
struct PriceBoxContent {
    QString text1;  // Tahoma 26
    std::uint32_t colour1 = 0;
    QString text2;  // Tahoma 14
    std::uint32_t colour2 = 0;
    bool robotMark = false;   // a third line: the robot symbol in white
    std::int32_t height = 0;  // twips: 1035, or 1300 with the robot mark
};

// The period toolbar's current choice, which the caption and the bar array read. Its owner (the
// period toolbar) keeps one for the program and hands it to every chart window.
struct ChartPeriodSelection {
    std::int32_t ChartInterval = 0;  // minutes
    std::int32_t ChartPeriod = 0;    // days back from the server date
    QString ChartPeriodName;         // "1Week", ...
};

}  // namespace zentor

#pragma once

// The in-cell editor of the trade-manager grid without its widgets: which panel a grid key opens,
// what the panel shows of the entry, and what each OK button stores in the entry, in the history
// files and in the clicked grid cell. The window `FrmNotes` mirrors `CellEditorForm` into its
// controls and back, and calls these rules for every event; the rules never see a widget.
//
// Opening a panel only shows values: no flag of the entry changes until the trader presses OK.
// (The start and end stages of the quantity increase used to be switched on as soon as their
// panel opened; they are now switched on by that panel's OK.)

#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zentor::views {

// The editor keys, as the grid columns give them.
namespace CellEditorKeys {
inline const QString Quantity = QStringLiteral("QUANTITY");
inline const QString Target = QStringLiteral("TARGET");
inline const QString StopLoss = QStringLiteral("STOPLOSS");
inline const QString OrdSL1 = QStringLiteral("ORDSL1");
inline const QString OrdSL2 = QStringLiteral("ORDSL2");
inline const QString OrdInfinite = QStringLiteral("ORDINFNT");
inline const QString PartialBooking = QStringLiteral("PARTIALBKNG");
inline const QString NetProfit = QStringLiteral("NETPROFIT");
inline const QString NetRisk = QStringLiteral("NETRISK");
inline const QString StkSL1 = QStringLiteral("STKSL1");
inline const QString StkSL2 = QStringLiteral("STKSL2");
inline const QString StkInfinite = QStringLiteral("STKINFNT");
inline const QString IncrementOn = QStringLiteral("INCRMT?");
inline const QString IncrementTypes = QStringLiteral("INCRMTTYPES");
inline const QString IncrementTimes = QStringLiteral("INCRMTTIMES");
inline const QString IncrementStartEnd = QStringLiteral("INCRMT-START-END");
inline const QString IncrementStage = QStringLiteral("INCRMTSLSTAGE");
inline const QString TargetStop = QStringLiteral("TGTSTOP");
inline const QString SLStop = QStringLiteral("SLSTOP");
inline const QString OrderDirections = QStringLiteral("ORDERDIRECTIONS");
}  // namespace CellEditorKeys

// The six panels; exactly one is visible after a known key was prepared.
enum class CellEditorPanel { None, Quantity, TargetStopLoss, Common, SLManagement, YesOrNo, Increment };

// Sizes of the panels and the window, in twips.
namespace CellEditorSizes {
inline constexpr int PanelHeight = 600;
inline constexpr int Quantity = 2985;
inline constexpr int TargetStopLoss = 3585;
inline constexpr int Common = 2300;
inline constexpr int SLManagement = 3350;
inline constexpr int YesOrNo = 2025;
inline constexpr int YesOrNoWindow = 2100;
inline constexpr int IncrementTypes = 2500;
inline constexpr int IncrementPatterns = 3200;
inline constexpr int OkGap = 200;  // the increment panel's OK lies this far right of its list
}  // namespace CellEditorSizes

// How many quantities the lot list offers when no count was configured.
inline constexpr std::int32_t kDefaultLotChoiceCount = 20;
// The configured lot-choice count: Robotic.ini [TRADE SETTING] "Lot Choices" (default 20, at
// least 1, at most 500). The program stores it in `TradeManagerState::LotChoiceCount` with the
// other trading settings.
std::int32_t ReadLotChoiceCount(const QString& roboticIniPath);

// The contents of the editor's controls. The window copies the trader's input into it before an
// OK rule runs and shows it again after every rule.
struct CellEditorForm {
    // Hidden labels and the tag, written by the grid before `Form_Types`.
    QString lblRow, lblCol, lblTmCode, lblScripCode, lblScripName;
    QString tag;

    QString editKey;  // `FrmNotes.EditKey`
    QString caption = QStringLiteral("Notes");
    CellEditorPanel panel = CellEditorPanel::None;
    int panelWidth = 0;   // twips
    int windowWidth = 0;  // twips
    bool visible = false;

    // picQty
    bool qtyBoxShown = false;  // txtQty; otherwise the lot list comLotQty
    QString txtQty;
    QStringList lotItems;
    int lotIndex = -1;

    // picTGT_SL
    int priceType = -1;  // cboPriceType: 0 "Amount", 1 "Percent %", 2 "Point", 3 "Price"
    QString txtPrice;
    QString txtPriceTip;
    std::int32_t txtPriceBack = 0x00FFFFFF;  // white unless an amount is stored

    // picCommon
    QString txtCommonValue;
    bool directionsShown = false;  // comOrderDirections lies over the value box
    int directionIndex = -1;

    // picSLMngnt
    QString txtTgtPrice, txtSLPrice;
    QString txtTgtPriceTip, txtSLPriceTip;

    // picYesOrNo
    int yesNoIndex = -1;  // 0 "NO", 1 "YES"

    // picIncrmnt: one of the two lists is shown
    bool patternListShown = false;
    int incrementTypeIndex = -1;
    int patternIndex = -1;
};

// Where the OK handlers write: a cell of the trade-manager grid (row 0 is the header row).
class CellEditorGrid {
public:
    virtual ~CellEditorGrid() = default;
    virtual void setCellText(int row, int col, const QString& text) = 0;
};

class CellEditor {
public:
    // `qtyInLots` is the program-wide quantities-in-lots switch (1 on); it is read at every use.
    CellEditor(const TradeManagerServices& services, const std::int16_t& qtyInLots, CellEditorGrid& grid);

    CellEditorForm& form() { return form_; }
    const CellEditorForm& form() const { return form_; }

    // The list texts of the panels.
    static const QStringList& PriceTypeItems();
    static const QStringList& DirectionItems();
    static const QStringList& YesOrNoItems();
    static const QStringList& IncrementTypeItems();
    static const QStringList& PatternItems();

    // Prepares the panel of `key` (compared case included) and loads it from the entry named by
    // lblTmCode. An unknown key only becomes the edit key. Does not show the editor.
    void Form_Types(const QString& key);
    // Fills the quantity panel: `count` lot choices for a derivative, the stored quantity for equity.
    void LoadLotsize(const QString& scripName, std::int32_t count);
    // The lot-choice count in use: the configured one, or the default when none is configured.
    std::int32_t lotChoiceCount() const;

    // The kind list: the trader picked an item (Click), and code setting the list, which raises
    // the Click only when the position changes.
    void cboPriceType_Click();
    void setPriceType(int index);

    // The OK buttons. Each stores, writes the clicked cell and hides the editor; a refused input
    // (a quantity or an amount beyond the fields' widths) stores nothing and keeps the editor open.
    void cmdQty_Click();
    void cmdPrice_Click();
    void cmdCommon_Click();
    void cmdSLMngnt_Click();
    void cmdYesOrNo_Click();
    void cmdIncrmnt_Click();

    // Escape clears the tag and hides; Enter, deactivation and the OKs hide.
    void Escape();
    void Hide() { form_.visible = false; }

    // The key filter of the four value boxes: digits, backspace and "." pass.
    static bool AcceptsValueChar(QChar ch);

private:
    TradeManagerEntry* entry();
    std::int32_t scripCode() const;
    void showPanel(CellEditorPanel panel, int width);
    void prepareQuantity(TradeManagerEntry& e);
    void preparePrice(const TradeManagerEntry& e, bool target);
    void prepareTwoValues(TradeManagerEntry& e);
    void prepareIncrementTimes(const TradeManagerEntry& e);
    void writeCell(const QString& text);

    const TradeManagerServices& services_;
    const std::int16_t& qtyInLots_;
    CellEditorGrid& grid_;
    CellEditorForm form_;
};

}  // namespace zentor::views

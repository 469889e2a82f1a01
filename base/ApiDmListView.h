#pragma once

// Reading the list view of another program (the order book of a broker's terminal): its column
// headings and cell texts. The list-view messages that return text write into a request record and a
// text buffer that must lie inside the process owning the control, so the reader places two buffers
// there, writes its requests into them and copies the answers back.
//
// The windows and memory of other programs are reached through ForeignDesktop. This desktop has no
// such windows: UnavailableForeignDesktop knows none, so attaching fails and every text reads empty,
// which is how the callers already treat a terminal that is not running.

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace zentor {

using WindowHandle = std::uint32_t;
using ForeignAddress = std::uint32_t;  // an address inside the other process; 0 = none

// The messages the reader sends; the numbers and record layouts are the list-view control's
// published ones.
namespace ListViewMessage {
constexpr std::uint32_t GetItemCount = 0x1004;        // LVM_GETITEMCOUNT
constexpr std::uint32_t GetColumnA = 0x1019;          // LVM_GETCOLUMNA (wParam column, lParam request)
constexpr std::uint32_t GetColumnWidth = 0x101D;      // LVM_GETCOLUMNWIDTH (wParam column)
constexpr std::uint32_t GetHeader = 0x101F;           // LVM_GETHEADER: the header window, 0 when none
constexpr std::uint32_t GetItemTextA = 0x102D;        // LVM_GETITEMTEXTA (wParam item, lParam request)
constexpr std::uint32_t HeaderGetItemCount = 0x1200;  // HDM_GETITEMCOUNT, sent to the header
constexpr std::uint32_t ColumnMaskText = 4;           // LVCF_TEXT
constexpr std::uint32_t ItemMaskText = 1;             // LVIF_TEXT
constexpr int ItemRequestBytes = 40;    // mask, item, subitem, state, state mask, text, capacity, ...
constexpr int ColumnRequestBytes = 36;  // mask, format, width, text, capacity, subitem, ...
constexpr int TextBufferBytes = 255;
}  // namespace ListViewMessage

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The windows of other programs and memory inside their processes.
class ForeignDesktop {
public:
    virtual ~ForeignDesktop() = default;
    // False where the platform offers no way to reach other programs' windows.
    virtual bool IsAvailable() const = 0;
    virtual bool IsWindow(WindowHandle window) const = 0;
    virtual QString ClassName(WindowHandle window, int maxChars) const = 0;
    virtual std::uint32_t WindowStyle(WindowHandle window) const = 0;
    virtual WindowRect WindowRectangle(WindowHandle window) const = 0;
    virtual std::uint32_t WindowProcessId(WindowHandle window) const = 0;
    virtual std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::intptr_t wParam,
                                      std::intptr_t lParam) = 0;
    // Read-write memory of `size` bytes in the process; 0 when the process cannot be opened.
    virtual ForeignAddress AllocForeignMemory(std::uint32_t size, std::uint32_t processId) = 0;
    virtual bool WriteForeignMemory(ForeignAddress address, const void* data, std::uint32_t size) = 0;
    virtual bool ReadForeignMemory(ForeignAddress address, void* buffer, std::uint32_t size) = 0;
    // Releases the memory and whatever was opened to obtain it. Must be async-signal-safe: the
    // crash handler calls it.
    virtual void FreeForeignMemory(ForeignAddress address) noexcept = 0;
};

class UnavailableForeignDesktop final : public ForeignDesktop {
public:
    bool IsAvailable() const override { return false; }
    bool IsWindow(WindowHandle) const override { return false; }
    QString ClassName(WindowHandle, int) const override { return {}; }
    std::uint32_t WindowStyle(WindowHandle) const override { return 0; }
    WindowRect WindowRectangle(WindowHandle) const override { return {}; }
    std::uint32_t WindowProcessId(WindowHandle) const override { return 0; }
    std::intptr_t SendMessage(WindowHandle, std::uint32_t, std::intptr_t, std::intptr_t) override {
        return 0;
    }
    ForeignAddress AllocForeignMemory(std::uint32_t, std::uint32_t) override { return 0; }
    bool WriteForeignMemory(ForeignAddress, const void*, std::uint32_t) override { return false; }
    bool ReadForeignMemory(ForeignAddress, void*, std::uint32_t) override { return false; }
    void FreeForeignMemory(ForeignAddress) noexcept override {}
};

// The description of an attached list view; the caller sets only `windowHandle`.
struct ListViewInfo {
    WindowHandle windowHandle = 0;
    QString className;
    std::int32_t viewMode = 0;  // 0 icon, 1 report, 2 small icon, 3 list
    std::int32_t itemCount = 0;
    std::int32_t columnCount = 0;  // at least 1 once attached
    WindowRect rect;
    std::vector<std::int32_t> columnWidths;  // element i - 1 is column i
    QStringList columnTexts;                 // element i - 1 is column i
};

// One foreign list view at a time. Order of use: open, attach, read cells, free; free may come at
// any time (the crash handler calls it) and does nothing when nothing is held.
class ApiDmListView {
public:
    explicit ApiDmListView(ForeignDesktop& desktop) : desktop_(desktop) {}
    ~ApiDmListView() { FreeListViewProcess(); }
    ApiDmListView(const ApiDmListView&) = delete;
    ApiDmListView& operator=(const ApiDmListView&) = delete;

    // Places the request buffer (40 bytes) and the text buffer (255 bytes) in the process that owns
    // the window; buffers of an earlier open are released first. When the process cannot be opened
    // no buffer is held and every text reads empty.
    void OpenListViewProcess(WindowHandle window);
    bool AttachListView(ListViewInfo& info);
    QString GetListViewColumnText(std::int32_t column);                    // column from 1
    QString GetListViewItemText(std::int32_t item, std::int32_t subitem);  // both from 1
    // Releases both buffers and forgets them. Async-signal-safe.
    void FreeListViewProcess() noexcept;

private:
    QString readText(std::uint32_t bytes);

    ForeignDesktop& desktop_;
    WindowHandle attached_ = 0;
    // Atomic so that the crash handler, interrupting any statement, releases each buffer once.
    std::atomic<ForeignAddress> requestBuffer_{0};
    std::atomic<ForeignAddress> textBuffer_{0};
    std::array<char, ListViewMessage::TextBufferBytes> text_{};
};

namespace ApiWindowsProcessID {
// The id of the first running process (in process-id order) whose executable's file name equals
// `exeName` ignoring letter case; 0 when none. Names given in the design's form with ".exe" also
// find the program of that name without the extension. `processRoot` is the process file system.
std::uint32_t GetProcessIdByName(const QString& exeName,
                                 const QString& processRoot = QStringLiteral("/proc"));
}  // namespace ApiWindowsProcessID

}  // namespace zentor

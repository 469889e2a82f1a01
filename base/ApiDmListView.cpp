/*
 * Reads headings and cell texts out of a list view owned by another process, and finds processes
 * by executable name. A text travels one path: a request record is built here, written into the
 * foreign request buffer, the control is messaged with that address, and readText copies back what
 * it left in the foreign text buffer. Attaching already fetches the headings this way, so the
 * buffers must be placed before it. The process lookup shares no state with the reader.
 */
#include "base/ApiDmListView.h"

#include <unistd.h>
#include <QDir>
#include <algorithm>

namespace zentor {

namespace {

// A request record: 32-bit little-endian fields, the rest 0.
template <int Bytes>
struct Record {
    std::array<unsigned char, Bytes> bytes{};
    // Lowest byte first, whatever the host's byte order: set(3, 0x12345) puts 45 23 01 00 into
    // bytes 12 to 15. The field index is not checked, so it must stay below Bytes / 4.
    void set(int field, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[field * 4 + i] = static_cast<unsigned char>(value >> (8 * i));
    }
};

}  // namespace

void ApiDmListView::OpenListViewProcess(WindowHandle window) {
    FreeListViewProcess();
    const std::uint32_t processId = desktop_.WindowProcessId(window);
    // One request buffer serves both messages, since the 40 bytes of an item request also hold the
    // 36 of a column request.
    requestBuffer_.store(desktop_.AllocForeignMemory(ListViewMessage::ItemRequestBytes, processId));
    textBuffer_.store(desktop_.AllocForeignMemory(ListViewMessage::TextBufferBytes, processId));
}

bool ApiDmListView::AttachListView(ListViewInfo& info) {
    if (!desktop_.IsWindow(info.windowHandle)) {
        attached_ = 0;
        return false;
    }
    info.className = desktop_.ClassName(info.windowHandle, 63);
    info.columnWidths.clear();
    info.columnTexts.clear();
    if (!info.className.contains(QStringLiteral("listview"), Qt::CaseInsensitive)) {
        info.windowHandle = 0;
        info.itemCount = 0;
        info.columnCount = 0;
        attached_ = 0;
        return false;
    }

    // Must be set before the loop below, because GetListViewColumnText sends to attached_ and
    // returns nothing while it is 0.
    attached_ = info.windowHandle;
    info.viewMode = static_cast<std::int32_t>(desktop_.WindowStyle(attached_) & 3u);
    info.itemCount =
        static_cast<std::int32_t>(desktop_.SendMessage(attached_, ListViewMessage::GetItemCount, 0, 0));
    info.rect = desktop_.WindowRectangle(attached_);
    const auto header =
        static_cast<WindowHandle>(desktop_.SendMessage(attached_, ListViewMessage::GetHeader, 0, 0));
    std::int32_t columns = 0;
    if (header != 0) {
        columns = static_cast<std::int32_t>(
            desktop_.SendMessage(header, ListViewMessage::HeaderGetItemCount, 0, 0));
    }
    // A view without a header still counts as one column, so its widths and texts each get one
    // element.
    info.columnCount = std::max(columns, 1);
    for (std::int32_t i = 1; i <= info.columnCount; ++i) {
        info.columnWidths.push_back(static_cast<std::int32_t>(
            desktop_.SendMessage(attached_, ListViewMessage::GetColumnWidth, i - 1, 0)));
        info.columnTexts.push_back(GetListViewColumnText(i));
    }
    return true;
}

QString ApiDmListView::GetListViewColumnText(std::int32_t column) {
    const ForeignAddress request = requestBuffer_.load();
    const ForeignAddress text = textBuffer_.load();
    if (attached_ == 0 || request == 0) return {};
    Record<ListViewMessage::ColumnRequestBytes> record;
    record.set(0, ListViewMessage::ColumnMaskText);
    record.set(3, text);
    record.set(4, ListViewMessage::TextBufferBytes);
    record.set(5, static_cast<std::uint32_t>(column - 1));
    if (!desktop_.WriteForeignMemory(request, record.bytes.data(), record.bytes.size())) return {};
    if (desktop_.SendMessage(attached_, ListViewMessage::GetColumnA, column - 1, request) == 0) return {};
    // The reply is used only as success or failure, not as a length, so the whole buffer is read
    // and readText cuts at the first NUL.
    return readText(ListViewMessage::TextBufferBytes);
}

QString ApiDmListView::GetListViewItemText(std::int32_t item, std::int32_t subitem) {
    const ForeignAddress request = requestBuffer_.load();
    const ForeignAddress text = textBuffer_.load();
    if (attached_ == 0 || request == 0 || text == 0) return {};
    Record<ListViewMessage::ItemRequestBytes> record;
    record.set(0, ListViewMessage::ItemMaskText);
    // The row travels as the message's wParam, so field 1 stays 0: item 3, subitem 2 is sent as
    // row 2 with subitem 1 in the record.
    record.set(2, static_cast<std::uint32_t>(subitem - 1));
    record.set(5, text);
    record.set(6, ListViewMessage::TextBufferBytes);
    if (!desktop_.WriteForeignMemory(request, record.bytes.data(), record.bytes.size())) return {};
    const std::intptr_t copied =
        desktop_.SendMessage(attached_, ListViewMessage::GetItemTextA, item - 1, request);
    if (copied <= 0) return {};
    // The control never copies more than the capacity; a larger count must not overrun our buffer.
    return readText(
        static_cast<std::uint32_t>(std::min<std::intptr_t>(copied, ListViewMessage::TextBufferBytes)));
}

QString ApiDmListView::readText(std::uint32_t bytes) {
    // The array is reused by every call. Clearing it ends a short read in the right place: a
    // 5-byte read leaves zeros from index 5, so no tail of an earlier, longer text is returned.
    // Without a NUL all 255 characters count.
    text_.fill(0);
    const ForeignAddress text = textBuffer_.load();
    if (text == 0 || !desktop_.ReadForeignMemory(text, text_.data(), bytes)) return {};
    const auto end = std::find(text_.begin(), text_.end(), '\0');
    return QString::fromLatin1(text_.data(), end - text_.begin());
}

// Each exchange takes the address and leaves 0 in one step. attached_ keeps its handle, yet later
// reads come back empty because the request address is 0.
void ApiDmListView::FreeListViewProcess() noexcept {
    if (const ForeignAddress request = requestBuffer_.exchange(0); request != 0)
        desktop_.FreeForeignMemory(request);
    if (const ForeignAddress text = textBuffer_.exchange(0); text != 0) desktop_.FreeForeignMemory(text);
}

namespace ApiWindowsProcessID {

namespace {

// The file name of the process's executable: from its "exe" link, else (a process of another user,
// whose link cannot be read) from the first word of its command line.
QString executableName(const QString& processFolder) {
    QByteArray target(4096, Qt::Uninitialized);
    const QByteArray link = QFile::encodeName(processFolder + QStringLiteral("/exe"));
    const ssize_t length = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    QString path;
    if (length > 0) {
        target.truncate(length);
        // Linux appends this 10-character mark when the executable was removed or replaced while
        // the process runs.
        if (target.endsWith(" (deleted)")) target.chop(10);
        path = QFile::decodeName(target);
    } else {
        QFile cmdline(processFolder + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) return {};
        const QByteArray first = cmdline.read(4096);
        path = QFile::decodeName(first.left(first.indexOf('\0') < 0 ? first.size() : first.indexOf('\0')));
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

std::uint32_t GetProcessIdByName(const QString& exeName, const QString& processRoot) {
    if (exeName.isEmpty()) return 0;
    const QString wanted = exeName.toLower();
    const QString bare = wanted.endsWith(QStringLiteral(".exe")) ? wanted.chopped(4) : wanted;

    std::vector<std::uint32_t> ids;
    for (const QString& entry : QDir(processRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const std::uint32_t id = entry.toUInt(&number);
        if (number && id != 0) ids.push_back(id);
    }
    // The directory lists by name, where 10 comes before 9; sorting the numbers makes the lowest
    // matching id win.
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids) {
        const QString name = executableName(processRoot + QLatin1Char('/') + QString::number(id)).toLower();
        // A process whose name cannot be read gives an empty one; without the first test a search
        // for ".exe", whose bare form is empty, would match it.
        if (!name.isEmpty() && (name == wanted || name == bare)) return id;
    }
    return 0;
}

}  // namespace ApiWindowsProcessID

}  // namespace zentor

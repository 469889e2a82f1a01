/*
 * Stands in for the window system with a map of windows and a table of memory blocks, so a
 * list-view reader can run without a real desktop. A test fills windows and lockedProcesses. The
 * reader then allocates blocks, writes a request record into one, sends a message carrying that
 * block's address, and reads the text back from the buffer block named in the record. Records,
 * buffers and direct reads and writes go through the same lookup, so an unknown or freed address
 * fails in each of them. An address is matched as a whole key: one that points inside a block is
 * unknown.
 */
#pragma once

// A desktop of other programs' windows for the foreign list-view reader: list views (and other
// windows) with a header, columns and cells, each owned by a process whose memory the reader may
// borrow. The list-view messages behave as the control does: they read the request record from the
// process's memory and copy at most capacity - 1 characters and a NUL into its text buffer.

#include "base/ApiDmListView.h"

#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace zentor::test {

class FakeForeignDesktop final : public ForeignDesktop {
public:
    struct Column {
        std::int32_t width;
        QByteArray heading;
    };
    struct Window {
        QString className;
        std::uint32_t style = 0;
        WindowRect rect;
        std::uint32_t processId = 0;
        WindowHandle header = 0;  // 0: no header control
        std::vector<Column> columns;
        // Rows may be ragged: a subitem past the end of its row is answered with an empty text.
        std::vector<std::vector<QByteArray>> rows;  // rows[item][subitem]
    };

    std::map<WindowHandle, Window> windows;
    std::set<std::uint32_t> lockedProcesses;  // processes the reader may not open
    int freeNoticeFd = -1;                    // when set, every free writes "freed\n" there

    bool IsAvailable() const override { return true; }
    bool IsWindow(WindowHandle window) const override { return windows.count(window) != 0; }
    QString ClassName(WindowHandle window, int maxChars) const override {
        return IsWindow(window) ? windows.at(window).className.left(maxChars) : QString();
    }
    std::uint32_t WindowStyle(WindowHandle window) const override { return find(window).style; }
    WindowRect WindowRectangle(WindowHandle window) const override { return find(window).rect; }
    std::uint32_t WindowProcessId(WindowHandle window) const override { return find(window).processId; }

    std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::intptr_t wParam,
                              std::intptr_t lParam) override {
        namespace M = ListViewMessage;
        // This message goes to the header's own handle, so the owner is searched for by its header
        // field. A header needs no entry of its own in windows, which is why this comes before
        // find.
        if (message == M::HeaderGetItemCount) {
            for (const auto& [handle, w] : windows) {
                if (w.header == window) return static_cast<std::intptr_t>(w.columns.size());
            }
            return 0;
        }
        // An unknown handle yields the shared empty window, so the counts and the header handle
        // below come out as 0 without a separate check.
        const Window& w = find(window);
        switch (message) {
            case M::GetItemCount:
                return static_cast<std::intptr_t>(w.rows.size());
            case M::GetHeader:
                return w.header;
            case M::GetColumnWidth:
                return wParam >= 0 && wParam < static_cast<std::intptr_t>(w.columns.size())
                           ? w.columns[wParam].width
                           : 0;
            case M::GetColumnA: {
                // wParam is signed and used as an index, so both ends are checked before the
                // columns are touched.
                if (wParam < 0 || wParam >= static_cast<std::intptr_t>(w.columns.size())) return 0;
                const QByteArray request = read(static_cast<ForeignAddress>(lParam), M::ColumnRequestBytes);
                // Word 0 of the record is the mask, and it must equal the text mask exactly. An
                // empty request means the block is unknown, freed or shorter than the record.
                if (request.isEmpty() || field(request, 0) != M::ColumnMaskText) return 0;
                // Words 3 and 4, at bytes 12 and 16, hold the buffer's address and its capacity in
                // characters.
                copyText(w.columns[wParam].heading, field(request, 3), field(request, 4));
                return 1;
            }
            case M::GetItemTextA: {
                const QByteArray request = read(static_cast<ForeignAddress>(lParam), M::ItemRequestBytes);
                if (request.isEmpty() || field(request, 0) != M::ItemMaskText) return 0;
                const std::uint32_t subitem = field(request, 2);
                QByteArray text;
                // The item comes from wParam but the subitem from the record. If either is out of
                // range, text stays empty and the buffer still receives a NUL, so the caller finds
                // no stale characters there.
                if (wParam >= 0 && wParam < static_cast<std::intptr_t>(w.rows.size()) &&
                    subitem < w.rows[wParam].size()) {
                    text = w.rows[wParam][subitem];
                }
                return copyText(text, field(request, 5), field(request, 6));
            }
            default:
                return 0;
        }
    }

    ForeignAddress AllocForeignMemory(std::uint32_t size, std::uint32_t processId) override {
        // Process 0 is what WindowProcessId reports for an unknown window, so it is refused
        // together with the locked ones.
        if (processId == 0 || lockedProcesses.count(processId) != 0) return 0;
        // The step comes first, so the first address is 0x11000. Addresses are not reused, which
        // lets a freed block stay in the table without being confused with a later one.
        nextAddress_ += 0x1000;
        blocks_[nextAddress_] = QByteArray(static_cast<int>(size), '\0');
        return nextAddress_;
    }
    bool WriteForeignMemory(ForeignAddress address, const void* data, std::uint32_t size) override {
        QByteArray* block = live(address);
        // A transfer starts at the beginning of the block, and one larger than the block is
        // refused whole, with nothing copied.
        if (block == nullptr || size > static_cast<std::uint32_t>(block->size())) return false;
        std::memcpy(block->data(), data, size);
        return true;
    }
    bool ReadForeignMemory(ForeignAddress address, void* buffer, std::uint32_t size) override {
        const QByteArray* block = live(address);
        if (block == nullptr || size > static_cast<std::uint32_t>(block->size())) return false;
        std::memcpy(buffer, block->constData(), size);
        return true;
    }
    // Async-signal-safe: only records the address (the block stays until the double goes).
    void FreeForeignMemory(ForeignAddress address) noexcept override {
        // fetch_add gives each call its own slot, even when a signal handler interrupts another
        // free. The array holds 16 addresses; later frees only raise the count, so a test that
        // relies on liveBlocks must stay within 16.
        const int slot = freedCount_.fetch_add(1);
        if (slot < static_cast<int>(freed_.size())) freed_[slot].store(address);
        // The notice follows the store, so the address is already recorded when it goes out. POSIX
        // lists write as async-signal-safe, which buffered output is not.
        if (freeNoticeFd >= 0) (void)!::write(freeNoticeFd, "freed\n", 6);
    }

    // Blocks allocated and not yet freed.
    int liveBlocks() const {
        int count = 0;
        for (const auto& [address, block] : blocks_) count += isFreed(address) ? 0 : 1;
        return count;
    }

private:
    const Window& find(WindowHandle window) const {
        // find returns a reference, so the fallback must outlive the call; hence the static.
        static const Window none;
        const auto it = windows.find(window);
        return it == windows.end() ? none : it->second;
    }
    bool isFreed(ForeignAddress address) const {
        // The count can run past the array, so it is clamped before it is used as a bound.
        const int count = std::min<int>(freedCount_.load(), static_cast<int>(freed_.size()));
        for (int i = 0; i < count; ++i) {
            if (freed_[i].load() == address) return true;
        }
        return false;
    }
    QByteArray* live(ForeignAddress address) {
        const auto it = blocks_.find(address);
        // A freed block is still in the map but is reported as gone, so any use after the free
        // fails visibly in a test.
        return it == blocks_.end() || isFreed(address) ? nullptr : &it->second;
    }
    QByteArray read(ForeignAddress address, int size) {
        const QByteArray* block = live(address);
        return block == nullptr || block->size() < size ? QByteArray() : block->left(size);
    }
    static std::uint32_t field(const QByteArray& record, int index) {
        std::uint32_t value = 0;
        // Words are little-endian: the bytes 78 56 34 12 are taken from the last to the first and
        // give 0x12345678.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(record[index * 4 + i]);
        return value;
    }
    // The control's copy: at most capacity - 1 characters and a NUL; the count copied.
    std::intptr_t copyText(const QByteArray& text, ForeignAddress address, std::uint32_t capacity) {
        QByteArray* block = live(address);
        if (block == nullptr || capacity == 0) return 0;
        // With capacity 5 and the text RELIANCE, 4 characters are copied and the NUL lands at
        // index 4. Capacity 0 has left already, because not even the NUL would fit.
        const int length = std::min<int>(text.size(), static_cast<int>(capacity) - 1);
        std::memcpy(block->data(), text.constData(), static_cast<std::size_t>(length));
        (*block)[length] = '\0';
        return length;
    }

    ForeignAddress nextAddress_ = 0x10000;
    std::map<ForeignAddress, QByteArray> blocks_;
    // A fixed array of atomics lets a free be recorded without allocating memory, which a signal
    // handler must not do.
    std::array<std::atomic<ForeignAddress>, 16> freed_{};
    std::atomic<int> freedCount_{0};
};

}  // namespace zentor::test

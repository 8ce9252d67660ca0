#pragma once
// The draw history: every draw held, oldest first, in memory and in "Data.db"
// beside the executable. The file is the records back to back, nothing else;
// it is rewritten whole on every change.

#include "history/DrawRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

// The pending draw: a push that arrived before the first history batch.
class THisInfo {
public:
    std::string qs;
    std::string hm;
};

class THisManager {
public:
    static constexpr std::size_t RecSize = sizeof(TDrawRec);
    static constexpr std::size_t HeadSize = 0;
    static constexpr const char* FileName = "Data.db";
    // The most records a history can hold: an issue is a date of two-digit
    // year, month and day with at most 120 draws a day. A longer file is
    // refused on load, and offers beyond it are dropped.
    static constexpr int MaxRecords = 100 * 12 * 31 * 120;
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{MaxRecords} * RecSize + RecSize - 1;

    // programDir: the directory that holds "Data.db".
    explicit THisManager(std::filesystem::path programDir);

    // Reads "Data.db" whole. A missing file changes nothing; a file that
    // exists but cannot be read throws StreamError and leaves the history as
    // it was: so does one that is not a regular file (a FIFO, a device, a
    // directory), refused at once, and one larger than MaxFileSize. After
    // such a failure Save refuses to write (see Save) until a load succeeds,
    // so what is in memory never replaces a file that could not be read.
    // Temporary files left by an interrupted save are removed.
    void LoadHis();
    // Replaces the history by the given file image (as LoadHis would read it).
    void LoadFromBytes(std::vector<std::uint8_t> bytes);

    int getCount() const { return static_cast<int>(m_ms.size() / RecSize); }
    // Record i from the oldest; nullptr when out of range. Valid until the
    // next change of the history. Constant time, no allocation.
    const TDrawRec* getRec(int i) const {
        if (i < 0 || i >= getCount()) return nullptr;
        return reinterpret_cast<const TDrawRec*>(m_ms.data() + HeadSize + RecSize * static_cast<std::size_t>(i));
    }
    const TDrawRec* getLast() const { return getRec(getCount() - 1); }
    // The n-th record back from the newest (0 = newest).
    const TDrawRec* getData(std::uint16_t n) const { return getRec(getCount() - static_cast<int>(n) - 1); }

    // Kept for the callers' sequence (MoveLast, addHis, Save); appends always
    // go to the end.
    void MoveLast() {}
    // Offers a draw; appended only when its key is above LastData and the
    // history holds fewer than MaxRecords. Not saved. Returns whether it was
    // appended.
    bool addHis(std::string_view qs, std::string_view hm);
    // Drops the newest draws whose issue key lies above maxKey (draws "from
    // the future" that a peer once slipped in, which would hold back every
    // genuine draw), and only those: the history is cut after the newest
    // record at or below maxKey. Returns the issues dropped, oldest first.
    // Not saved.
    std::vector<std::string> DropDrawsAfter(std::int32_t maxKey);
    // Writes the whole history to "Data.db" (through a temporary file that is
    // renamed over it; a symbolic link is written through, the file's mode
    // is kept). Throws StreamError, and the old file stays intact, when the
    // write fails or when the last LoadHis could not read the file.
    void Save();
    // The first history batch has been processed: adds the pending draw.
    void RefHis();
    // Cuts the history back to the issue "20" + key (or empties it when that
    // issue is not held), sets LastData to key and saves.
    void DeleteByQs(std::int32_t key);

    const std::filesystem::path& filePath() const { return m_file; }

    bool bGetHis = false;
    std::int32_t LastData = 0;
    THisInfo objMem;

private:
    std::filesystem::path m_file;
    std::vector<std::uint8_t> m_ms;
    bool m_unreadFile = false;  // the file exists but the last load failed
};

}  // namespace cf

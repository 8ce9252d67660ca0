/*
 * Keeps the draw history as one byte buffer of fixed-size records, the same bytes as the data
 * file. LastData holds the issue key of the newest record. Every change, whether a load, an append
 * or a cut, ends by setting LastData again. addHis uses it to accept only issues newer than the
 * newest held, and Save writes the buffer whole.
 */
#include "history/HisManager.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace cf {

std::int32_t issueKey(std::string_view issue) {
    // The century is skipped, so "20190211049" gives 190211049. At most nine digits are read, and
    // 999999999 fits an int32.
    if (issue.size() < 3) return 0;
    std::string_view digits = issue.substr(2, 9);
    std::int32_t key = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        key = key * 10 + (c - '0');
    }
    return key;
}

namespace {

// Blanks and control characters around a text are not part of it.
std::string_view trimmed(std::string_view s) {
    auto isJunk = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; };
    while (!s.empty() && isJunk(s.front())) s.remove_prefix(1);
    while (!s.empty() && isJunk(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

THisManager::THisManager(std::filesystem::path programDir) : m_file(std::move(programDir) / FileName) {}

void THisManager::LoadHis() {
    removeInterruptedSaves(m_file);
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec)) return;
    try {
        // When reading throws, the buffer is left as it was and Save stays blocked.
        LoadFromBytes(readDataFile(m_file, MaxFileSize));
    } catch (const StreamError&) {
        m_unreadFile = true;
        throw;
    }
}

void THisManager::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    m_ms = std::move(bytes);
    m_unreadFile = false;
    const TDrawRec* last = getLast();
    // A trailing fragment shorter than a record is not counted, so LastData comes from the last
    // whole record.
    LastData = last ? issueKey(last->issue()) : 0;
}

bool THisManager::addHis(std::string_view qs, std::string_view hm) {
    // The text is cut to the field sizes so the copies below stay within qs and hm.
    qs = trimmed(qs).substr(0, 11);
    hm = trimmed(hm).substr(0, 5);
    const std::int32_t key = issueKey(qs);
    // The key must rise strictly, so a repeat or an older issue is refused; a key of 0 from a
    // non-numeric issue never passes.
    if (!(LastData < key) || getCount() >= MaxRecords) return false;

    // A fragment shorter than a record at the end of the file is not a
    // record; the new one goes right after the last whole record.
    m_ms.resize(static_cast<std::size_t>(getCount()) * RecSize);
    TDrawRec rec{};
    rec.qsLen = static_cast<std::uint8_t>(qs.size());
    std::memcpy(rec.qs, qs.data(), qs.size());
    rec.hmLen = static_cast<std::uint8_t>(hm.size());
    std::memcpy(rec.hm, hm.data(), hm.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(&rec);
    m_ms.insert(m_ms.end(), p, p + RecSize);
    LastData = key;
    return true;
}

std::vector<std::string> THisManager::DropDrawsAfter(std::int32_t maxKey) {
    int keep = getCount();
    while (keep > 0 && issueKey(getRec(keep - 1)->issue()) > maxKey) --keep;
    std::vector<std::string> dropped;
    for (int i = keep; i < getCount(); ++i) dropped.emplace_back(getRec(i)->issue());
    if (dropped.empty()) return dropped;
    m_ms.resize(static_cast<std::size_t>(keep) * RecSize);
    const TDrawRec* last = getLast();
    LastData = last ? issueKey(last->issue()) : 0;
    return dropped;
}

void THisManager::Save() {
    if (m_unreadFile)
        throw StreamError(kStreamWriteError, m_file, "the file could not be read, so it is not written over");
    writeFileAtomically(m_file, std::span<const std::uint8_t>(m_ms));
}

void THisManager::RefHis() {
    bGetHis = true;
    if (!objMem.qs.empty()) addHis(objMem.qs, objMem.hm);
}

void THisManager::DeleteByQs(std::int32_t key) {
    const std::string wanted = "20" + std::to_string(key);
    int keep = 0;
    for (int i = getCount() - 1; i >= 0; --i) {
        if (getRec(i)->issue() == wanted) {
            keep = i + 1;
            break;
        }
    }
    // keep is 0 when the issue is not held, so the history empties, and LastData still becomes
    // key.
    m_ms.resize(static_cast<std::size_t>(keep) * RecSize);
    LastData = key;
    Save();
}

}  // namespace cf

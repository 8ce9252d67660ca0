#pragma once
// Cold digits per position for the omission reminder: which digits have not
// been drawn at each of the five positions during the newest draws.

#include <string>
#include <vector>

namespace cf {

class THisManager;

class TTxSetting {
public:
    // his: the history GetNum reads; it must outlive this object.
    explicit TTxSetting(const THisManager& his) : m_his(his) {}

    // Every list := the ten texts "0" ... "9".
    void InitList();
    // Examines the imax newest draws (newest first; the walk stops at the
    // oldest draw) and leaves in each position's list either nothing or one
    // line with its cold digits, each followed by a blank ("0 3 7 "), when at
    // least idm digits were not drawn there (with idm <= 0 every position
    // has its line, empty where no digit is cold).
    void GetNum(int imax, int idm);

    // The list of position p, 1 (万) to 5 (个).
    std::vector<std::string>& List(int p);
    const std::vector<std::string>& List(int p) const;

    std::vector<std::string> SLNumW, SLNumQ, SLNumB, SLNumS, SLNumG;

private:
    const THisManager& m_his;
};

}  // namespace cf

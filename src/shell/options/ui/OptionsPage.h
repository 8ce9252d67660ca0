#pragma once
// A part of the options dialog. A feature that has settings the user changes
// there gives the context one part; the dialog asks each part for its
// widget, lets it read the settings when it opens and write them back when
// the user confirms, then saves once.
//
// The title names the page the part goes on. Parts with the same title share
// one page, top to bottom in the order they were given. The dialog's pages
// "常规设置", "计划任务" and "版权信息" are numbered 0, 1 and 4 (their page
// buttons carry the tags 1, 2 and 5); a page of any other title follows
// with the next free number.

#include <QString>

class QWidget;

namespace cf {

class TMyPara;

class IOptionsPage {
public:
    virtual ~IOptionsPage() = default;
    // The page the part goes on.
    virtual QString pageTitle() const = 0;
    // Builds the part's controls (the dialog owns the widget).
    virtual QWidget* createPage(QWidget* parent) = 0;
    // Shows the stored values in the part's controls.
    virtual void readSettings(const TMyPara& para) = 0;
    // Writes the controls' values (the dialog saves after all parts). Only
    // the keys the part shows are written.
    virtual void writeSettings(TMyPara& para) = 0;
};

}  // namespace cf

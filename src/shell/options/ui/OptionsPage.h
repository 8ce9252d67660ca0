#pragma once
// A page of the options dialog. A feature that has settings the user changes
// there gives the context one page; the dialog asks each page for its
// widget, lets it read the settings when it opens and write them back when
// the user confirms, then saves once.

#include <QString>

class QWidget;

namespace cf {

class TMyPara;

class IOptionsPage {
public:
    virtual ~IOptionsPage() = default;
    // The page's name in the dialog's list.
    virtual QString pageTitle() const = 0;
    // Builds the page's controls (the dialog owns the widget).
    virtual QWidget* createPage(QWidget* parent) = 0;
    // Shows the stored values in the page's controls.
    virtual void readSettings(const TMyPara& para) = 0;
    // Writes the controls' values (the dialog saves after all pages).
    virtual void writeSettings(TMyPara& para) = 0;
};

}  // namespace cf

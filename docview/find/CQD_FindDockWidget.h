// The dock of the advanced find panel on the right of the main window
// ("高级查找", 230 pixels times the screen scale wide), holding the one
// CQD_AdvFindDialog. When the reader runs embedded the dock can only be
// closed. GUI thread only.
#pragma once

#include <QDockWidget>

class CQD_AdvFindDialog;
class IQD_App;

class CQD_FindDockWidget : public QDockWidget {
    Q_OBJECT

public:
    CQD_FindDockWidget(IQD_App* app, QWidget* parent);
    CQD_AdvFindDialog* GetDialog() const { return m_dialog; }

private:
    IQD_App* m_app;
    CQD_AdvFindDialog* m_dialog;
};

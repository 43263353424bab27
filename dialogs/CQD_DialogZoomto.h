// The zoom-to dialog: asks for a zoom percentage, offering the preset
// levels in an editable combo box. Accepted, GetZoomPercent holds the
// choice clamped to 8.33 .. 6400; rejected, the factor it was made with
// (times 100). GUI thread only.
#pragma once

#include <QDialog>

class IQD_App;
class QComboBox;
class QLabel;
class QPushButton;

class CQD_DialogZoomto : public QDialog {
public:
    // factor: the current zoom, 1.0 = 100 %.
    CQD_DialogZoomto(IQD_App* app, float factor, QWidget* parent = nullptr);

    void accept() override;
    float GetZoomPercent() const { return m_percent; }

    QComboBox* ComboBox() const { return m_combo; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    IQD_App* m_app;
    float m_percent;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

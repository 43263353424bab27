// The preferences dialog "偏好设置": a list of pages ("阅读", "颜色", "信任",
// "签章", "通用"; the pages "文档" and "套打" are built, loaded, written and
// restored but have no row) over the keys of group "prefersetting". OK
// writes every key (PreferenceValues.h) and applies part of them at once
// to the running program: the auto-save timer, the side panels, page
// layout and zoom of every document window, full screen, the ribbon, the
// status bars, the active OFD view and the application's user name.
// Cancel writes nothing; "恢复默认设置" removes the whole group at once
// and shows the defaults. GUI thread only; run modally by its opener.
#pragma once

#include <functional>
#include <memory>

#include <QColor>
#include <QDialog>

#include "dialogs/PreferenceValues.h"

class IQD_App;
class IQD_RegistryManager;
class QListWidgetItem;

namespace Ui {
class CSettingDlg;
}

class CSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Asks for a colour starting at the current one; an invalid colour when
    // cancelled. The default is Qt's own colour dialog without a parent.
    using ColourChooser = std::function<QColor(const QColor& current)>;

    explicit CSettingDlg(IQD_App* app, QWidget* parent = nullptr);
    ~CSettingDlg() override;

    // Selects a row of the page list (1: the colour page).
    void SetCurrentRow(int row);
    void SetColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }

    // What the controls show now.
    PreferenceValues Values() const;

private slots:
    void on_pushButton_pagebgcolor_clicked();
    void on_pushButton_textcolor_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_radio_customcolor_toggled(bool checked);
    void on_checkBox_autosave_clicked(bool checked);
    void on_pushButton_restore_clicked();
    void on_comboBox_zoommode_currentIndexChanged(int index);

private:
    // The page of the current list row, by its name (connected to the
    // list's current-row change, not by name).
    void on_setCurrentStackedWidget(int row);
    void LoadPages();
    void Show(const PreferenceValues& values);
    void ShowSwatch(QWidget* swatch, uint32_t colour);
    void ChooseColour(QWidget* swatch, uint32_t& colour);
    void Apply(const PreferenceValues& values);

    std::unique_ptr<Ui::CSettingDlg> m_ui;
    IQD_App* m_app;
    IQD_RegistryManager* m_store;
    uint32_t m_pageBgColor = 0xFFFFFFu;
    uint32_t m_textColor = 0x000000u;
    bool m_loadedCoverupShow = true;
    bool m_refreshView = false;
    ColourChooser m_chooseColour;
};

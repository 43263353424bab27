// The print dialog "打印": printer, status, copies, collation, gray, the
// content to print (annotations, seals, templates; OFD only), the page
// range with its odd/even subset and reverse order, the scale type, duplex,
// and a live preview of the sheets ("第%1页 / %2页"). It edits the job's
// PrintJobSettings through the engine the print manager hands it, asks the
// printer control what the chosen printer can do and stores the choices
// in the settings group "printer". OK prints on the print thread with the
// progress dialog (on the GUI thread when the reader runs embedded).
//
// In settings-only mode ("打印设置") the choices go to the group
// "quietprinter", which silent printing reads, and OK prints nothing. The
// printer name is read from "printer" in both modes.
//
// OK with a range that leaves no page keeps the dialog open and says so.
// Cancel sends the print event "result" "2"; Esc closes without an event.
// The poster, n-up and booklet pages are never shown; their stored keys
// pass through unchanged.
//
// GUI thread only. The dialog deletes itself when closed.
#pragma once

#include <functional>

#include <QDialog>

class CQD_PrintEngine;
class CQD_PrintMgr;
class CQD_PrintPreview;
class IQD_App;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
struct PrintJobSettings;

class PrinterDialog : public QDialog {
    Q_OBJECT
public:
    PrinterDialog(IQD_App* app, QWidget* parent = nullptr);
    ~PrinterDialog() override;

    void SetSettingsOnly(bool on) { m_settingsOnly = on; }
    bool IsSettingsOnly() const { return m_settingsOnly; }
    // Stores the engine and its settings and initialises the dialog.
    void SetPrintEngine(CQD_PrintEngine* engine);
    void SetPrintManager(CQD_PrintMgr* manager) { m_printManager = manager; }
    // The manager goes before the dialog.
    void DetachManager() { m_printManager = nullptr; }

    CQD_PrintEngine* GetPrintEngine() const { return m_engine; }
    PrintJobSettings* GetSettings() const { return m_settings; }
    IQD_App* GetApp() const { return m_app; }
    CQD_PrintPreview* GetPreview() const { return m_preview; }
    bool IsReady() const { return m_ready; }

    // The slots of a range text (ClearSlots and AddPage on the engine).
    void ParsePageRange(const QString& text);
    void RefreshPreview();
    void UpdatePreviewPaper();
    void UpdatePreviewSize();
    void UpdateNavigation();

    // How the dialog tells the user something (a message box without
    // parent, information icon); tests record the texts.
    void SetMessageFunction(std::function<void(const QString&)> function) { m_message = std::move(function); }

public slots:
    void on_comboBox_printersName_currentIndexChanged(int index);
    void on_edit_printCopies_valueChanged(int value);
    void on_checkBox_collate_clicked(bool checked);
    void on_checkBox_duplex_clicked(bool checked);
    void on_radioButton_longside_clicked(bool checked);
    void on_radioButton_shortside_clicked(bool checked);
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

    void pageModeButtonsClicked(int mode);
    void printContentButtonsClicked(int id);
    void printTypeButtonsClicked(int id);
    void printScaleButtonsClicked(int id);
    void on_checkBox_grayPrint_clicked(bool checked);
    void on_combBox_subset_currentIndexChanged(int index);
    void on_reversePages_clicked(bool checked);
    void on_doubleSpinBox_customScale_valueChanged(double value);
    void on_checkBox_chosePaperByPage_clicked(bool checked);
    void on_checkBox_autoRotate_clicked(bool checked);
    void on_checkBox_autoCenter_clicked(bool checked);
    void on_pushButton_prevPage_pressed();
    void on_pushButton_nextPage_pressed();
    void on_horizontalSlider_valueChanged(int value);
    void on_edit_PagesRange_textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void InitDialog();
    void LoadDialogSettings();
    void SaveDialogSettings();
    bool CheckPrinter(const QString& name);
    void DisableControls();
    void UpdateCopiesSupport(const QString& name);
    void UpdateCollateSupport(const QString& name);
    void UpdateDuplexSupport(const QString& name);
    void DuplexOff();
    int PageCount() const;
    QString Group() const;
    void Tell(const QString& text);
    void SendCancelEvent();

    IQD_App* m_app;
    bool m_settingsOnly = false;
    CQD_PrintEngine* m_engine = nullptr;
    PrintJobSettings* m_settings = nullptr;
    CQD_PrintMgr* m_printManager = nullptr;
    bool m_ready = false;
    float m_customScalePercent = 100.0f;
    float m_largePageScalePercent = 100.0f;
    bool m_reactToChanges = true;
    std::function<void(const QString&)> m_message;

    QButtonGroup* m_rangeGroup = nullptr;
    QButtonGroup* m_contentGroup = nullptr;
    QButtonGroup* m_printTypeGroup = nullptr;
    QButtonGroup* m_scaleGroup = nullptr;

    // The form.
    QComboBox* comboBox_printersName = nullptr;
    QPushButton* btn_printProperty = nullptr;
    QLabel* label_4 = nullptr;
    QSpinBox* edit_printCopies = nullptr;
    QCheckBox* checkBox_collate = nullptr;
    QCheckBox* checkBox_grayPrint = nullptr;
    QLabel* label_5 = nullptr;
    QCheckBox* checkBox_AnnotPrint = nullptr;
    QCheckBox* checkBox_SignaturePrint = nullptr;
    QCheckBox* checkBox_TemplatePrint = nullptr;
    QRadioButton* RadioBtn_AllPages = nullptr;
    QRadioButton* RadioBtn_currentPage = nullptr;
    QRadioButton* RadioBtn_pagesRange = nullptr;
    QLineEdit* edit_PagesRange = nullptr;
    QComboBox* combBox_subset = nullptr;
    QCheckBox* reversePages = nullptr;
    QPushButton* pushButton_Normal = nullptr;
    QPushButton* pushButton_largePage = nullptr;
    QPushButton* pushButton_multipages = nullptr;
    QPushButton* pushButton_booklet = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QRadioButton* radioButton_none = nullptr;
    QRadioButton* radioButton_fitPrintMargin = nullptr;
    QRadioButton* radioButton_zoom2PrintArea = nullptr;
    QRadioButton* radioButton_customScale = nullptr;
    QDoubleSpinBox* doubleSpinBox_customScale = nullptr;
    QCheckBox* checkBox_chosePaperByPage = nullptr;
    QDoubleSpinBox* doubleSpinBox_pageScale = nullptr;
    QComboBox* comboBox_pagesPerSheet = nullptr;
    QSpinBox* edit_spinHorzFacing = nullptr;
    QSpinBox* edit_spinVertFacing = nullptr;
    QComboBox* comboBox_pagePrintOrder = nullptr;
    QDoubleSpinBox* doubleSpinBox_multiPageMargin = nullptr;
    QCheckBox* checkBox_printBorder = nullptr;
    QComboBox* comboBox_cover = nullptr;
    QComboBox* comboBox_bookletSubset = nullptr;
    QDoubleSpinBox* doubleSpinBox_bookletPageMargin = nullptr;
    CQD_PrintPreview* m_preview = nullptr;
    QPushButton* pushButton_prevPage = nullptr;
    QPushButton* pushButton_nextPage = nullptr;
    QSlider* horizontalSlider = nullptr;
    QLabel* label_pagesInfo = nullptr;
    QLabel* label_docSize = nullptr;
    QLabel* label_paperSize = nullptr;
    QLabel* label_23 = nullptr;
    QLabel* label_zoomScale = nullptr;
    QCheckBox* checkBox_autoRotate = nullptr;
    QCheckBox* checkBox_autoCenter = nullptr;
    QCheckBox* checkBox_duplex = nullptr;
    QRadioButton* radioButton_longside = nullptr;
    QRadioButton* radioButton_shortside = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
};

// The backstage's document-properties page ("属性"): five tabs for the
// active document — description, custom metadata, security, fonts and
// initial view. OFD and PDF documents show all they have; only an OFD
// document that grants the edit permission (8) can be edited, and the
// user's edits of the description, the custom metadata and the initial
// view are written into the OFD model by UpdateModifyFlag, which the main
// window calls every second while the backstage shows. A tick writes only
// what the user changed since the load (stored text longer than an edit's
// limit is shown whole and never cut), marks the document modified only
// when something changed, and does nothing at all without the edit
// permission. The page holds no document: every operation asks the
// application for the active one; font entries keep a resource ID, never a
// pointer. The rules without widgets are in DocProperties.h.
// GUI thread only; the main window makes one and the backstage owns it.
#pragma once

#include <QStringList>

#include "app/ui/CQD_RibbonBackstageWidgets.h"
#include "dialogs/DocProperties.h"

class IQD_App;
class IQD_Base_Document;
class IQD_OFD_Document;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace XK {
class CDocInfo;
class CDocument;
}  // namespace XK

class CQD_DocPropertyBackstagePage : public CQD_RibbonBackstagePage {
    Q_OBJECT
public:
    // Type-line state of a font entry (role Qt::UserRole + 1) and the OFD
    // font resource's ID (role Qt::UserRole).
    static constexpr int kFontTypedRole = Qt::UserRole + 1;
    static constexpr int kFontResourceRole = Qt::UserRole;
    // OFD font resources typed at load; the others on expansion.
    static constexpr int kFontsTypedAtLoad = 40;

    CQD_DocPropertyBackstagePage(IQD_App* app, QWidget* parent = nullptr);
    ~CQD_DocPropertyBackstagePage() override;

    void LoadActiveDocument() override;
    void RefreshForDocument() override;
    void UpdateModifyFlag() override;

private slots:
    void propertyTypeButtonsClicked(int id);
    void CellDataChange(const QModelIndex& first, const QModelIndex& last);
    void onEnablePushBtn();
    void on_pushButton_add_clicked();
    void on_pushButton_del_clicked();
    void FontListExpanded(QTreeWidgetItem* item);
    void on_comboBox_zoomMode_currentIndexChanged(int index);
    void on_checkBox_OpenFullScreen_clicked(bool checked);
    void on_checkBox_hidewndcontrol_clicked(bool checked);

private:
    QWidget* BuildDescriptionTab();
    QWidget* BuildCustomDataTab();
    QWidget* BuildSecurityTab();
    QWidget* BuildFontTab();
    QWidget* BuildInitialViewTab();
    void ClearPage();
    // Without an active document: the page emptied.
    void ClearClosedDocument();
    void FillZoomModes();

    IQD_OFD_Document* ActiveOfdDocument();
    // The information of the active OFD document (made when it has none).
    XK::CDocInfo* ActiveDocInfo();

    void LoadDescription();
    void LoadOfdDescription(IQD_OFD_Document* document);
    void LoadPdfDescription(IQD_Base_Document* document);
    QString ActiveFileName();
    void ShowStoredText(QLineEdit* edit, const QString& text, int limit);
    bool WriteDescription(XK::CDocInfo& info);

    void LoadCustomData();
    int FindCustomDataRow(const QString& name) const;
    void WriteCustomData(XK::CDocInfo& info);

    void LoadSecurity();

    void LoadFonts();
    void LoadOfdFonts(IQD_OFD_Document* document);
    void LoadPdfFonts(IQD_Base_Document* document);
    void ShowFontTree(int fonts);

    void LoadInitialView();
    InitialViewChoice ShownInitialView() const;
    void ShowInitialView(const InitialViewChoice& choice);
    void WriteInitialView(IQD_OFD_Document* document);

    IQD_App* m_app;
    bool m_loading = false;   // the program fills the custom-data table
    bool m_modified = false;  // the user changed the custom-data table
    QStringList m_ofdFontKeys;
    QStringList m_pdfFontKeys;
    InitialViewChoice m_loadedView;  // what the initial-view tab showed after its load
    bool m_viewLoaded = false;

    QButtonGroup* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_customDataTab = nullptr;
    QToolButton* m_initViewTab = nullptr;
    // Description.
    QLabel* m_fileName = nullptr;
    QLabel* m_docId = nullptr;
    QLabel* m_docType = nullptr;
    QLabel* m_docUsage = nullptr;
    QLabel* m_createDate = nullptr;
    QLabel* m_modDate = nullptr;
    QLabel* m_version = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_abstract = nullptr;
    QLineEdit* m_author = nullptr;
    QLineEdit* m_keyword = nullptr;
    QLineEdit* m_creator = nullptr;
    // Custom metadata.
    QTableWidget* m_table = nullptr;
    QLabel* m_dataLabel = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_value = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_del = nullptr;
    // Security.
    QLabel* m_print = nullptr;
    QLabel* m_export = nullptr;
    QLabel* m_modifyDoc = nullptr;
    QLabel* m_editAnnot = nullptr;
    QLabel* m_watermark = nullptr;
    QLabel* m_sign = nullptr;
    // Fonts.
    QLabel* m_noFont = nullptr;
    QGroupBox* m_fontBox = nullptr;
    QTreeWidget* m_fontTree = nullptr;
    // Initial view.
    QComboBox* m_nav = nullptr;
    QComboBox* m_pageLayout = nullptr;
    QCheckBox* m_fullScreen = nullptr;
    QCheckBox* m_hideToolbar = nullptr;
    QCheckBox* m_hideWindowUI = nullptr;
    QCheckBox* m_docTitle = nullptr;
    QComboBox* m_zoomMode = nullptr;
    QDoubleSpinBox* m_zoomTo = nullptr;
};

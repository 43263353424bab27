// The dialog "选择印章" in which the user picks the seal to apply: a tree
// of the seal providers with their seals (narrowed to the configured
// user's seals when the provider lists some), the chosen seal's preview,
// and the options of the document's kind: rotation for PDF documents,
// cross-page seal and fine adjustment for OFD documents. The provider and
// seal switching goes through the module's signing service, so the chosen
// seal is the service's current seal when the dialog closes.
//
// GUI thread only; made for one seal command.
#pragma once

#include <memory>

#include <QDialog>
#include <QImage>
#include <QModelIndex>
#include <QString>

class CQD_Seal_Instance;
class IQD_App;
class QStandardItemModel;
struct SealInfo;

namespace Ui {
class CSeal_SealSelectDlg;
}

class CSeal_SealSelectDlg : public QDialog {
    Q_OBJECT
public:
    // pageSealAllowed: an OFD document offers the cross-page seal.
    CSeal_SealSelectDlg(IQD_App* app, const QString& userId, bool pageSealAllowed, QWidget* parent = nullptr);
    ~CSeal_SealSelectDlg() override;

    // What the user chose, read after acceptance.
    QString GetProviderName() const { return m_providerName; }
    QString GetSealName() const { return m_sealName; }
    int GetRotation() const { return m_rotation; }
    bool IsPageSeal() const { return m_pageSeal; }
    bool IsFineAdjust() const { return m_fineAdjust; }

    // Fills the tree from the providers.
    void Init();
    // Makes the provider current with an empty user id, selects the seal and
    // shows the current seal; nothing unless both names are given.
    void SelectSealItem(const QString& provider, const QString& seal);
    // Shows the record's picture in the preview; nothing without one.
    void OnUpdateSealPic(const SealInfo* seal);

private slots:
    void on_treeView_clicked(const QModelIndex& index);
    void on_pushButton_ok_clicked(bool checked);
    void on_pushButton_canel_clicked();
    void on_checkBox_pageseal_clicked();
    void on_radioButton_Angle0_clicked();
    void on_radioButton_Angle90_clicked();
    void on_radioButton_Angle180_clicked();
    void on_radioButton_Angle270_clicked();

private:
    void SetRotation(int degrees);

    IQD_App* m_app;
    QStandardItemModel* m_model = nullptr;
    CQD_Seal_Instance* m_module;
    QImage m_preview;
    bool m_pageSeal = false;
    QString m_providerName;
    QString m_sealName;
    QString m_userId;
    int m_rotation = 0;
    bool m_isOfd = false;
    bool m_fineAdjust = false;
    std::unique_ptr<Ui::CSeal_SealSelectDlg> m_ui;
};

/*
 * Lets the user pick a seal from a tree of providers and shows its picture. The constructor fills
 * the tree through the shared CSeal_Sign service and then shows or hides the options by the kind
 * of the active document. A click on a seal row stores the two names, and SelectSealItem makes
 * that seal current in the service and passes its record to OnUpdateSealPic. A change of rotation
 * takes the same path again to redraw the preview. The OK slot refuses an empty choice and
 * otherwise settles the values that the caller reads after acceptance.
 */
#include "seal/CSeal_SealSelectDlg.h"

#include <algorithm>
#include <cmath>

#include <QPixmap>
#include <QStandardItemModel>
#include <QTransform>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "ui_CSeal_SealSelectDlg.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");

}  // namespace

CSeal_SealSelectDlg::CSeal_SealSelectDlg(IQD_App* app, const QString& userId, bool pageSealAllowed, QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_module(CQD_Seal_Instance::From(app)),
      m_userId(userId),
      m_ui(std::make_unique<Ui::CSeal_SealSelectDlg>()) {
    // The widgets exist from here on, so this has to come before Init and before any use of the
    // controls.
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Init();
    // setChecked does not emit clicked, so the rotation slot does not run here and m_rotation is
    // set by hand.
    m_ui->radioButton_Angle0->setChecked(true);
    m_rotation = 0;
    m_fineAdjust = false;

    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    // Without an active document the dialog behaves as for a document that is not OFD and offers
    // the rotation.
    m_isOfd = document && document->GetDocType() == 2;
    if (m_isOfd) {
        for (QWidget* widget : {static_cast<QWidget*>(m_ui->label_Rotate), static_cast<QWidget*>(m_ui->radioButton_Angle0),
                                static_cast<QWidget*>(m_ui->radioButton_Angle90),
                                static_cast<QWidget*>(m_ui->radioButton_Angle180),
                                static_cast<QWidget*>(m_ui->radioButton_Angle270)})
            widget->hide();
        // The fine adjustment goes together with the cross-page seal: when the latter is not
        // allowed, neither box is offered.
        if (!pageSealAllowed) {
            m_ui->checkBox_pageseal->hide();
            m_ui->checkBox_adjust->hide();
        }
    } else {
        m_ui->checkBox_pageseal->hide();
        m_ui->checkBox_adjust->hide();
    }
    ApplyItemViewStyles({m_ui->treeView});
    ScaleWidgetForDpi(app, this, false);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// just declares that class.
CSeal_SealSelectDlg::~CSeal_SealSelectDlg() = default;

void CSeal_SealSelectDlg::Init() {
    WriteLog(QStringLiteral("CSeal_SealSelectDlg::Init begin"), kSealLog);
    m_ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new QStandardItemModel(m_ui->treeView);
    m_model->setHorizontalHeaderLabels({tr("请选择厂商图章")});
    WriteLog(QStringLiteral("CSeal_SealSelectDlg::Init UserId=") + m_userId, kSealLog);
    CQD_OESLibraryMgr* libraries = m_module ? m_module->GetOESLibraryMgr() : nullptr;
    // Returning here leaves the tree without a model, so not even the header text appears.
    if (!libraries || libraries->GetProviderCount() == 0) return;
    CSeal_Sign* sign = m_module->GetSealSign();
    for (int i = 0; i < libraries->GetProviderCount(); ++i) {
        const QString provider = libraries->GetProviderName(i);
        auto* row = new QStandardItem(provider);
        row->setData(provider, Qt::UserRole);
        m_model->appendRow(row);
        // This switches the provider of the shared service, not of a private copy. After the loop
        // the last provider is the current one, until a click on a seal switches it through
        // SelectSealItem.
        sign->SetProvider(provider, m_userId);
        QStringList userSeals;
        sign->GetUserSealNames(userSeals);
        for (int n = 0; n < sign->GetSealCount(); ++n) {
            const QString name = sign->GetSealName(n);
            // The user's list narrows the tree when a user id is set and the provider returned
            // names for it. With the seals A, B and C and the user list B, only B is added; with
            // an empty user list all three are.
            if (m_userId.isEmpty() || userSeals.isEmpty() || userSeals.contains(name))
                row->appendRow(new QStandardItem(name));
        }
    }
    // The model is attached once it is filled, and expandAll has to follow because it works on the
    // rows that the view knows.
    m_ui->treeView->setModel(m_model);
    m_ui->treeView->expandAll();
}

void CSeal_SealSelectDlg::on_treeView_clicked(const QModelIndex& index) {
    // Rows without a parent are providers. A click on one drops the earlier choice, so OK asks for
    // a seal again, although the last preview stays visible.
    if (!index.parent().isValid()) {
        m_providerName.clear();
        m_sealName.clear();
        return;
    }
    m_providerName = index.parent().data(Qt::DisplayRole).toString();
    m_sealName = index.data(Qt::DisplayRole).toString();
    SelectSealItem(m_providerName, m_sealName);
}

void CSeal_SealSelectDlg::SelectSealItem(const QString& provider, const QString& seal) {
    if (provider.isEmpty() || seal.isEmpty() || !m_module) return;
    CSeal_Sign* sign = m_module->GetSealSign();
    // The empty user id skips the query for the user's seals, which just the tree needs. If the
    // provider is already current, the call returns at once and keeps the loaded records.
    sign->SetProvider(provider, QString());
    sign->SelectSeal(seal);
    OnUpdateSealPic(sign->GetCurrentSeal().get());
}

void CSeal_SealSelectDlg::OnUpdateSealPic(const SealInfo* seal) {
    WriteLog(QStringLiteral("CSeal_SealSelectDlg::OnUpdateSealPic begin"), kSealLog);
    if (!seal) {
        WriteLog(QStringLiteral("CSeal_SealSelectDlg::OnUpdateSealPic pSealInfo is nullptr"), kSealLog);
        return;
    }
    if (seal->imageInfo.pImage.isNull()) {
        WriteLog(QStringLiteral("CSeal_SealSelectDlg::OnUpdateSealPic pSealInfo->imageInfo.pImage is nullptr"),
                 kSealLog);
        return;
    }
    m_preview = seal->imageInfo.pImage.copy();
    // The angle is applied to a fresh copy of the seal's picture, so repeated changes do not add
    // up. QTransform turns clockwise for positive angles in image coordinates, so the minus sign
    // makes 90 a quarter turn counter-clockwise.
    if (!m_isOfd) m_preview = m_preview.transformed(QTransform().rotate(-m_rotation), Qt::FastTransformation);

    QLabel* label = m_ui->label_preview;
    const QWidget* group = m_ui->groupBox_Preview;
    label->move((group->width() - label->width()) / 2, (group->height() - label->height()) / 2);

    const auto w = static_cast<unsigned>(seal->imageInfo.width);
    const auto h = static_cast<unsigned>(seal->imageInfo.height);
    // The larger of the two ratios decides, so the longer side sets the scale. A size of 400 x 200
    // in a label of 200 x 200 gives max(2, 1) = 2 and a result of 200 x 100. A factor below 1
    // enlarges a small picture.
    const float s = std::max(static_cast<float>(w) / static_cast<float>(label->width()),
                             static_cast<float>(h) / static_cast<float>(label->height()));
    // A record without a size (or with an absurd one) cannot be scaled.
    if (!(s > 0.0f) || !std::isfinite(s)) {
        WriteLog(QStringLiteral("CSeal_SealSelectDlg::OnUpdateSealPic no picture size"), kSealLog);
        return;
    }
    // The factor is single precision, the division is not: 40 / (40 / 241)
    // stays below 241 and truncates to 240.
    const int width = static_cast<int>(std::min(static_cast<double>(w) / s, 1e6));
    // The cap of 1e6 keeps the value within the range of int, since casting a larger double would
    // be undefined.
    const int height = static_cast<int>(std::min(static_cast<double>(h) / s, 1e6));
    label->setPixmap(QPixmap::fromImage(
        m_preview.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    WriteLog(QStringLiteral("CSeal_SealSelectDlg::OnUpdateSealPic end"), kSealLog);
}

void CSeal_SealSelectDlg::on_checkBox_pageseal_clicked() {
    m_pageSeal = m_ui->checkBox_pageseal->isChecked();
    if (m_pageSeal) {
        // Disabling a box does not clear its mark, so the mark is removed first; otherwise OK
        // would still read the fine adjustment as chosen. Clearing the cross-page box later
        // enables this one again without bringing the mark back.
        m_ui->checkBox_adjust->setChecked(false);
        m_ui->checkBox_adjust->setEnabled(false);
    } else {
        m_ui->checkBox_adjust->setEnabled(true);
    }
}

void CSeal_SealSelectDlg::SetRotation(int degrees) {
    m_rotation = degrees;
    // Selecting the same seal again redraws the preview with the new angle. SelectSeal does not
    // fetch a seal again once it has a picture, so this costs little. With no seal chosen the
    // angle is just stored.
    if (!m_providerName.isEmpty() && !m_sealName.isEmpty()) SelectSealItem(m_providerName, m_sealName);
}

void CSeal_SealSelectDlg::on_radioButton_Angle0_clicked() { SetRotation(0); }
void CSeal_SealSelectDlg::on_radioButton_Angle90_clicked() { SetRotation(90); }
void CSeal_SealSelectDlg::on_radioButton_Angle180_clicked() { SetRotation(180); }
void CSeal_SealSelectDlg::on_radioButton_Angle270_clicked() { SetRotation(270); }

void CSeal_SealSelectDlg::on_pushButton_ok_clicked(bool /*checked*/) {
    if (m_providerName.isEmpty() || m_sealName.isEmpty()) {
        ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, tr("请选择一个电子印章!\n"), kIconWarning);
        return;
    }
    // OFD documents take the fine adjustment here, while m_pageSeal was already set by its own
    // slot. For other documents the buttons are read once more, so the result follows the one that
    // is checked.
    if (m_isOfd) {
        m_fineAdjust = m_ui->checkBox_adjust->isChecked();
    } else if (m_ui->radioButton_Angle0->isChecked()) {
        m_rotation = 0;
    } else if (m_ui->radioButton_Angle90->isChecked()) {
        m_rotation = 90;
    } else if (m_ui->radioButton_Angle180->isChecked()) {
        m_rotation = 180;
    } else if (m_ui->radioButton_Angle270->isChecked()) {
        m_rotation = 270;
    }
    accept();
}

void CSeal_SealSelectDlg::on_pushButton_canel_clicked() {
    // The dialog is closed first, and then the active document window, if there is one, gets the
    // "Hand" tool back.
    reject();
    IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
    if (IQD_ChildFrame* child = frame ? frame->GetActiveChildFrame() : nullptr)
        child->SetCurrentTool(QStringLiteral("Hand"));
}

// The annotation property manager: owns the property dialog "标注属性"
// (made on first use as a child of the main window, which deletes it at
// exit) and shows, hides and loads it. It also keeps the dialog from ever
// holding an annotation object that is gone: an object about to be
// released, or a document that closes or loses focus, sends the dialog to
// its empty page. GUI thread only.
#pragma once

#include <functional>

#include <QColor>
#include <QPointer>

#include "annot/IQD_AnnotPropertyMgr.h"

class CQD_AnnotPropertyWidget;
class IQD_App;
class IQD_Base_Document;
class QWidget;

class CQD_AnnotPropertyMgr final : public IQD_AnnotPropertyMgr {
public:
    explicit CQD_AnnotPropertyMgr(IQD_App* app) : m_app(app) {}
    virtual ~CQD_AnnotPropertyMgr();
    CQD_AnnotPropertyMgr(const CQD_AnnotPropertyMgr&) = delete;
    CQD_AnnotPropertyMgr& operator=(const CQD_AnnotPropertyMgr&) = delete;

    void ShowAnnotProperties(IQD_Annot* annot) override;
    void HideAnnotProperties() override;
    bool IsAnnotPropertiesVisible() override;

    // The colour chooser of the dialog (its default: Qt's colour dialog).
    void SetColorChooser(std::function<QColor(const QColor&, QWidget*)> chooser);
    // The dialog, made when first asked for.
    CQD_AnnotPropertyWidget* GetWidget();
    // The object is about to be released.
    void ForgetAnnot(IQD_Annot* annot);
    // The document closes or is no longer the active one.
    void ForgetDocument(IQD_Base_Document* document);

private:
    IQD_App* m_app;
    QPointer<CQD_AnnotPropertyWidget> m_widget;
    bool m_ownsWidget = false;
    std::function<QColor(const QColor&, QWidget*)> m_chooser;
};

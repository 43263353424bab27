// The annotation property manager: shows the property dialog "标注属性" for
// an annotation, or its empty page for none. The annotation module installs
// it in the application (IQD_App::SetAnnotPropertyMgr). GUI thread only.
#pragma once

class IQD_Annot;

class IQD_AnnotPropertyMgr {
public:
    // Null: a shown dialog goes to its empty page, a hidden one stays hidden.
    // Otherwise the dialog is shown and loads the annotation.
    virtual void ShowAnnotProperties(IQD_Annot* annot) = 0;
    virtual void HideAnnotProperties() = 0;
    virtual bool IsAnnotPropertiesVisible() = 0;

protected:
    ~IQD_AnnotPropertyMgr() = default;
};

// The module "OFD_OPG": it makes OPG files openable through its file-type
// controller for ".opg", which opens the OPG document and shows it in a new
// OPG window (in list mode) in the main window's document area.
//
// GUI thread only. The module owns its controller, which the application
// keeps registered without owning it.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_FileTypeControl.h"

class IQD_App;

class CQD_OPG_FileTypeControl final : public IQD_FileTypeControl {
public:
    explicit CQD_OPG_FileTypeControl(IQD_App* app);

    int GetFilterCount() override { return 1; }
    FileFilterItem* GetFilterInfo(int index) override;
    // A path whose suffix is "opg" in any letter case; never a path
    // without a suffix.
    bool GetFilterForFile(const QString& path, bool& isPackage) override;
    bool OpenFromMemory(const char* /*data*/, qint64 /*size*/, const QString& /*title*/) override { return false; }
    // False, with no window or document left behind, when the file is no
    // OPG package or none of its components loads, or the document area is
    // full.
    bool OpenDocument(const QString& path, QIODevice* device = nullptr) override;
    bool CanSaveAs(const QString& /*suffix*/, IQD_Base_Document* /*document*/) override { return false; }
    bool SaveAs(const QString& /*path*/) override { return false; }
    bool IsOwnSuffix(const QString& suffix) override;

private:
    IQD_App* m_app;
    FileFilterItem m_item;
};

class CQD_OPG_Instance final : public IQD_Instance {
public:
    explicit CQD_OPG_Instance(IQD_App* app);
    ~CQD_OPG_Instance() override;

    QString GetName() override { return QStringLiteral("OFD_OPG"); }
    CQD_OPG_FileTypeControl* GetFileTypeControl() const { return m_control.get(); }

private:
    std::unique_ptr<CQD_OPG_FileTypeControl> m_control;
};

// The drawing module "OFD_Graphic": it files the soft pen (tool and
// handler) and the eraser with the OFD provider and the annotation handler
// manager (the other drawing kinds are filed with the annotation module,
// RegisterGraphicAnnots), hears the document events that end a soft-pen
// drawing or let the eraser draw its edits, and serves the ribbon's drawing
// commands 10501-10545 as the command set "OFD_Graphic": each chooses its
// drawing tool, the soft pen's size (at most 400 % zoom) or colour. The
// commands are enabled for an active OFD document that allows annotating
// and editing. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"
#include "docview/IQD_OFD_DocEventHandler.h"

class IQD_App;

// The module's document events: a pending soft-pen drawing becomes its
// annotation before its document changes state or scale; the eraser draws
// its edited pictures while a page renders.
class CQD_Graphic_DocEventHandler : public IQD_OFD_DocEventHandler {
public:
    explicit CQD_Graphic_DocEventHandler(IQD_App* app) : m_app(app) {}

    void OnDocumentOpened(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnDocumentClosing(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnDocumentSaving(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnDocumentActivated(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnReserved9(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnDocumentDeactivated(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnZoomChanged(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnLayoutChanged(IQD_Base_Document*) override { CommitSoftPen(); }
    void OnPageVisibilityChanged(int pageIndex, XK::CRipContext* context) override;

private:
    void CommitSoftPen();

    IQD_App* m_app;
};

class CQD_Graphical_Instance : public IQD_Instance {
public:
    explicit CQD_Graphical_Instance(IQD_App* app);
    ~CQD_Graphical_Instance() override;
    CQD_Graphical_Instance(const CQD_Graphical_Instance&) = delete;
    CQD_Graphical_Instance& operator=(const CQD_Graphical_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Graphic"); }

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_Graphic_DocEventHandler> m_events;
};

// The command set's callbacks.
bool GraphicOnCommand(IQD_App* app, int id);
bool GraphicIsCommandChecked(IQD_App* app, int id);
// ProofReadIsCommandEnabled: an active OFD document that allows annotating
// (32) and editing (8).
bool GraphicIsCommandEnabled(IQD_App* app, int id);

// The proof-reading module "OFD_ProofRead": at start-up it files the
// proof-reading tools with the OFD provider and the handlers of their
// marks with the annotation handler manager, in the order of its one table
// (each tool right after the one before, each handler right after its
// tool), and serves the twelve commands 10523-10534 of the ribbon's group
// "批注" as the command set "OFD_ProofRead": each makes its tool current and
// shows checked while that tool is current. The commands are enabled for
// an active OFD document that allows annotating and editing, so never for
// a PDF. A command whose tool is not filed does nothing and its item shows
// disabled.
//
// It registers no panel and one document-event handler (a document's
// deactivation ends the transfer tool's waiting in it); the provider and
// the manager own what it files. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"

class IQD_OFD_DocEventHandler;

class IQD_App;

class CQD_ProofRead_Instance : public IQD_Instance {
public:
    explicit CQD_ProofRead_Instance(IQD_App* app);
    ~CQD_ProofRead_Instance() override;
    CQD_ProofRead_Instance(const CQD_ProofRead_Instance&) = delete;
    CQD_ProofRead_Instance& operator=(const CQD_ProofRead_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_ProofRead"); }

private:
    IQD_App* m_app;
    // Tells the transfer tool of a document's deactivation.
    std::unique_ptr<IQD_OFD_DocEventHandler> m_events;
};

// The command set's callbacks. The tool name of a command id of the table,
// or null.
const char* ProofReadToolOf(int id);
// False without an active document, for an id outside the table or a tool
// not filed; else the tool becomes current.
bool ProofReadOnCommand(IQD_App* app, int id);
// The current tool is the command's tool.
bool ProofReadIsCommandChecked(IQD_App* app, int id);
// An active OFD document that allows annotating (32) and editing (8),
// whatever the id: the drawing module's commands ask the same.
bool ProofReadIsCommandEnabled(IQD_App* app, int id);

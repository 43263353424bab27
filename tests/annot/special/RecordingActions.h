// An action manager for tests: records the actions handed to it (the URI
// of URI actions, the page ID of Goto destinations) instead of running
// them, so that clicks on links never ask or open anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docview/IQD_OFD_ActionMgr.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDest.h"

namespace annottest {

struct RecordingActions : IQD_OFD_ActionMgr {
    bool DoAction(IQD_ChildFrame*, XK::CAction* action) override { return Record(action); }
    bool DoAction(IQD_PageView*, XK::CAction* action) override { return Record(action); }
    bool DoActions(IQD_ChildFrame*, XK::CActions* actions, int) override {
        for (int i = 0; actions && i < actions->GetCount(); ++i) Record(actions->GetAction(i));
        return true;
    }
    bool Record(XK::CAction* action) {
        if (auto* uri = dynamic_cast<XK::CActionURI*>(action)) uris.push_back(uri->GetURI());
        if (auto* go = dynamic_cast<XK::CActionGoto*>(action); go && go->GetDest()) gotos.push_back(go->GetDest()->GetPageID());
        ++count;
        return true;
    }
    std::vector<std::wstring> uris;
    std::vector<uint32_t> gotos;
    int count = 0;
};

}  // namespace annottest

// The command sets of the annotation tools that the OFD provider keeps:
// each command makes its tool the provider's current one, while the active
// document is an OFD document that allows annotations and editing, and is
// checked while that tool is current. The tools' modules register them
// ("OFD_LinkAnnot", "OFD_TextAnnot", "OFD_FileAttachment"). GUI thread only.
#pragma once

#include "app/ui/UiCommandSet.h"

// The link tool (10515).
UiCommandSet LinkAnnotCommandSet();
// The attachment annotation tool (10546) of the attachments module.
UiCommandSet FileAttachmentCommandSet();
// The text box (10518) and callout (10519) tools.
UiCommandSet TextAnnotCommandSet();

#include "ofd/document/COutlinesDir.h"

namespace XK {

std::unique_ptr<COutline> OutlinesSplitTraits::Load(const std::string& documentKey,
                                                    XmlNodePtr root) {
    auto outline = std::make_unique<COutline>(documentKey);
    if (!outline->ParseNode(root)) return nullptr;
    return outline;
}

}  // namespace XK

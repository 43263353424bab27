// Fuzz target of a page's content part: the bytes are read as a page's
// Content.xml the way a page reads it. The first 4 KB give the page area
// through the pull reader (as the page-size scan reads them), then the
// whole part is parsed and its Area and Content (layers, text, path, image,
// composite and block objects, clips, colours, draw parameters) are read
// into the model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ofd/package/XmlLayer.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CPageArea.h"

namespace {

constexpr size_t kHead = 4096;
// Content parts in real files are far smaller; longer inputs only slow the
// search.
constexpr size_t kMaxInput = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    XK::XmlDocumentPtr area;
    if (XK::XmlReadHeadChild(data, std::min(size, kHead), "Area", "Content", area) == XK::XmlHeadChild::kFound) {
        XK::CPageArea read;
        read.Read(XK::XmlGetRootElement(area.get()));
    }
    XK::XmlDocumentPtr part(XK::XmlParseMemory(data, size));
    XK::XmlNodePtr root = XK::XmlGetRootElement(part.get());
    if (!root || XK::XmlGetNodeName(root) != "Page") return 0;
    if (XK::XmlNodePtr element = XK::XmlFindFirstChild(root, "Area")) {
        XK::CPageArea read;
        read.Read(element);
    }
    for (XK::XmlNodePtr element : XK::XmlChildElements(root, "Content")) {
        std::unique_ptr<XK::CContent> content = XK::CContent::Create();
        content->ParseNode(element);
    }
    return 0;
}

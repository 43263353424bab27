#include "ofd/seal/CDerNode.h"

#include <limits>
#include <utility>
#include <vector>

namespace XK {

namespace {

constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kContextZero = 0xA0;
constexpr uint8_t kHighTagNumber = 0x1F;

}  // namespace

// One parse run: walks the elements of a level iteratively and descends
// into constructed elements by recursion, which kMaxDepth bounds.
class CDerNode::CBuilder {
public:
    explicit CBuilder(const uint8_t* buffer) : m_buffer(buffer) {}

    // The elements of [begin, end) as a sibling chain under parent (null at
    // the top); null with Failed() set when the input is refused. A level
    // with a single stray byte at its end keeps the elements before it.
    std::unique_ptr<CDerNode> ParseLevel(int32_t begin, int32_t end, CDerNode* parent, int depth) {
        std::unique_ptr<CDerNode> head;
        CDerNode* tail = nullptr;
        int32_t p = begin;
        while (end - p >= 2) {
            std::unique_ptr<CDerNode> node = ParseElement(p, end, parent, depth);
            if (!node) return nullptr;
            p = node->m_offset + node->m_headerLength + node->m_contentLength;
            CDerNode* raw = node.get();
            if (tail)
                tail->m_nextSibling = std::move(node);
            else
                head = std::move(node);
            tail = raw;
        }
        return head;
    }

    bool Failed() const { return m_failed; }

private:
    std::unique_ptr<CDerNode> Fail() {
        m_failed = true;
        return nullptr;
    }

    // The element at p, which must end by end; p + 2 <= end.
    std::unique_ptr<CDerNode> ParseElement(int32_t p, int32_t end, CDerNode* parent, int depth) {
        const uint8_t tag = m_buffer[p];
        // The multi-octet tag form would make the next octets part of the
        // tag; seal structures never use it.
        if ((tag & kHighTagNumber) == kHighTagNumber) return Fail();

        const uint8_t first = m_buffer[p + 1];
        int32_t header = 2;
        uint64_t length = first;
        if (first & 0x80) {
            const int32_t octets = first & 0x7F;
            // 0x80 is the indefinite form, which DER forbids; more than four
            // octets cannot describe bytes that a 32-bit offset reaches.
            if (octets == 0 || octets > 4) return Fail();
            if (end - p - 2 < octets) return Fail();
            length = 0;
            for (int32_t i = 0; i < octets; ++i) length = (length << 8) | m_buffer[p + 2 + i];
            header = 2 + octets;
        }
        const int64_t available = static_cast<int64_t>(end) - p - header;
        if (length > static_cast<uint64_t>(available)) return Fail();

        std::unique_ptr<CDerNode> node(new CDerNode());
        node->m_element = m_buffer + p;
        node->m_offset = p;
        node->m_tag = tag;
        node->m_headerLength = header;
        node->m_contentLength = static_cast<int32_t>(length);
        node->m_parent = parent;

        if (tag == kSequence || tag == kContextZero) {
            if (depth + 1 > kMaxDepth) return Fail();
            const int32_t contentBegin = p + header;
            const int32_t contentEnd = contentBegin + node->m_contentLength;
            node->m_firstChild = ParseLevel(contentBegin, contentEnd, node.get(), depth + 1);
            if (m_failed) return nullptr;
        }
        return node;
    }

    const uint8_t* m_buffer;
    bool m_failed = false;
};

std::unique_ptr<CDerNode> CDerNode::Parse(const uint8_t* buffer, size_t size, LoneElement lone) {
    if (!buffer || size < 2) return nullptr;
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return nullptr;
    const auto limit = static_cast<int32_t>(size);
    CBuilder builder(buffer);
    std::unique_ptr<CDerNode> root = builder.ParseLevel(0, limit, nullptr, 0);
    if (builder.Failed() || !root) return nullptr;
    if (lone == LoneElement::kDrop && !root->m_firstChild && !root->m_nextSibling) return nullptr;
    return root;
}

CDerNode::~CDerNode() {
    std::vector<std::unique_ptr<CDerNode>> pending;
    if (m_firstChild) pending.push_back(std::move(m_firstChild));
    if (m_nextSibling) pending.push_back(std::move(m_nextSibling));
    while (!pending.empty()) {
        std::unique_ptr<CDerNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->m_firstChild) pending.push_back(std::move(node->m_firstChild));
        if (node->m_nextSibling) pending.push_back(std::move(node->m_nextSibling));
        // node now owns nothing, so its own destructor ends at once.
    }
}

const CDerNode* CDerNode::GetChild(int index) const {
    const CDerNode* child = m_firstChild.get();
    return child ? child->GetSibling(index) : nullptr;
}

const CDerNode* CDerNode::GetSibling(int count) const {
    if (count < 0) return nullptr;
    const CDerNode* node = this;
    for (int i = 0; i < count && node; ++i) node = node->m_nextSibling.get();
    return node;
}

}  // namespace XK

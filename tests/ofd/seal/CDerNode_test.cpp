/*
 * Feeds DER bytes to CDerNode::Parse and checks either the resulting tree or the refusal, which is
 * a null root. Most checks go through ParseDump, which copies the input to an exactly sized heap
 * block, parses it and renders the tree as one line of text. The other tests walk the nodes
 * directly to check offsets, parents and identifier bits. Nodes point into the parsed buffer, so
 * the tests keep that buffer alive as long as the tree. The last tests push size limits:
 * truncation at each length, deep nesting and very long sibling chains.
 */
#include "ofd/seal/CDerNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/ofd/seal/DerBuilder.h"

namespace XK {
namespace {

using test::Bytes;

// The input in a heap block of exactly its size, so that AddressSanitizer
// reports any read past the end.
struct ExactBuffer {
    // Empty input still gets a one-byte block, while size stays 0 and is what the parser is told.
    explicit ExactBuffer(const Bytes& bytes)
        : size(bytes.size()), data(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// "tag/header/content" per node, children in [], siblings joined by ",".
std::string Dump(const CDerNode* node) {
    // Siblings are walked by the loop and only children recurse, so stack use follows the nesting
    // depth, which the parser bounds. The bytes 30 03 02 01 05 give "30/2/3[02/2/1]".
    std::string out;
    for (; node; node = node->GetNextSibling()) {
        char text[32];
        std::snprintf(text, sizeof text, "%02x/%d/%d", node->GetTag(), node->GetHeaderLength(),
                      node->GetContentLength());
        if (!out.empty()) out += ",";
        out += text;
        if (node->GetFirstChild()) out += "[" + Dump(node->GetFirstChild()) + "]";
    }
    return out;
}

// The buffer is declared before the root and is therefore destroyed after it, which the nodes
// need. Dumping from the root also covers further top-level elements, since these are its
// siblings.
std::string ParseDump(const Bytes& bytes, CDerNode::LoneElement lone = CDerNode::LoneElement::kDrop) {
    ExactBuffer buffer(bytes);
    std::unique_ptr<CDerNode> root = CDerNode::Parse(buffer.data.get(), buffer.size, lone);
    return root ? Dump(root.get()) : "null";
}

TEST(CDerNode, ParsesAndRefusesByTable) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // A lone top-level element without children is dropped by default, hence "null" for the single
    // integer. The second case with five length octets is complete (length 1, one byte following),
    // so it is refused for the octet count and not for running out. The length 0xFFFFFFF0 would be
    // -16 as a signed 32-bit number and could slip under a signed bounds check.
    const Case cases[] = {
        {"no bytes", {}, "null"},
        {"one byte", {0x30}, "null"},
        {"lone integer", {0x02, 0x01, 0x05}, "null"},
        {"sequence of an integer", {0x30, 0x03, 0x02, 0x01, 0x05}, "30/2/3[02/2/1]"},
        {"two top-level elements", {0x02, 0x01, 0x01, 0x02, 0x01, 0x02}, "02/2/1,02/2/1"},
        {"stray last byte ignored", {0x30, 0x03, 0x02, 0x01, 0x07, 0xAA}, "30/2/3[02/2/1]"},
        {"context zero descended", {0xA0, 0x03, 0x02, 0x01, 0x07}, "a0/2/3[02/2/1]"},
        {"set stays a leaf", {0x30, 0x05, 0x31, 0x03, 0x02, 0x01, 0x01}, "30/2/5[31/2/3]"},
        {"octet string stays a leaf", {0x30, 0x05, 0x04, 0x03, 0x30, 0x01, 0x00}, "30/2/5[04/2/3]"},
        {"content past the buffer", {0x30, 0x05, 0x02, 0x01}, "null"},
        {"content past the enclosing element", {0x30, 0x04, 0x30, 0x05, 0x02, 0x01}, "null"},
        {"sibling past the buffer", {0x30, 0x03, 0x02, 0x01, 0x05, 0x02, 0x04, 0x01}, "null"},
        {"length octets past the buffer", {0x30, 0x82, 0x01}, "null"},
        {"five length octets", {0x30, 0x85, 0x00}, "null"},
        {"five length octets with bytes", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, "null"},
        {"length near 4 GiB", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xF0, 0x02, 0x01, 0x00}, "null"},
        {"indefinite length", {0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}, "null"},
        {"multi-octet tag", {0x1F, 0x81, 0x01, 0x00}, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseDump(c.bytes), c.want);
    }
}

// 0x82 announces two length octets, 01 00, which make 256: exactly the 128 two-byte elements added
// below. The header is the tag, the 0x82 and those two octets, 4 bytes in all.
TEST(CDerNode, LongFormLengthGivesHeaderAndContent) {
    Bytes bytes = {0x30, 0x82, 0x01, 0x00};
    for (int i = 0; i < 128; ++i) bytes.insert(bytes.end(), {0x05, 0x00});
    ExactBuffer buffer(bytes);
    std::unique_ptr<CDerNode> root = CDerNode::Parse(buffer.data.get(), buffer.size);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetHeaderLength(), 4);
    EXPECT_EQ(root->GetContentLength(), 256);
    // The content is a pointer into the caller's buffer, not a copy.
    EXPECT_EQ(root->GetContent(), buffer.data.get() + 4);
    const CDerNode* last = root->GetChild(127);
    ASSERT_TRUE(last);
    // Offsets count from the start of the buffer: 4 header bytes plus 127 preceding elements of 2
    // bytes.
    EXPECT_EQ(last->GetOffset(), 4 + 254);
    EXPECT_EQ(last->GetParent(), root.get());
    EXPECT_EQ(root->GetChild(128), nullptr);
}

// An empty SEQUENCE counts as lone too, because what matters is the absence of children and
// siblings, not the tag.
TEST(CDerNode, LoneElementKeptOnRequest) {
    EXPECT_EQ(ParseDump({0x02, 0x01, 0x05}, CDerNode::LoneElement::kKeep), "02/2/1");
    EXPECT_EQ(ParseDump({0x30, 0x00}, CDerNode::LoneElement::kKeep), "30/2/0");
    EXPECT_EQ(ParseDump({0x30, 0x00}, CDerNode::LoneElement::kDrop), "null");
}

// 0xA0 is binary 10 1 00000: class 2, constructed, number 0. The child's 0x02 is 00 0 00010: class
// 0, primitive, number 2.
TEST(CDerNode, IdentifierOctetParts) {
    ExactBuffer buffer({0xA0, 0x03, 0x02, 0x01, 0x07});
    std::unique_ptr<CDerNode> root = CDerNode::Parse(buffer.data.get(), buffer.size);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetClass(), 2);
    EXPECT_TRUE(root->IsConstructed());
    EXPECT_EQ(root->GetNumber(), 0);
    const CDerNode* child = root->GetFirstChild();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetClass(), 0);
    EXPECT_FALSE(child->IsConstructed());
    EXPECT_EQ(child->GetNumber(), 2);
    EXPECT_EQ(child->GetContent()[0], 0x07);
}

// Every proper prefix of a valid structure runs out inside some element and
// is refused; the sanitizer would catch a read past any of them.
TEST(CDerNode, EveryTruncationOfASealIsRefused) {
    const Bytes whole = test::SignatureValue(test::SealWithPicture({0x89, 'P', 'N', 'G', 1, 2, 3}));
    // The whole value must parse first, or the refusals below would prove nothing about
    // truncation.
    ASSERT_NE(ParseDump(whole), "null");
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ParseDump(Bytes(whole.begin(), whole.begin() + static_cast<long>(size))), "null");
    }
}

// Wraps an integer in the given number of SEQUENCEs. Exactly kMaxDepth wrappers are accepted and
// one more is refused; 10000 shows that far deeper input ends in a refusal too and not in stack
// exhaustion.
TEST(CDerNode, NestingBeyondTheBoundIsRefused) {
    auto nested = [](int levels) {
        Bytes bytes = test::Int({1});
        for (int i = 0; i < levels; ++i) bytes = test::Tlv(0x30, bytes);
        return bytes;
    };
    EXPECT_NE(ParseDump(nested(CDerNode::kMaxDepth)), "null");
    EXPECT_EQ(ParseDump(nested(CDerNode::kMaxDepth + 1)), "null");
    EXPECT_EQ(ParseDump(nested(10000)), "null");
}

// 300,000 siblings: neither the parse nor the destruction may recurse per
// sibling.
TEST(CDerNode, LongSiblingChainParsesAndFrees) {
    Bytes content;
    for (int i = 0; i < 300000; ++i) content.insert(content.end(), {0x05, 0x00});
    ExactBuffer buffer(test::Tlv(0x30, content));
    std::unique_ptr<CDerNode> root = CDerNode::Parse(buffer.data.get(), buffer.size);
    ASSERT_TRUE(root);
    int count = 0;
    for (const CDerNode* node = root->GetFirstChild(); node; node = node->GetNextSibling()) ++count;
    EXPECT_EQ(count, 300000);
    // Frees the chain inside the test body, while the buffer still exists, so a destructor
    // recursing per sibling would fail here.
    root.reset();
}

}  // namespace
}  // namespace XK

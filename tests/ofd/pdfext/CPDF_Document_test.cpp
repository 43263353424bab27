// PDF objects made through the CPDF_* handles, saved whole by CPDF_Creator
// and read back by MuPDF and by qpdf: the values, never the file's bytes.
#include "ofd/pdfext/CPDF_Document.h"

#include <gtest/gtest.h>

#include "PdfTestWriter.h"
#include "PdfTools.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Creator.h"

namespace XK {
namespace {

// A memory stream that refuses every write past a byte budget.
class CLimitedStream final : public IFileStream {
public:
    // The budget bounds the end position of a write, not the sum of bytes written, so rewriting an
    // earlier range uses up none of it.
    explicit CLimitedStream(size_t budget) : m_budget(budget) {}
    bool IsEOF() override { return true; }
    FileSize GetPosition() override { return 0; }
    // The size is the furthest byte any accepted write has reached; the stream starts empty and
    // never shrinks.
    FileSize GetSize() override { return static_cast<FileSize>(m_bytes.size()); }
    // Reading is stubbed out: both overloads report failure, so only code that purely writes can
    // work with this stream.
    size_t ReadBlock(void*, size_t) override { return 0; }
    bool ReadBlock(void*, FileSize, size_t, size_t*) override { return false; }
    bool WriteBlock(const void* data, FileSize offset, size_t size) override {
        // A write that would cross the budget is refused whole and leaves the bytes as they were.
        // With a budget of 100, 20 bytes at offset 90 fail because 110 is past it, while 10 bytes
        // there still fit.
        if (offset + size > m_budget) return false;
        // Growing first keeps the replace below within the string; a gap left by a write beyond
        // the end is filled with zero bytes.
        if (m_bytes.size() < offset + size) m_bytes.resize(offset + size);
        m_bytes.replace(static_cast<size_t>(offset), size, static_cast<const char*>(data), size);
        return true;
    }
    bool Flush() override { return true; }
    void* GetInnerStream() override { return nullptr; }

private:
    size_t m_budget;
    std::string m_bytes;
};

// The checks here are EXPECT, since gtest's ASSERT macros return without a value and cannot be
// used in a function that returns a string. After a failed save the caller therefore still goes on
// with whatever bytes were read.
std::string Save(CPDF_Document& doc) {
    CStreamRef out = CreateNamedMemoryStreamShared(L"out.pdf");
    CPDF_Creator creator(&doc, out.Get());
    EXPECT_TRUE(creator.Create()) << creator.GetErrorText();
    std::string bytes;
    EXPECT_TRUE(ReadWholeStream(out.Get(), bytes));
    return bytes;
}

// The local stream handle is gone when this returns, so callers rely on the document keeping hold
// of what it needs to read later. A null result means the bytes did not open.
std::unique_ptr<CPDF_Document> Reopen(const std::string& bytes) {
    CStreamRef in = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return CPDF_Document::OpenForRewrite(in.Get());
}

TEST(CPDF_Document, ObjectsOfEveryKindReadBackThroughMuPdfAndQpdf) {
    auto doc = CPDF_Document::CreateNew();
    ASSERT_TRUE(doc);
    CPDF_Dictionary page = doc->CreateNewPage(-1, {0, 0, 595.0f, 842.0f});
    ASSERT_TRUE(page);
    CPDF_Dictionary info = doc->NewDictionary();
    // Blanks, slashes and number signs cannot stand as themselves in a written PDF name, so this
    // value comes back intact only if the writer escapes them and the reader undoes it.
    ASSERT_TRUE(info.SetNameFor("Kind", "A name with blanks/and#signs"));
    ASSERT_TRUE(info.SetStringFor("Literal", "paren ( ) and \\ back"));
    // The explicit length of 3 is needed because the first byte is zero; built from the bare
    // literal, the string would be empty.
    ASSERT_TRUE(info.SetHexStringFor("Hex", std::string("\x00\xFF\x10", 3)));
    ASSERT_TRUE(info.SetIntegerFor("Count", -42));
    ASSERT_TRUE(info.SetNumberFor("Ratio", 0.25f));
    ASSERT_TRUE(info.SetBooleanFor("Flag", true));
    // The returned handle refers to the array inside the dictionary, so the later appends show up
    // in info without setting the key again.
    CPDF_Array list = info.SetNewArrayFor("List");
    ASSERT_TRUE(list.AppendInteger(7));
    ASSERT_TRUE(list.AppendName("N"));
    ASSERT_TRUE(list.AppendNumber(2.5f));
    const uint32_t infoNum = doc->AddIndirectObject(info);
    ASSERT_GT(infoNum, 0u);
    EXPECT_EQ(info.GetObjNum(), infoNum);
    EXPECT_EQ(doc->AddIndirectObject(info), infoNum);  // keeps its number
    CPDF_Stream stream = doc->NewStream("plain bytes\n");
    ASSERT_TRUE(stream);
    // A new stream already has an object number, without a call to AddIndirectObject, because a
    // PDF stream can only be an indirect object.
    ASSERT_GT(stream.GetObjNum(), 0u);
    ASSERT_TRUE(stream.GetDict().SetNameFor("Subtype", "Test"));
    ASSERT_TRUE(page.SetReferenceFor("Extra", info));
    ASSERT_TRUE(page.SetReferenceFor("Data", stream));
    EXPECT_FALSE(page.SetReferenceFor("Direct", doc->NewDictionary()));  // no number to refer to

    const std::string bytes = Save(*doc);
    EXPECT_EQ(test::QpdfCheckProblems(bytes), "");

    auto back = Reopen(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetPageCount(), 1);
    CPDF_Dictionary readPage = back->GetPageDictionary(0);
    EXPECT_EQ(readPage.GetNameFor("Type"), "Page");
    CPDF_Array box = readPage.GetArrayFor("MediaBox");
    ASSERT_EQ(box.GetCount(), 4u);
    EXPECT_FLOAT_EQ(box.GetNumberAt(2), 595.0f);
    // GetObjectFor shows the entry as stored, a reference, while GetDictFor on the next line
    // follows it to the dictionary.
    EXPECT_TRUE(readPage.GetObjectFor("Extra").IsReference());
    CPDF_Dictionary readInfo = readPage.GetDictFor("Extra");
    EXPECT_EQ(readInfo.GetNameFor("Kind"), "A name with blanks/and#signs");
    EXPECT_EQ(readInfo.GetStringFor("Literal"), "paren ( ) and \\ back");
    // Hex and literal are two spellings of one PDF string type, so the same getter reads both.
    EXPECT_EQ(readInfo.GetStringFor("Hex"), std::string("\x00\xFF\x10", 3));
    EXPECT_EQ(readInfo.GetIntegerFor("Count"), -42);
    EXPECT_FLOAT_EQ(readInfo.GetNumberFor("Ratio"), 0.25f);
    EXPECT_TRUE(readInfo.GetBooleanFor("Flag"));
    CPDF_Array readList = readInfo.GetArrayFor("List");
    ASSERT_EQ(readList.GetCount(), 3u);
    EXPECT_EQ(readList.GetIntegerAt(0), 7);
    EXPECT_EQ(readList.GetNameAt(1), "N");
    EXPECT_FLOAT_EQ(readList.GetNumberAt(2), 2.5f);
    CPDF_Stream readStream = readPage.GetStreamFor("Data");
    ASSERT_TRUE(readStream);
    std::string data;
    ASSERT_TRUE(readStream.GetData(data));
    EXPECT_EQ(data, "plain bytes\n");
    EXPECT_EQ(readStream.GetDict().GetNameFor("Subtype"), "Test");
    EXPECT_EQ(readStream.GetDict().GetIntegerFor("Length"), 12);  // MuPDF's count

    // qpdf sees the same values.
    const std::string json = test::QpdfJson(bytes);
    // The lookup uses the number handed out before saving, so it also depends on the save keeping
    // object numbers.
    const std::string infoJson = test::QpdfObject(json, infoNum);
    EXPECT_NE(infoJson.find("\"/Count\": -42"), std::string::npos) << infoJson;
    EXPECT_NE(infoJson.find("\"/Flag\": true"), std::string::npos) << infoJson;
    EXPECT_NE(infoJson.find("\"/Kind\": \"/A name with blanks/and#signs\""), std::string::npos)
        << infoJson;
    // Only the start of the array is matched in qpdf's indented output; its three elements were
    // compared one by one above.
    EXPECT_NE(infoJson.find("\"/List\": [\n"), std::string::npos) << infoJson;
}

TEST(CPDF_Document, ExistingPdfOpensForAFullRewrite) {
    const std::string source = test::SimplePdf({{200, 300}, {400, 500}});
    auto doc = Reopen(source);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetPageCount(), 2);
    CPDF_Dictionary first = doc->CreateNewPage(0, {0, 0, 100, 100});
    ASSERT_TRUE(first);
    // Inserting at index 0 moves the old pages up by one, so index 2 is now the source's second
    // page, the 400 x 500 one.
    ASSERT_TRUE(doc->GetPageDictionary(2).SetIntegerFor("Rotate", 90));
    const std::string bytes = Save(*doc);
    EXPECT_EQ(test::QpdfCheckProblems(bytes), "");
    auto back = Reopen(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetPageCount(), 3);
    EXPECT_FLOAT_EQ(back->GetPageDictionary(0).GetArrayFor("MediaBox").GetNumberAt(2), 100.0f);
    // The width of 200 identifies the source's first page, now second: the new page went in front
    // of it and replaced nothing.
    EXPECT_FLOAT_EQ(back->GetPageDictionary(1).GetArrayFor("MediaBox").GetNumberAt(2), 200.0f);
    EXPECT_EQ(back->GetPageDictionary(2).GetIntegerFor("Rotate"), 90);
}

TEST(CPDF_Document, DamagedOrEncryptedInputDoesNotOpen) {
    std::string error;
    CStreamRef junk = CreateMemoryStreamCopy("not a pdf", 9);
    EXPECT_FALSE(CPDF_Document::OpenForRewrite(junk.Get(), &error));
    const std::string locked = test::RewritePdf(test::SimplePdf({{100, 100}}), test::PdfCipher::kAes128, "pw");
    // Without this check an empty result from the tool would also fail to open, and the refusal
    // would say nothing about encryption.
    ASSERT_FALSE(locked.empty());
    CStreamRef in = CreateMemoryStreamCopy(locked.data(), locked.size());
    EXPECT_FALSE(CPDF_Document::OpenForRewrite(in.Get(), &error));
    // The same string was passed to the junk attempt before, so the exact match shows that this
    // call sets its own text.
    EXPECT_EQ(error, "the document is encrypted");
    EXPECT_FALSE(CPDF_Document::OpenForRewrite(nullptr, &error));
}

TEST(CPDF_Creator, FailingOutputStreamFailsTheSave) {
    auto doc = CPDF_Document::CreateNew();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->CreateNewPage(-1, {0, 0, 100, 100}));
    // The 20000-byte body is there to carry the file past 4096, the largest budget that has to
    // fail.
    ASSERT_TRUE(doc->NewStream(std::string(20000, 'x')));
    // A budget of 0 refuses the very first byte, and the larger ones let the save start and then
    // break it partway.
    for (size_t budget : {size_t{0}, size_t{100}, size_t{4096}}) {
        SCOPED_TRACE(budget);
        IFileStream* raw = new CLimitedStream(budget);
        CStreamRef out = CStreamRef::Adopt(raw);
        CPDF_Creator creator(doc.get(), out.Get());
        EXPECT_FALSE(creator.Create());
        EXPECT_FALSE(creator.GetErrorText().empty());
    }
    // The same document is saved again after three failed attempts, now with 1048576 bytes of
    // room, so a failed save must leave it fit for another.
    IFileStream* roomy = new CLimitedStream(1 << 20);
    CStreamRef out = CStreamRef::Adopt(roomy);
    CPDF_Creator creator(doc.get(), out.Get());
    EXPECT_TRUE(creator.Create()) << creator.GetErrorText();
}

}  // namespace
}  // namespace XK

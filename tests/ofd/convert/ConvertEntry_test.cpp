#include "ofd/convert/ConvertEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ofd/convert/ConverterTable.h"
#include "ofd/convert/PageRange.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "tests/ofd/convert/ConvertTestSupport.h"

namespace XK {
namespace {

using test::Record;

// The spare slot the recording converter is filed in.
constexpr int32_t kSpare = kConvertOfdToPdf;

std::wstring Wide(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

struct ProgressLog {
    ConvertOptions* options = nullptr;
    int32_t cancelAt = 0;  // sets Cancel when current reaches it
};

void NoteProgress(void* userData, int32_t total, int32_t current) {
    auto* log = static_cast<ProgressLog*>(userData);
    Record().progress.emplace_back(total, current);
    if (log && log->cancelAt == current) log->options->Cancel = 1;
}

struct RangeCase {
    const char* name;
    int32_t type;
    int pages;
    int32_t first;
    int32_t last;
    bool cancelBefore;
    int32_t cancelAtProgress;
    bool failFinish;
    bool want;
    std::vector<int32_t> wantPages;
};

const RangeCase kRangeCases[] = {
    {"type 3", 3, 3, -1, -1, false, 0, false, false, {}},
    {"type 8", 8, 3, -1, -1, false, 0, false, false, {}},
    {"type -1", -1, 3, -1, -1, false, 0, false, false, {}},
    {"all of 3", kSpare, 3, -1, -1, false, 0, false, true, {0, 1, 2}},
    {"0..0 of 1", kSpare, 1, 0, 0, false, 0, false, true, {0}},
    {"last 5 of 3", kSpare, 3, -1, 5, false, 0, false, true, {0, 1, 2}},
    {"1..1 of 3", kSpare, 3, 1, 1, false, 0, false, true, {1}},
    {"2..1", kSpare, 3, 2, 1, false, 0, false, false, {}},
    {"first 4 of 3", kSpare, 3, 4, -1, false, 0, false, false, {}},
    {"cancelled before", kSpare, 3, -1, -1, true, 0, false, true, {}},
    {"cancelled at 2 of 3", kSpare, 3, -1, -1, false, 2, false, true, {0, 1}},
    {"Finish fails", kSpare, 3, -1, -1, false, 0, true, false, {0, 1, 2}},
};

void ExpectRecord(const RangeCase& c) {
    EXPECT_EQ(Record().pages, c.wantPages);
    if (c.type != kSpare) {
        EXPECT_TRUE(Record().calls.empty());
        return;
    }
    // Open and Convert always run here; Finish exactly when Convert succeeded.
    const bool converted = c.want || c.failFinish;
    std::vector<std::string> calls = {"Open", "Convert"};
    if (converted) calls.push_back("Finish");
    EXPECT_EQ(Record().calls, calls);
    // Progress follows the Cancel test: (total, 1..) for the pages converted.
    ConvertOptions range;
    range.SetPageRange(c.first, c.last);
    const std::optional<PageRange> resolved = ResolvePageRange(range, c.pages);
    std::vector<std::pair<int32_t, int32_t>> progress;
    for (size_t i = 0; i < c.wantPages.size(); ++i)
        progress.emplace_back(resolved ? resolved->Count() : 0, static_cast<int32_t>(i + 1));
    EXPECT_EQ(Record().progress, progress);
}

ConvertOptions OptionsFor(const RangeCase& c, ProgressLog& log) {
    ConvertOptions options;
    options.Type = c.type;
    options.SetPageRange(c.first, c.last);
    options.Cancel = c.cancelBefore ? 1 : 0;
    options.Progress = &NoteProgress;
    options.UserData = &log;
    return options;
}

TEST(ConvertEntry, StreamsByTypeAndRange) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        Record() = test::ConverterRecord{};
        Record().failFinish = c.failFinish;
        ProgressLog log;
        ConvertOptions options = OptionsFor(c, log);
        log.options = &options;
        log.cancelAt = c.cancelAtProgress;
        const std::string text = "pages=" + std::to_string(c.pages);
        CStreamRef input = CreateMemoryStreamCopy(text.data(), text.size());
        CStreamRef output = CreateNamedMemoryStreamShared(L"out");
        EXPECT_EQ(ConvertStreams(input.Get(), output.Get(), &options, false), c.want);
        ExpectRecord(c);
        // A type without a converter leaves the output untouched.
        if (c.type != kSpare) {
            EXPECT_EQ(output->GetSize(), 0);
        }
        if (c.want) {
            EXPECT_EQ(output->GetSize(), 8192);
        }
    }
}

TEST(ConvertEntry, FilesByTypeAndRangeLeaveOutputOnlyOnSuccess) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "over an existing file" : "new file");
            test::CTempFolder folder;
            test::WriteFile(folder / "in.txt", "pages=" + std::to_string(c.pages));
            const std::string old = "old output, kept whole";
            if (existing) test::WriteFile(folder / "out.pdf", old);
            Record() = test::ConverterRecord{};
            Record().failFinish = c.failFinish;
            ProgressLog log;
            ConvertOptions options = OptionsFor(c, log);
            log.options = &options;
            log.cancelAt = c.cancelAtProgress;
            EXPECT_EQ(ConvertFile(Wide(folder / "in.txt"), Wide(folder / "out.pdf"), &options), c.want);
            ExpectRecord(c);
            if (c.want) {
                EXPECT_EQ(test::ReadFile(folder / "out.pdf"), std::string(8192, 'x'));
            } else if (existing) {
                EXPECT_EQ(test::ReadFile(folder / "out.pdf"), old);
            }
            // Nothing else is left beside: no temporary file, no empty output.
            const std::vector<std::string> want =
                (c.want || existing) ? std::vector<std::string>{"in.txt", "out.pdf"} : std::vector<std::string>{"in.txt"};
            EXPECT_EQ(folder.Names(), want);
        }
    }
}

TEST(ConvertEntry, FinishOverAFailingStreamIsAFailure) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    int destroyed = 0;
    IFileStream* output = test::CCountingStream::Create(&destroyed, 4096);
    ConvertOptions options;
    options.Type = kSpare;
    CStreamRef input = CreateMemoryStreamCopy("pages=2", 7);
    EXPECT_FALSE(ConvertStreams(input.Detach(), output, &options, true));
    EXPECT_EQ(Record().calls, (std::vector<std::string>{"Open", "Convert", "Finish"}));
    EXPECT_EQ(destroyed, 1);  // handed over: released by the call
}

// A full disk after 4 KB: the file's writes fail inside Finish, and the
// target keeps what it held.
TEST(ConvertEntry, AFullDiskInFinishLeavesTheTargetAsItWas) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "new file");
        test::CTempFolder folder;
        test::WriteFile(folder / "in.txt", "pages=3");
        if (existing) test::WriteFile(folder / "out.pdf", "old");
        ConvertOptions options;
        options.Type = kSpare;
        Record() = test::ConverterRecord{};
        SetFileWriteLimitForTesting(4096);
        const bool converted = ConvertFile(Wide(folder / "in.txt"), Wide(folder / "out.pdf"), &options);
        SetFileWriteLimitForTesting(-1);
        EXPECT_FALSE(converted);
        EXPECT_EQ(Record().calls, (std::vector<std::string>{"Open", "Convert", "Finish"}));
        const std::vector<std::string> left =
            existing ? std::vector<std::string>{"in.txt", "out.pdf"} : std::vector<std::string>{"in.txt"};
        EXPECT_EQ(folder.Names(), left);
        if (existing) {
            EXPECT_EQ(test::ReadFile(folder / "out.pdf"), "old");
        }
    }
}

TEST(ConvertEntry, RefusedCallsWriteNothingAndReleaseTheInput) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    test::CTempFolder folder;
    test::WriteFile(folder / "in.txt", "pages=3");
    ConvertOptions options;
    options.Type = kSpare;
    const std::wstring in = Wide(folder / "in.txt");

    // The same file as input and output, by its path, another spelling, a
    // link or a second name.
    std::filesystem::create_symlink(folder / "in.txt", folder / "link.txt");
    std::filesystem::create_hard_link(folder / "in.txt", folder / "hard.txt");
    for (const std::string name : {"in.txt", "./in.txt", "link.txt", "hard.txt"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path out = name == "./in.txt" ? folder.Path() / "." / "in.txt" : folder / name;
        EXPECT_FALSE(ConvertFile(in, Wide(out), &options));
        EXPECT_EQ(test::ReadFile(folder / "in.txt"), "pages=3");
    }
    EXPECT_TRUE(Record().calls.empty());

    EXPECT_FALSE(ConvertFile(in, Wide(folder / "out.pdf"), nullptr));
    // A link at the target to another file is refused, never written through.
    test::WriteFile(folder / "other.txt", "other");
    std::filesystem::create_symlink(folder / "other.txt", folder / "to-other.pdf");
    EXPECT_FALSE(ConvertFile(in, Wide(folder / "to-other.pdf"), &options));
    EXPECT_EQ(test::ReadFile(folder / "other.txt"), "other");
    std::filesystem::remove(folder / "to-other.pdf");
    std::filesystem::remove(folder / "other.txt");
    EXPECT_FALSE(ConvertFile(Wide(folder / "missing.txt"), Wide(folder / "out.pdf"), &options));
    EXPECT_FALSE(ConvertFile(Wide(folder.Path()), Wide(folder / "out.pdf"), &options));  // a folder
    // An output folder nobody may write to (root included: no write bit).
    std::filesystem::create_directory(folder / "locked");
    ::chmod((folder / "locked").c_str(), 0555);
    EXPECT_FALSE(ConvertFile(in, Wide(folder / "locked" / "out.pdf"), &options));
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "locked", ec));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"hard.txt", "in.txt", "link.txt", "locked"}));
    EXPECT_TRUE(Record().calls.empty());

    // Streams: a null record or stream takes nothing and releases what was
    // handed over.
    int destroyed = 0;
    EXPECT_FALSE(ConvertStreams(test::CCountingStream::Create(&destroyed),
                                test::CCountingStream::Create(&destroyed), nullptr, true));
    EXPECT_FALSE(ConvertStreams(test::CCountingStream::Create(&destroyed), nullptr, &options, true));
    EXPECT_EQ(destroyed, 3);
}

// The caller's references: kept and usable when not handed over, exactly
// one taken when handed over.
TEST(ConvertEntry, StreamReferencesReturnToWhatTheCallerGave) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    ConvertOptions options;
    options.Type = kSpare;
    for (const int32_t type : {kSpare, 3}) {
        SCOPED_TRACE(type);
        options.Type = type;
        int inputGone = 0, outputGone = 0;
        auto* input = test::CCountingStream::Create(&inputGone);
        input->WriteBlock("pages=2", 7);
        auto* output = test::CCountingStream::Create(&outputGone);
        EXPECT_EQ(ConvertStreams(input, output, &options, false), type == kSpare);
        EXPECT_EQ(inputGone + outputGone, 0);
        EXPECT_EQ(output->Bytes().size(), type == kSpare ? 8192u : 0u);  // still usable
        EXPECT_TRUE(output->WriteBlock("!", 1));

        // Three references each; the call takes one of each.
        input->Retain();
        input->Retain();
        output->Retain();
        output->Retain();
        ConvertStreams(input, output, &options, true);
        input->Release();
        output->Release();
        EXPECT_EQ(inputGone + outputGone, 0);
        input->Release();
        output->Release();
        EXPECT_EQ(inputGone, 1);
        EXPECT_EQ(outputGone, 1);
    }
}

// Type 1 is one function: no range, no Progress, no Cancel.
bool g_imagesCalled = false;
bool ConvertToImages(IFileStream* input, IFileStream* output) {
    g_imagesCalled = true;
    return input && output && output->WriteBlock("OFD", 3);
}

TEST(ConvertEntry, TypeOneIgnoresRangeProgressAndCancel) {
    ConverterSlot images;
    images.convertStreams = &ConvertToImages;
    test::CScopedSlot slot(kConvertPdfToOfdImages, images);
    ConvertOptions options;
    options.Type = kConvertPdfToOfdImages;
    options.SetPageRange(2, 1);
    options.Cancel = 1;
    options.Progress = &NoteProgress;
    CStreamRef input = CreateMemoryStreamCopy("%PDF", 4);
    CStreamRef output = CreateNamedMemoryStreamShared(L"out");
    g_imagesCalled = false;
    EXPECT_TRUE(ConvertStreams(input.Get(), output.Get(), &options, false));
    EXPECT_TRUE(g_imagesCalled);
    EXPECT_TRUE(Record().progress.empty());
    EXPECT_EQ(output->GetSize(), 3);
    // A document cannot go through a function of streams.
    test::OpenedPackageFixture opened(test::PagesPackage(1));
    EXPECT_FALSE(ConvertDocumentToStream(opened.document, output.Get(), &options, false));
}

TEST(ConvertEntry, DocumentsByRange) {
    test::CScopedSlot slot(kSpare, test::RecordingSlot());
    struct Case {
        int pages;
        int32_t first, last;
        bool want;
        std::vector<int32_t> wantPages;
    };
    const Case cases[] = {{3, -1, -1, true, {0, 1, 2}}, {1, 0, 0, true, {0}},  {3, -1, 5, true, {0, 1, 2}},
                          {3, 2, 1, false, {}},         {3, 4, -1, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " of " + std::to_string(c.pages));
        test::CTempFolder folder;
        test::WriteFile(folder / "doc.ofd", test::PagesPackage(c.pages));
        std::unique_ptr<CParser> parser(CreateParser(Wide(folder / "doc.ofd")));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        Record() = test::ConverterRecord{};
        ConvertOptions options;
        options.Type = kSpare;
        options.SetPageRange(c.first, c.last);
        EXPECT_EQ(ConvertDocument(document, Wide(folder / "out.pdf"), &options), c.want);
        EXPECT_EQ(Record().pages, c.wantPages);
        // An attached converter is not opened.
        EXPECT_EQ(Record().calls.front(), "Convert");
        EXPECT_EQ(std::filesystem::exists(folder / "out.pdf"), c.want);

        // Never over the package the document reads.
        const std::string package = test::ReadFile(folder / "doc.ofd");
        EXPECT_FALSE(ConvertDocument(document, Wide(folder / "doc.ofd"), &options));
        EXPECT_EQ(test::ReadFile(folder / "doc.ofd"), package);
        EXPECT_FALSE(ConvertDocument(nullptr, Wide(folder / "x.pdf"), &options));
        EXPECT_FALSE(ConvertDocument(document, Wide(folder / "x.pdf"), nullptr));
        EXPECT_FALSE(std::filesystem::exists(folder / "x.pdf"));
        // Types that convert no open document.
        options.Type = kConvertPdfToOfd;
        EXPECT_FALSE(ConvertDocument(document, Wide(folder / "x.pdf"), &options));
        EXPECT_FALSE(std::filesystem::exists(folder / "x.pdf"));
    }
}

// ---- type 4: the page-object writer over the first document -------------

struct MakerRecord {
    std::vector<std::string> calls;
    int pages = -1;
    int buildResult = 0;
    int finishResult = 0;
    int destroyedOutputs = 0;
};
MakerRecord g_maker;

class CRecordingMaker final : public IPDFMaker {
public:
    explicit CRecordingMaker(CDocument* document) { g_maker.pages = document->GetPageCount(); }
    int SetOutput(IFileStream* stream) override {
        g_maker.calls.push_back("SetOutput");
        m_output = CStreamRef::Share(stream);
        return m_output ? 0 : -1;
    }
    int Build() override {
        g_maker.calls.push_back("Build");
        return g_maker.buildResult;
    }
    int Finish() override {
        g_maker.calls.push_back("Finish");
        const bool written = m_output->WriteBlock("%PDF-1.7\n", 9);
        m_output.Reset();
        return written ? g_maker.finishResult : -1;
    }

private:
    CStreamRef m_output;
};

std::unique_ptr<IPDFMaker> MakeRecordingMaker(CDocument* document, const ConvertOptions&) {
    return std::make_unique<CRecordingMaker>(document);
}

TEST(ConvertEntry, PageObjectWriterOverThePackage) {
    test::CTempFolder folder;
    test::WriteFile(folder / "doc.ofd", test::PagesPackage(2));
    ConvertOptions options;
    options.Type = kConvertOfdToPdfObjects;
    // Without its writer the type fails and leaves nothing.
    {
        ConverterSlot empty;
        test::CScopedSlot slot(kConvertOfdToPdfObjects, empty);
        EXPECT_FALSE(ConvertFile(Wide(folder / "doc.ofd"), Wide(folder / "out.pdf"), &options));
        EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
        test::OpenedPackageFixture opened(test::PagesPackage(1));
        EXPECT_EQ(CreatePDFMaker(opened.document, options), nullptr);
    }
    ConverterSlot writer;
    writer.makePdfMaker = &MakeRecordingMaker;
    test::CScopedSlot slot(kConvertOfdToPdfObjects, writer);
    EXPECT_EQ(CreatePDFMaker(nullptr, options), nullptr);
    struct Case {
        const char* name;
        int build, finish;
        bool want;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"built", 0, 0, true, {"SetOutput", "Build", "Finish"}},
        {"Build fails", -1, 0, false, {"SetOutput", "Build"}},
        {"Finish fails", 0, -1, false, {"SetOutput", "Build", "Finish"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_maker = MakerRecord{};
        g_maker.buildResult = c.build;
        g_maker.finishResult = c.finish;
        std::filesystem::remove(folder / "out.pdf");
        EXPECT_EQ(ConvertFile(Wide(folder / "doc.ofd"), Wide(folder / "out.pdf"), &options), c.want);
        EXPECT_EQ(g_maker.calls, c.calls);
        EXPECT_EQ(g_maker.pages, 2);
        EXPECT_EQ(std::filesystem::exists(folder / "out.pdf"), c.want);
    }
    // An input that is no package: nothing is made.
    g_maker = MakerRecord{};
    test::WriteFile(folder / "bad.ofd", "not a zip");
    EXPECT_FALSE(ConvertFile(Wide(folder / "bad.ofd"), Wide(folder / "bad.pdf"), &options));
    EXPECT_TRUE(g_maker.calls.empty());
    // An open document: the same writer, no package opened.
    test::OpenedPackageFixture opened(test::PagesPackage(3));
    CStreamRef output = CreateNamedMemoryStreamShared(L"out");
    EXPECT_TRUE(ConvertDocumentToStream(opened.document, output.Get(), &options, false));
    EXPECT_EQ(g_maker.pages, 3);
    EXPECT_EQ(output->GetSize(), 9);
}

TEST(ConvertEntry, EmptySlotsAreReported) {
    EXPECT_FALSE(HasConverter(kConvertNone));
    EXPECT_FALSE(HasConverter(8));
    EXPECT_FALSE(HasConverter(-1));
    // Type 3 cannot be filled.
    ConverterSlot slot = test::RecordingSlot();
    SetConverterSlotForTesting(kConvertNone, slot);
    EXPECT_FALSE(HasConverter(kConvertNone));
    test::CScopedSlot spare(kSpare, slot);
    EXPECT_TRUE(HasConverter(kSpare));
}

}  // namespace
}  // namespace XK

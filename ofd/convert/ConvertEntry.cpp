#include "ofd/convert/ConvertEntry.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "ofd/convert/CESealProvider.h"
#include "ofd/convert/ConverterTable.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"

namespace XK {
namespace {

CStreamRef TakeStream(IFileStream* stream, bool handedOver) {
    return handedOver ? CStreamRef::Adopt(stream) : CStreamRef::Share(stream);
}

// Open, Convert and Finish, each only after the one before succeeded.
bool RunConverter(std::unique_ptr<CConverter> converter) {
    return converter && converter->Open() && converter->Convert() && converter->Finish();
}

// A converter given an open document skips Open.
bool RunAttachedConverter(std::unique_ptr<CConverter> converter) {
    return converter && converter->Convert() && converter->Finish();
}

bool RunPdfMaker(CDocument* document, CStreamRef output, const ConvertOptions& options) {
    std::unique_ptr<IPDFMaker> maker = CreatePDFMaker(document, options);
    if (!maker || maker->SetOutput(output.Get()) != 0) return false;
    output.Reset();  // the writer holds its own reference now
    return maker->Build() == 0 && maker->Finish() == 0;
}

// Type 4 over a package stream: the package is opened with seal pictures
// from the seal data and closed before returning; the provider outlives it.
bool RunPdfMakerOnPackage(CStreamRef input, CStreamRef output, const ConvertOptions& options) {
    CESealProvider sealPictures;
    std::unique_ptr<CParser> parser(CreateParserFromStream(input.Detach(), &sealPictures));
    if (!parser) return false;
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    if (!document) return false;
    const bool converted = RunPdfMaker(document, std::move(output), options);
    parser.reset();
    return converted;
}

bool RunStreams(CStreamRef input, CStreamRef output, const ConvertOptions& options) {
    const ConverterSlot slot = FindConverterSlot(options.Type);
    if (slot.makePdfMaker) return RunPdfMakerOnPackage(std::move(input), std::move(output), options);
    if (slot.convertStreams) return slot.convertStreams(input.Get(), output.Get());
    if (slot.makeForStreams) return RunConverter(slot.makeForStreams(std::move(input), std::move(output), options));
    return false;
}

// Whether two paths name one file: the same path, or (both existing) the
// same device and inode, as a link or a second name gives.
bool IsSameFile(const std::wstring& a, const std::wstring& b) {
    const std::filesystem::path first = std::filesystem::path(WideToUtf8(a)).lexically_normal();
    const std::filesystem::path second = std::filesystem::path(WideToUtf8(b)).lexically_normal();
    if (first == second) return true;
    std::error_code ec;
    if (std::filesystem::weakly_canonical(first, ec) == std::filesystem::weakly_canonical(second, ec) && !ec)
        return true;
    struct stat one {}, two {};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// The path of the package file a document reads; empty for a package in
// memory.
std::wstring PackageFileOf(CDocument* document) {
    CParser* parser = document->GetParser();
    CPackageArchive* archive = parser ? parser->GetArchive() : nullptr;
    auto* file = archive ? dynamic_cast<CFileStream*>(archive->GetSourceStream()) : nullptr;
    return file ? file->GetName() : std::wstring();
}

// Runs write over a new file beside target (CSafeFile: every write checked,
// flushed, the target never written through a link) and puts it in place
// only when write succeeded; otherwise the file goes and target stays as it
// was.
template <typename Write>
bool WriteBesideAndCommit(const std::wstring& target, Write write) {
    CSafeFile file;
    if (!file.Open(WideToUtf8(target))) return false;
    bool written = false;
    {
        CStreamRef output = file.Stream();
        written = output && write(output.Get());
    }  // the converters' references are gone before the file is put in place
    if (!written) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

}  // namespace

std::unique_ptr<IPDFMaker> CreatePDFMaker(CDocument* document, const ConvertOptions& options) {
    if (!document) return nullptr;
    const ConverterSlot slot = FindConverterSlot(kConvertOfdToPdfObjects);
    return slot.makePdfMaker ? slot.makePdfMaker(document, options) : nullptr;
}

bool ConvertStreams(IFileStream* input, IFileStream* output, const ConvertOptions* options,
                    bool handedOver) {
    CStreamRef in = TakeStream(input, handedOver);
    CStreamRef out = TakeStream(output, handedOver);
    if (!options || !in || !out) return false;
    return RunStreams(std::move(in), std::move(out), *options);
}

bool ConvertDocumentToStream(CDocument* document, IFileStream* output, const ConvertOptions* options,
                             bool handedOver) {
    CStreamRef out = TakeStream(output, handedOver);
    if (!document || !out || !options) return false;
    const ConverterSlot slot = FindConverterSlot(options->Type);
    if (slot.makePdfMaker) return RunPdfMaker(document, std::move(out), *options);
    if (slot.makeForDocument) return RunAttachedConverter(slot.makeForDocument(document, std::move(out), *options));
    return false;
}

bool ConvertDocument(CDocument* document, const std::wstring& outputPath, const ConvertOptions* options) {
    if (!document || !options || outputPath.empty() || !HasConverter(options->Type)) return false;
    const std::wstring packageFile = PackageFileOf(document);
    if (!packageFile.empty() && IsSameFile(packageFile, outputPath)) return false;
    return WriteBesideAndCommit(outputPath, [&](IFileStream* output) {
        return ConvertDocumentToStream(document, output, options, false);
    });
}

bool ConvertFile(const std::wstring& inputPath, const std::wstring& outputPath,
                 const ConvertOptions* options) {
    // A type without a converter fails before any file is touched.
    if (!options || inputPath.empty() || outputPath.empty() || !HasConverter(options->Type) ||
        IsSameFile(inputPath, outputPath))
        return false;
    CStreamRef input = CStreamRef::Adopt(OpenFileStream(inputPath, kFileReadOnly));
    if (!input) return false;
    return WriteBesideAndCommit(outputPath, [&](IFileStream* output) {
        return ConvertStreams(input.Get(), output, options, false);
    });
}

}  // namespace XK

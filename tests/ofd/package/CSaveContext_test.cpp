/*
 * Exercises CSaveContext end to end: parts go in through the write, keep, delete and cover calls,
 * Finish commits them, and the resulting archive is read back from memory by entry name and
 * content. Two fixtures supply the context, one for a new archive and one that rewrites an
 * existing package into a separate output. A fake XOR encrypter, whose path map the tests seed and
 * inspect directly, makes enciphered entries predictable, while a CSign collects the references of
 * recorded parts. The signature and the encrypter manager have to be attached before the parts are
 * written, and the output is compared after Finish.
 */
#include "ofd/package/CSaveContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

// The three flags are, in order: write the entry, record a signature reference, encipher. The flag
// table test further down shows each effect separately.
constexpr WriteFlags kRewritten{true, true, false};
constexpr WriteFlags kEnciphered{true, true, true};
// Models an unchanged part during an update: it is still handed to the signature, but no entry is
// written because the package already holds it.
constexpr WriteFlags kCopied{false, true, false};

// Applying it twice gives back the input, so the same helper enciphers, deciphers and computes
// expected entry contents.
std::string Xor(std::string bytes) {
    for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    return bytes;
}

// A reversible cipher standing in for the provider: XOR 0x5A, no deflate.
class CXorEncrypter final : public CEncrypter {
public:
    // Adopts the incoming stream, so it is released on each return path, including failure.
    // EncryptEntry differs: it only borrows its argument.
    IFileStream* DecryptEntry(IFileStream* entry) override {
        CStreamRef owned = CStreamRef::Adopt(entry);
        std::string bytes;
        if (!owned || !ReadWholeStream(owned.Get(), bytes)) return nullptr;
        // The temporary string from Xor lives until the end of the full expression, long enough
        // for its bytes to be copied. XOR keeps the length, so the size of the original bytes is
        // right for the result.
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    // Returns null when told to fail, on a null part or on a read error; the context has to treat
    // that as a failed write. The caller keeps ownership of the part.
    IFileStream* EncryptEntry(IFileStream* part) override {
        std::string bytes;
        if (failEncrypt || !part || !ReadWholeStream(part, bytes)) return nullptr;
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    // An empty string means the path is not listed. The lookup is exact, so case and a leading
    // slash both matter.
    std::wstring FindEntry(const std::wstring& plainPath) override {
        auto it = map.find(plainPath);
        return it == map.end() ? std::wstring() : it->second;
    }
    // Adding a path again replaces its earlier mapping. The third argument is ignored because this
    // cipher needs no extra data per entry.
    void AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                  const std::string&) override {
        map[plainPath] = encryptedPath;
    }
    bool IsActivated() const override { return activated; }

    // Maps a plain part path to its stored entry name. It is public so that tests can seed it as
    // if the package had been enciphered earlier, and check what a save added.
    std::map<std::wstring, std::wstring> map;
    // True puts the context in decrypt mode, where parts are written plain again.
    bool activated = false;
    bool failEncrypt = false;
};

// Each kind of ID gets its own base, so a call forwarded to the wrong mapper yields a visibly
// wrong number: resource 1 gives 1001, while stamp 1 would give 6001.
class CFixedIDMap final : public CIDMap {
public:
    int64_t MapResourceID(uint32_t id) override { return 1000 + id; }
    int64_t MapDrawParamID(uint32_t id) override { return 2000 + id; }
    int64_t MapCompositeUnitID(uint32_t id) override { return 3000 + id; }
    int64_t MapTemplatePageID(uint32_t id) override { return 4000 + id; }
    int64_t MapAttachmentID(uint32_t id) override { return 5000 + id; }
    int64_t MapStampID(uint32_t id) override { return 6000 + id; }
    int64_t NewObjectID() override { return 77; }
};

// Returns an owning raw pointer: Detach gives up the handle, and the tests pass the result
// straight to WritePart without keeping a reference.
IFileStream* Part(const std::string& text) { return test::StreamOf(text).Detach(); }

// A save into a new archive, with the output read back after Finish.
struct NewArchiveSave {
    NewArchiveSave() : output(CreateNamedMemoryStreamShared(L"out.ofd")),
                       context(CSaveContext::CreateForOutput(output.Get())) {}
    std::string Bytes() const { return test::StreamBytes(output.Get()); }

    CStreamRef output;
    std::unique_ptr<CSaveContext> context;
};

// A save that rewrites the package into an output stream.
struct UpdateSave {
    explicit UpdateSave(const std::string& package)
        : input(test::StreamOf(package)),
          output(CreateNamedMemoryStreamShared(L"out.ofd")),
          context(CSaveContext::CreateForUpdate(input.Get())) {
        // CreateForUpdate receives just the input, so the destination has to be set separately,
        // before Finish.
        context->SetOutput(output.Get());
    }
    std::string Bytes() const { return test::StreamBytes(output.Get()); }

    CStreamRef input;
    CStreamRef output;
    std::unique_ptr<CSaveContext> context;
};

// The manager takes ownership; the returned raw pointer is for inspection and stays usable only
// while the manager keeps this encrypter.
CXorEncrypter* InstallEncrypter(CEncrypterMgr& manager, bool activated = false) {
    auto encrypter = std::make_unique<CXorEncrypter>();
    encrypter->activated = activated;
    CXorEncrypter* raw = encrypter.get();
    manager.SetDefaultEncrypter(std::move(encrypter));
    return raw;
}

std::vector<std::wstring> ReferencePaths(const CSign& sign) {
    std::vector<std::wstring> paths;
    for (const CSign::Reference& reference : sign.GetReferences()) paths.push_back(reference.path);
    return paths;
}

TEST(CSaveContext, EncryptedPartNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* stored;
    };
    const Case kCases[] = {
        {L"Doc_0/Document.xml", L"Doc_0/document.dat"},
        {L"OFD.xml", L"ofd.dat"},
        {L"Doc_0/Res/Image1.png", L"Doc_0/Res/image1.png.dat"},
        {L"Doc_0/Res/font", L"Doc_0/Res/font.dat"},
        {L"a/b.DAT", L"a/b.DAT.dat"},
        {L"a/b.dat", L"a/b.dat"},
        {L"a/B.XML", L"a/b.dat"},
        {L"Doc.1/Res/font", L"Doc.1/Res/font.dat"},
        {L"Doc_0\\Res\\F.TTF", L"Doc_0\\Res\\f.TTF.dat"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        EXPECT_EQ(EncryptedPartName(c.path), c.stored);
    }
}

// Missing input is refused without marking the save as failed: the calls return false, yet
// HasFailed stays false and Finish commits an empty archive.
TEST(CSaveContext, WritePartWithNullStreamRecordsNothing) {
    NewArchiveSave save;
    CSign sign;
    save.context->SetSignature(&sign);
    EXPECT_FALSE(save.context->WritePart(nullptr, L"Doc_0/Document.xml", kRewritten));
    EXPECT_FALSE(save.context->WritePartShared(CStreamRef(), L"Doc_0/Document.xml", kRewritten));
    // A null buffer with a length and a valid buffer of length zero are separate cases, and both
    // are rejected.
    EXPECT_FALSE(save.context->WritePartFromBuffer(nullptr, 3, L"a", kRewritten));
    EXPECT_FALSE(save.context->WritePartFromBuffer("abc", 0, L"a", kRewritten));
    EXPECT_TRUE(sign.GetReferences().empty());
    EXPECT_FALSE(save.context->HasFailed());
    EXPECT_TRUE(save.context->Finish());
    EXPECT_TRUE(test::EntryNames(save.Bytes()).empty());
}

// Zip entry names drop the leading slash, while the signature reference keeps the path exactly as
// the caller passed it.
TEST(CSaveContext, LeadingSlashLeavesTheEntryButNotTheReference) {
    NewArchiveSave save;
    CSign sign;
    save.context->SetSignature(&sign);
    ASSERT_TRUE(save.context->WritePart(Part("<doc/>"), L"/Doc_0/Document.xml", kRewritten));
    ASSERT_TRUE(save.context->WritePartFromBuffer("sig", 3, L"/Doc_0/Signs/SignedValue.dat",
                                                  kRewritten));
    ASSERT_TRUE(save.context->Finish());
    EXPECT_EQ(test::EntryNames(save.Bytes()),
              (std::vector<std::string>{"Doc_0/Document.xml", "Doc_0/Signs/SignedValue.dat"}));
    EXPECT_EQ(test::ReadEntry(save.Bytes(), "Doc_0/Document.xml"), "<doc/>");
    EXPECT_EQ(ReferencePaths(sign), (std::vector<std::wstring>{L"/Doc_0/Document.xml",
                                                               L"/Doc_0/Signs/SignedValue.dat"}));
    // The reference's stream must still be readable from its start after Finish, even though the
    // same part was also written to the archive.
    EXPECT_EQ(test::StreamBytes(sign.GetReferences()[0].stream.Get()), "<doc/>");
    EXPECT_TRUE(sign.IsStored());
}

// Covers the flags one by one. The last row matters most: asking for enciphering with no encrypter
// attached succeeds and records the reference, but writes neither the plain entry nor a .dat one.
TEST(CSaveContext, FlagsDecideWhatIsWrittenAndRecorded) {
    struct Case {
        const char* name;
        WriteFlags flags;
        bool entry;
        bool reference;
    };
    const Case kCases[] = {
        {"rewritten", kRewritten, true, true},
        {"copied", kCopied, false, true},
        {"unsigned", {true, false, false}, true, false},
        {"encrypt without encrypter", kEnciphered, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh archive and signature for each row keep entries and references from leaking into
        // the next case.
        NewArchiveSave save;
        CSign sign;
        save.context->SetSignature(&sign);
        EXPECT_TRUE(save.context->WritePart(Part("x"), L"Doc_0/Res/a.png", c.flags));
        ASSERT_TRUE(save.context->Finish());
        EXPECT_EQ(test::HasEntry(save.Bytes(), "Doc_0/Res/a.png"), c.entry);
        EXPECT_EQ(test::HasEntry(save.Bytes(), "Doc_0/Res/a.png.dat"), false);
        EXPECT_EQ(sign.GetReferences().size(), c.reference ? 1u : 0u);
    }
}

// Unchanged parts must be copied as soon as the context carries a signature, an ID map or an
// encrypter. Regenerating them is needed only for the last two, since signing alone does not
// change a part's content.
TEST(CSaveContext, QueriesFollowWhatTheContextCarries) {
    struct Case {
        const char* name;
        bool sign;
        bool idMap;
        int encrypter;  // 0 none, 1 encrypting, 2 decrypt mode
        bool copy;
        bool regenerate;
    };
    const Case kCases[] = {
        {"plain", false, false, 0, false, false},
        {"signing", true, false, 0, true, false},
        {"ID map", false, true, 0, true, true},
        {"encrypting", false, false, 1, true, true},
        {"decrypt mode", false, false, 2, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSaveContext> context(
            c.idMap ? CSaveContext::CreateWithIDMap(std::make_unique<CFixedIDMap>())
                    : CSaveContext::Create());
        CSign sign;
        CEncrypterMgr manager;
        if (c.sign) context->SetSignature(&sign);
        // Any nonzero value installs an encrypter, and 2 also activates it. IsEncrypting is
        // expected to be true in both modes.
        if (c.encrypter) InstallEncrypter(manager, c.encrypter == 2);
        // The manager is attached in every row, even when empty, so the answers must depend on its
        // default encrypter and not on a manager being present.
        context->SetEncrypterMgr(&manager);
        EXPECT_EQ(context->HasIDMap(), c.idMap);
        EXPECT_EQ(context->IsEncrypting(), c.encrypter != 0);
        EXPECT_EQ(context->MustCopyUnchangedParts(), c.copy);
        EXPECT_EQ(context->MustRegenerateParts(), c.regenerate);
        EXPECT_FALSE(context->HasZipWriter());
    }
}

// The result has three states: -1 without a signature, 0 when the signature lacks the exact pair,
// and 1 when it has it. Name and value are compared with case and trailing spaces counting.
TEST(CSaveContext, AnnotationsUnprotectedNeedsTheExactParameter) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        int want;
    };
    const Case kCases[] = {
        {L"Protect_Annot", L"None", 1},  {L"Protect_Annot", L"none", 0},
        {L"protect_annot", L"None", 0},  {L"Protect_Annot", L"None ", 0},
        {L"Protect_Annot", L"All", 0},   {nullptr, nullptr, 0},
    };
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    EXPECT_EQ(context->AnnotationsUnprotected(), -1);
    for (const Case& c : kCases) {
        // The last row has null strings, and building a wstring from null is undefined, so the
        // name is tested before the trace text is formed.
        SCOPED_TRACE(c.name ? WideToUtf8(std::wstring(c.name) + L"=" + c.value) : "none");
        CSign sign;
        // This unrelated parameter already holds the value None, so a check that looked at values
        // alone would wrongly return 1.
        sign.AddParameter(L"Other", L"None");
        if (c.name) sign.AddParameter(c.name, c.value);
        context->SetSignature(&sign);
        EXPECT_EQ(context->AnnotationsUnprotected(), c.want);
    }
    // The last signature was destroyed with its loop turn, so the context is detached before it
    // could use that pointer again.
    context->SetSignature(nullptr);
}

// Without a map, the ID calls return -1. With one, each call is given a different argument, so
// both the mapper chosen and the ID passed on are checked.
TEST(CSaveContext, IdMappingNeedsAnIdMap) {
    std::unique_ptr<CSaveContext> plain(CSaveContext::Create());
    EXPECT_EQ(plain->MapResourceID(1), -1);
    EXPECT_EQ(plain->MapStampID(1), -1);
    EXPECT_EQ(plain->NewObjectID(), -1);

    std::unique_ptr<CSaveContext> mapped(
        CSaveContext::CreateWithIDMap(std::make_unique<CFixedIDMap>()));
    EXPECT_EQ(mapped->MapResourceID(1), 1001);
    EXPECT_EQ(mapped->MapDrawParamID(2), 2002);
    EXPECT_EQ(mapped->MapCompositeUnitID(3), 3003);
    EXPECT_EQ(mapped->MapTemplatePageID(4), 4004);
    EXPECT_EQ(mapped->MapAttachmentID(5), 5005);
    EXPECT_EQ(mapped->MapStampID(6), 6006);
    EXPECT_EQ(mapped->NewObjectID(), 77);
    EXPECT_FALSE(mapped->Finish());  // no zip writer
    // Finish releases the ID map even when it fails, so the mapping calls have to come before it.
    EXPECT_FALSE(mapped->HasIDMap());
}

// Finish resets the context whether or not it succeeds: the stage set to 3 returns to 1 and the
// signature is detached. The signature is not marked as stored, because nothing was committed.
TEST(CSaveContext, FinishWithoutZipWriterFails) {
    std::unique_ptr<CSaveContext> plain(CSaveContext::Create());
    CSign sign;
    plain->SetSignature(&sign);
    plain->SetStage(3);
    // Writing a part succeeds even with no archive behind the context; the missing writer shows up
    // only as a false result from Finish.
    EXPECT_TRUE(plain->WritePart(Part("x"), L"a.xml", kRewritten));
    EXPECT_FALSE(plain->Finish());
    EXPECT_EQ(plain->GetStage(), 1);
    EXPECT_EQ(plain->GetSignature(), nullptr);
    EXPECT_FALSE(sign.IsStored());

    // Bytes that are not a zip package still produce a context object, so callers must look at
    // HasZipWriter or the result of Finish. The same holds for a null output stream below.
    CStreamRef notZip = test::StreamOf("no zip");
    std::unique_ptr<CSaveContext> broken(CSaveContext::CreateForUpdate(notZip.Get()));
    EXPECT_FALSE(broken->HasZipWriter());
    EXPECT_FALSE(broken->Finish());
    std::unique_ptr<CSaveContext> none(CSaveContext::CreateForOutput(nullptr));
    EXPECT_FALSE(none->Finish());
}

// With keep-marked-only on, an old entry survives if it was marked; keep.xml passes that way.
// old.xml survives because it was rewritten, drop.xml is marked false and gone.xml is deleted.
// Leading slashes are accepted by both KeepPart and DeletePart.
TEST(CSaveContext, UpdateKeepsDeletesAndRewrites) {
    UpdateSave save(test::MakePackage({{"keep.xml", "k"}, {"drop.xml", "d"}, {"old.xml", "o"},
                                       {"gone.xml", "g"}}));
    ASSERT_TRUE(save.context->HasZipWriter());
    EXPECT_TRUE(save.context->SetKeepMarkedOnly(true));
    EXPECT_TRUE(save.context->KeepPart(L"/keep.xml", true));
    EXPECT_TRUE(save.context->KeepPart(L"drop.xml", false));
    EXPECT_TRUE(save.context->WritePart(Part("new"), L"old.xml", kRewritten));
    EXPECT_TRUE(save.context->DeletePart(L"/gone.xml"));
    ASSERT_TRUE(save.context->Finish());
    EXPECT_EQ(test::EntryNames(save.Bytes()), (std::vector<std::string>{"keep.xml", "old.xml"}));
    EXPECT_EQ(test::ReadEntry(save.Bytes(), "old.xml"), "new");
}

// The mapped delete looks the plain path up in the encrypter's map and removes the listed entry,
// falling back to the plain name when it is not listed. Unlike DeletePart, it does not adjust a
// leading slash.
TEST(CSaveContext, DeletePartMappedUsesTheEncryptersMap) {
    UpdateSave save(test::MakePackage(
        {{"Doc_0/Res/x.png.dat", "enciphered"}, {"Doc_0/Res/y.png", "plain"}, {"/z.xml", "z"}}));
    CEncrypterMgr manager;
    InstallEncrypter(manager)->map[L"Doc_0/Res/x.png"] = L"Doc_0/Res/x.png.dat";
    save.context->SetEncrypterMgr(&manager);
    EXPECT_FALSE(save.context->DeletePartMapped(L""));
    EXPECT_TRUE(save.context->DeletePartMapped(L"Doc_0/Res/x.png"));
    EXPECT_TRUE(save.context->DeletePartMapped(L"Doc_0/Res/y.png"));
    EXPECT_FALSE(save.context->DeletePartMapped(L"z.xml"));  // the path is used as given
    ASSERT_TRUE(save.context->Finish());
    // "/z.xml" stays in the package until the commit, which drops a name
    // outside the package root.
    EXPECT_EQ(test::EntryNames(save.Bytes()), (std::vector<std::string>{}));

    std::unique_ptr<CSaveContext> plain(CSaveContext::Create());
    // With neither an encrypter nor a package to delete from, the call returns false.
    EXPECT_FALSE(plain->DeletePartMapped(L"a.xml"));
}

// Enciphering stores the part under its derived name and removes the old plain entry, so no
// readable copy remains beside it. The map is keyed without the leading slash, while the signature
// refers to the path as passed.
TEST(CSaveContext, EncipheredPartReplacesThePlainEntry) {
    UpdateSave save(test::MakePackage({{"Doc_0/Res/Image1.png", "plain image"}}));
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    save.context->SetEncrypterMgr(&manager);
    CSign sign;
    save.context->SetSignature(&sign);
    // An unchanged part is handed on as a copy (write-entry 0) and still
    // enciphered.
    ASSERT_TRUE(save.context->WritePart(Part("plain image"), L"/Doc_0/Res/Image1.png",
                                        {false, true, true}));
    ASSERT_TRUE(save.context->Finish());
    EXPECT_EQ(test::EntryNames(save.Bytes()),
              (std::vector<std::string>{"Doc_0/Res/image1.png.dat"}));
    EXPECT_EQ(test::ReadEntry(save.Bytes(), "Doc_0/Res/image1.png.dat"), Xor("plain image"));
    EXPECT_EQ(encrypter->FindEntry(L"Doc_0/Res/Image1.png"), L"Doc_0/Res/image1.png.dat");
    EXPECT_EQ(ReferencePaths(sign), (std::vector<std::wstring>{L"/Doc_0/Res/Image1.png"}));
}

// Different plain paths can derive the same stored name: a/X.xml and a/x.dat both give a/x.dat,
// and the two Image1 spellings both give a/image1.png.dat. Each must get its own entry, or one
// part would overwrite another.
TEST(CSaveContext, CollidingEncryptedNamesGetTheirOwnEntries) {
    NewArchiveSave save;
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    save.context->SetEncrypterMgr(&manager);
    ASSERT_TRUE(save.context->WritePart(Part("first"), L"a/X.xml", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("second"), L"a/x.dat", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("third"), L"a/x.DAT", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("fourth"), L"a/Image1.png", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("fifth"), L"a/image1.png", kEnciphered));
    ASSERT_TRUE(save.context->Finish());

    const std::string bytes = save.Bytes();
    const std::map<std::wstring, std::string> expected = {
        {L"a/X.xml", "first"}, {L"a/x.dat", "second"}, {L"a/x.DAT", "third"},
        {L"a/Image1.png", "fourth"}, {L"a/image1.png", "fifth"}};
    std::vector<std::wstring> stored;
    for (const auto& [plain, text] : expected) {
        SCOPED_TRACE(WideToUtf8(plain));
        const std::wstring name = encrypter->FindEntry(plain);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.substr(name.size() - 4), L".dat");
        EXPECT_EQ(test::ReadEntry(bytes, WideToUtf8(name)), Xor(text));
        stored.push_back(name);
    }
    std::sort(stored.begin(), stored.end());
    // After sorting, equal names would be neighbours, so unique returning the end proves that no
    // two parts share a stored name.
    EXPECT_EQ(std::unique(stored.begin(), stored.end()), stored.end());
    EXPECT_EQ(test::EntryNames(bytes).size(), expected.size());
    // The first writer gets the derived name, and the later one gets _1 before the extension.
    // Changing the order of the writes above would swap these two names.
    EXPECT_EQ(encrypter->FindEntry(L"a/X.xml"), L"a/x.dat");
    EXPECT_EQ(encrypter->FindEntry(L"a/x.dat"), L"a/x_1.dat");
}

// A name can also be taken by an entry already in the package. The map tells the cases apart: a
// name listed for the same plain path is reused, while one that belongs to something else forces a
// numbered name.
TEST(CSaveContext, EncryptedNameTakenInThePackageIsNotOverwritten) {
    // "a/x.dat" is a plain part this save does not rewrite; "a/X.xml" must
    // not land on it. "Doc_0/document.dat" is the package's earlier
    // enciphered Document.xml and is reused.
    UpdateSave save(test::MakePackage({{"a/x.dat", "untouched"},
                                       {"a/X.xml", "old"},
                                       {"Doc_0/document.dat", Xor("old doc")}}));
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    // Without this seeded mapping, the existing document.dat would look like an unrelated entry
    // rather than the earlier form of Document.xml.
    encrypter->map[L"Doc_0/Document.xml"] = L"Doc_0/document.dat";
    save.context->SetEncrypterMgr(&manager);
    ASSERT_TRUE(save.context->WritePart(Part("new"), L"a/X.xml", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("new doc"), L"Doc_0/Document.xml", kEnciphered));
    ASSERT_TRUE(save.context->Finish());

    const std::string bytes = save.Bytes();
    EXPECT_EQ(test::ReadEntry(bytes, "a/x.dat"), "untouched");
    EXPECT_EQ(encrypter->FindEntry(L"a/X.xml"), L"a/x_1.dat");
    EXPECT_EQ(test::ReadEntry(bytes, "a/x_1.dat"), Xor("new"));
    EXPECT_FALSE(test::HasEntry(bytes, "a/X.xml"));
    EXPECT_EQ(encrypter->FindEntry(L"Doc_0/Document.xml"), L"Doc_0/document.dat");
    EXPECT_EQ(test::ReadEntry(bytes, "Doc_0/document.dat"), Xor("new doc"));
}

// A cipher failure is sticky: the write leaves no reference and no map entry, HasFailed turns
// true, and Finish then refuses to commit.
TEST(CSaveContext, FailedEncipheringKeepsThePartAndFailsTheSave) {
    const std::string package = test::MakePackage({{"Doc_0/Res/font.ttf", "font bytes"}});
    UpdateSave save(package);
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    encrypter->failEncrypt = true;
    save.context->SetEncrypterMgr(&manager);
    CSign sign;
    save.context->SetSignature(&sign);

    EXPECT_FALSE(save.context->WritePart(Part("font bytes"), L"Doc_0/Res/font.ttf",
                                         {false, true, true}));
    EXPECT_TRUE(sign.GetReferences().empty());
    EXPECT_TRUE(encrypter->map.empty());
    EXPECT_TRUE(save.context->HasFailed());
    EXPECT_FALSE(save.context->Finish());
    EXPECT_FALSE(sign.IsStored());
    // The package's output was never written; the package itself is intact.
    EXPECT_EQ(save.output->GetSize(), 0);
    EXPECT_EQ(test::ReadEntry(package, "Doc_0/Res/font.ttf"), "font bytes");
}

// In decrypt mode the encipher flag leads to a plain entry instead, even when the write-entry flag
// is false, and the enciphered counterpart is removed. The real Document.xml also replaces the
// cover that stood under its name.
TEST(CSaveContext, DecryptModeWritesPlainAgain) {
    UpdateSave save(test::MakePackage(
        {{"Doc_0/Document.xml", "cover"},
         {"Doc_0/document.dat", Xor("real")},
         {"a/p.png.dat", "e"}}));
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager, true);
    encrypter->map[L"Doc_0/Document.xml"] = L"Doc_0/document.dat";
    save.context->SetEncrypterMgr(&manager);
    save.context->WriteCoverDocument(L"Doc_0/Pages/Page_0/Content.xml");  // not in decrypt mode
    ASSERT_TRUE(save.context->WritePart(Part("real"), L"Doc_0/Document.xml", kEnciphered));
    ASSERT_TRUE(save.context->WritePart(Part("p"), L"a/p.png", {false, true, true}));
    ASSERT_TRUE(save.context->Finish());
    const std::string bytes = save.Bytes();
    EXPECT_EQ(test::EntryNames(bytes), (std::vector<std::string>{"Doc_0/Document.xml", "a/p.png"}));
    EXPECT_EQ(test::ReadEntry(bytes, "Doc_0/Document.xml"), "real");
    EXPECT_EQ(test::ReadEntry(bytes, "a/p.png"), "p");
}

// The plain cover parts stand where an ordinary reader looks for the first document, while the
// real parts go to .dat entries. The second turn asks for a cover under Doc_1 and adds none, since
// one cover serves the whole archive.
TEST(CSaveContext, CoverDocumentIsWrittenOnceBeforeTheFirstDocument) {
    NewArchiveSave save;
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    save.context->SetEncrypterMgr(&manager);
    CSign sign;
    save.context->SetSignature(&sign);
    save.context->WriteCoverDocument(L"");  // no first page: nothing
    // Two documents written in turn, as their Document.xml writers do.
    for (int n = 0; n < 2; ++n) {
        save.context->WriteCoverDocument(L"Doc_" + std::to_wstring(n) +
                                         L"/Pages/Page_0/Content.xml");
        ASSERT_TRUE(save.context->WritePart(Part("real " + std::to_string(n)),
                                            L"Doc_" + std::to_wstring(n) + L"/Document.xml",
                                            kEnciphered));
    }
    ASSERT_TRUE(save.context->Finish());

    const std::string bytes = save.Bytes();
    // The comparison includes order: the three cover parts come first, then each document's
    // enciphered entry in the order it was written.
    EXPECT_EQ(test::EntryNames(bytes),
              (std::vector<std::string>{"Doc_0/Document.xml", "Doc_0/PublicRes.xml",
                                        "Doc_0/Pages/Page_0/Content.xml", "Doc_0/document.dat",
                                        "Doc_1/document.dat"}));
    // The cover parts are plain and parse; they are not signed or listed.
    for (const char* cover : {"Doc_0/Document.xml", "Doc_0/PublicRes.xml",
                              "Doc_0/Pages/Page_0/Content.xml"}) {
        SCOPED_TRACE(cover);
        const std::string text = test::ReadEntry(bytes, cover);
        XmlDocumentPtr parsed(XmlParseMemory(text.data(), text.size()));
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(XmlGetRootNamespaceURI(parsed.get(), "ofd"), "http://www.ofdspec.org/2016");
    }
    const std::string coverPage = test::ReadEntry(bytes, "Doc_0/Pages/Page_0/Content.xml");
    EXPECT_NE(coverPage.find("这是一个加密文件"), std::string::npos);
    EXPECT_NE(test::ReadEntry(bytes, "Doc_0/PublicRes.xml").find("FontName=\"宋体\""),
              std::string::npos);
    EXPECT_EQ(test::ReadEntry(bytes, "Doc_0/document.dat"), Xor("real 0"));
    // Signature references name the real documents by their plain paths. The cover also occupies
    // Doc_0/Document.xml, but adds no reference of its own.
    EXPECT_EQ(ReferencePaths(sign),
              (std::vector<std::wstring>{L"Doc_0/Document.xml", L"Doc_1/Document.xml"}));
    EXPECT_EQ(encrypter->map.size(), 2u);
}

// The cover entry file is a plain, parseable OFD.xml that is left out of the signature and points
// to the cover document as its root.
TEST(CSaveContext, CoverEntryFile) {
    NewArchiveSave save;
    CEncrypterMgr manager;
    InstallEncrypter(manager);
    save.context->SetEncrypterMgr(&manager);
    CSign sign;
    save.context->SetSignature(&sign);
    ASSERT_TRUE(save.context->WriteCoverEntryFile());
    ASSERT_TRUE(save.context->Finish());
    EXPECT_TRUE(sign.GetReferences().empty());

    const std::string text = test::ReadEntry(save.Bytes(), "OFD.xml");
    XmlDocumentPtr parsed(XmlParseMemory(text.data(), text.size()));
    ASSERT_NE(parsed, nullptr);
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    EXPECT_EQ(XmlGetNodeName(root), "OFD");
    EXPECT_EQ(XmlGetNodePrefix(root), "ofd");
    EXPECT_EQ(XmlGetRootNamespaceURI(parsed.get(), "ofd"), "http://www.ofdspec.org/2016");
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(root, "DocType", value));
    EXPECT_EQ(value, L"OFD");
    EXPECT_TRUE(XmlGetAttribute(root, "Version", value));
    EXPECT_EQ(value, L"1.1");
    XmlNodePtr body = XmlFindFirstChild(root, "DocBody");
    XmlNodePtr info = XmlFindFirstChild(body, "DocInfo");
    ASSERT_NE(info, nullptr);
    // The ID has to be exactly 32 lowercase hexadecimal digits with no hyphens, because
    // regex_match tests the whole string.
    EXPECT_TRUE(std::regex_match(WideToUtf8(XmlGetText(XmlFindFirstChild(info, "DocID"))),
                                 std::regex("[0-9a-f]{32}")));
    // Checks the shape, eight date digits, a space and hours with minutes, rather than a real
    // calendar date: the day part would accept 39.
    const std::regex date("[0-9]{4}(0[1-9]|1[0-2])[0-3][0-9] [0-2][0-9]:[0-5][0-9]");
    EXPECT_TRUE(
        std::regex_match(WideToUtf8(XmlGetText(XmlFindFirstChild(info, "CreationDate"))), date));
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(info, "Creator")), L"Quenlark");
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(body, "DocRoot")), L"Doc_0/Document.xml");
    // The DocInfo children come in this order, before the DocRoot.
    EXPECT_LT(text.find("DocID"), text.find("CreationDate"));
    // Searching for plain text works here because Creator is not a prefix of CreationDate; the two
    // differ after "Creat".
    EXPECT_LT(text.find("CreationDate"), text.find("Creator"));
    EXPECT_LT(text.find("Creator"), text.find("DocRoot"));
}

// A manager alone is not enough to trigger a cover: without a default encrypter,
// WriteCoverDocument writes nothing and WriteCoverEntryFile returns false, yet the save still
// finishes.
TEST(CSaveContext, NoCoverWithoutDefaultEncrypter) {
    NewArchiveSave save;
    CEncrypterMgr manager;
    save.context->SetEncrypterMgr(&manager);
    save.context->WriteCoverDocument(L"Doc_0/Pages/Page_0/Content.xml");
    EXPECT_FALSE(save.context->WriteCoverEntryFile());
    ASSERT_TRUE(save.context->Finish());
    EXPECT_TRUE(test::EntryNames(save.Bytes()).empty());
}

// Callers mark parts by plain path, but the package holds only the .dat entry. KeepPart must
// follow the map, otherwise keep-marked-only would drop the enciphered part.
TEST(CSaveContext, KeepPartAlsoKeepsTheListedEntry) {
    UpdateSave save(test::MakePackage({{"Doc_0/Res/f.ttf.dat", "e"}, {"other.xml", "o"}}));
    CEncrypterMgr manager;
    InstallEncrypter(manager)->map[L"Doc_0/Res/f.ttf"] = L"Doc_0/Res/f.ttf.dat";
    save.context->SetEncrypterMgr(&manager);
    ASSERT_TRUE(save.context->SetKeepMarkedOnly(true));
    EXPECT_TRUE(save.context->KeepPart(L"/Doc_0/Res/f.ttf", true));
    ASSERT_TRUE(save.context->Finish());
    EXPECT_EQ(test::EntryNames(save.Bytes()), (std::vector<std::string>{"Doc_0/Res/f.ttf.dat"}));
}

// Destroying the context abandons pending writes; the output is filled by Finish and not by the
// destructor.
TEST(CSaveContext, DestroyedUpdateWithoutFinishLeavesTheOutputEmpty) {
    UpdateSave save(test::MakePackage({{"a.xml", "a"}}));
    EXPECT_TRUE(save.context->WritePart(Part("b"), L"b.xml", kRewritten));
    save.context.reset();
    EXPECT_EQ(save.output->GetSize(), 0);
}

// Repeats the single-cover rule through CDocument::WritePart on two parsed documents, so it also
// checks that the document code requests the cover before writing its own part.
TEST(CSaveContext, TwoDocumentsShareOneCoverDocument) {
    const std::string page = "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>";
    const std::string common =
        "<ofd:MaxUnitID>1</ofd:MaxUnitID>"
        "<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>";
    std::unique_ptr<CParser> parser = test::OpenPackage(test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"})},
         {"Doc_0/Document.xml", test::DocumentXml(common, page)},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_1/Document.xml", test::DocumentXml(common, page)},
         {"Doc_1/Pages/Page_0/Content.xml", test::PageXml()}}));
    ASSERT_NE(parser, nullptr);
    CDocument* first = parser->GetDocument({0, -1});
    CDocument* second = parser->GetDocument({1, -1});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    NewArchiveSave save;
    CEncrypterMgr manager;
    CXorEncrypter* encrypter = InstallEncrypter(manager);
    save.context->SetEncrypterMgr(&manager);
    EXPECT_TRUE(first->WritePart(save.context.get()));
    EXPECT_TRUE(second->WritePart(save.context.get()));
    ASSERT_TRUE(save.context->Finish());

    const std::vector<std::string> names = test::EntryNames(save.Bytes());
    const std::vector<std::string> cover = {"Doc_0/Document.xml", "Doc_0/PublicRes.xml",
                                            "Doc_0/Pages/Page_0/Content.xml"};
    // Has to stop the test on failure, because the next line forms an iterator three places past
    // the beginning.
    ASSERT_GE(names.size(), cover.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), cover);
    for (const std::string& name : cover)
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    // Both documents derive the name document.dat, but their directories keep the entries apart,
    // so neither needs a numbered name.
    const std::wstring realFirst = encrypter->FindEntry(L"Doc_0/Document.xml");
    const std::wstring realSecond = encrypter->FindEntry(L"Doc_1/Document.xml");
    EXPECT_EQ(realFirst, L"Doc_0/document.dat");
    EXPECT_EQ(realSecond, L"Doc_1/document.dat");
    EXPECT_NE(std::find(names.begin(), names.end(), WideToUtf8(realSecond)), names.end());
}

}  // namespace
}  // namespace XK

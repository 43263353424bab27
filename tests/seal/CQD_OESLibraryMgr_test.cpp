/*
 * Checks where provider libraries are looked for, which of them get registered, and how functions,
 * messages and output buffers are then obtained. Most tests put test libraries into scratch
 * folders, hand them to a fresh CQD_OESLibraryMgr through OES_HOME or a direct GetOesLib call, and
 * then question that manager. A manager keeps what it has registered, so a clean count needs a new
 * one. SearchFolders and CallOesOutput are tested from tables without loading a library.
 */
#include "seal/CQD_OESLibraryMgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <QDir>

#include "seal/OesProvider.h"
#include "support/SealProviderFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using XK::test::CSealProviderFolder;
using sealtest::EnvScope;

// A repeated folder counts at its first place and the order is then reversed: a/x, b, a/x is
// searched as b, a/x. Both ';' and ':' separate parts. OES_HOME's folders come before those of
// OESV2_HOME, and the plugin folder comes last.
TEST(OesSearchFolders, VariablesAndThePluginFolder) {
    CSealProviderFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    const std::string root = scratch.Path();
    std::string windows = root;
    for (char& c : windows)
        if (c == '/') c = '\\';
    const QString app = QString::fromStdString(scratch.Folder("app").string());
    struct Case {
        const char* name;
        std::string oesHome, oesV2Home;
        bool plugins;
        QStringList want;
    };
    const QString r = QString::fromStdString(root);
    const Case cases[] = {
        {"backslashes, repeats and empty parts", windows + "\\a\\x;" + windows + "\\b;;" + windows + "\\a\\x", "",
         false, {r + "/b", r + "/a/x"}},
        {"both variables, then the plugin folder", root + "/a", root + "/c:" + root + "/d", true,
         {r + "/a", r + "/d", r + "/c", app + "/plugins/seal"}},
        {"relative and empty parts dropped", "relative;;./x;" + root + "/a", "", false, {r + "/a"}},
        {"nothing set, no plugin folder", "", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have created the plugin folder; left in place, it would turn up in
        // the cases that expect none.
        std::filesystem::remove_all(scratch.Root() / "app" / "plugins");
        if (c.plugins) scratch.Folder("app/plugins/seal");
        EXPECT_EQ(CQD_OESLibraryMgr::SearchFolders(QByteArray::fromStdString(c.oesHome),
                                                   QByteArray::fromStdString(c.oesV2Home), app),
                  c.want);
    }
}

// Loading over scratch folders with OES_HOME set per case.
TEST(OesLibraryMgr, LoadingTable) {
    struct Provider {
        std::string folder;
        const char* library;
        std::string options;
    };
    struct Case {
        const char* name;
        std::vector<Provider> providers;
        std::vector<std::string> home;  // folders of OES_HOME, relative to the root
        QStringList names;
    };
    using XK::test::kSealProvider;
    using XK::test::kSealProviderBroken;
    const Case cases[] = {
        {"the folder's own library first", {{"top/sub1", kSealProvider, "company=Sub1"},
                                            {"top", kSealProvider, "company=Top"},
                                            {"top/sub2", kSealProvider, "company=Sub2"}},
         {"top"}, {"Top", "Sub1", "Sub2"}},
        {"two libraries of one company: the first kept", {{"a", kSealProvider, ""}, {"b", kSealProvider, ""}},
         {"a", "b"}, {"TestSealCo"}},
        {"broken and failing libraries are skipped",
         {{"a", kSealProviderBroken, ""}, {"b", kSealProvider, "GetProviderInfo=1"}, {"c", kSealProvider, ""}},
         {"a", "b", "c"}, {"TestSealCo"}},
        {"a library others may write is refused", {{"w", kSealProvider, ""}}, {"w"}, {}},
        {"no provider at all", {}, {"none"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSealProviderFolder scratch;
        ASSERT_TRUE(scratch.Ok());
        for (const Provider& p : c.providers) ASSERT_TRUE(scratch.Add(p.folder, p.library, p.options));
        // The case is recognised by its name, so a new wording must keep these words; without the
        // chmod the library would load like the others.
        if (std::string(c.name).find("others may write") != std::string::npos)
            ::chmod((scratch.Root() / "w" / "liboes.so").c_str(), 0777);
        // The case lists folders in the order they are to be searched, so the string is built
        // backwards: a, b becomes b;a, and a is searched first.
        std::string home;
        // OES_HOME's parts are searched from the last to the first.
        for (auto it = c.home.rbegin(); it != c.home.rend(); ++it) home += (home.empty() ? "" : ";") + scratch.Path(*it);
        EnvScope oesHome("OES_HOME", home);
        EnvScope oesV2Home("OESV2_HOME", "");
        CQD_OESLibraryMgr manager(nullptr);
        manager.LoadAllOesLibs();
        QStringList names;
        // Only the names after the first are sorted below: Top must come first, while Sub1 and
        // Sub2 may load in either order. Two names or fewer are compared as loaded.
        for (int i = 0; i < manager.GetProviderCount(); ++i) names.append(manager.GetProviderName(i));
        // Subfolders come in the listing's order.
        if (names.size() > 2) std::sort(names.begin() + 1, names.end());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(manager.GetProviderCount(), c.names.size());
        // Loading runs once.
        manager.LoadAllOesLibs();
        EXPECT_EQ(manager.GetProviderCount(), c.names.size());
    }
}

// Loading must leave the process's current folder as it was, whether the library registers, is
// broken or is no library.
TEST(OesLibraryMgr, TheCurrentFolderIsRestored) {
    CSealProviderFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    ASSERT_TRUE(scratch.Add("good"));
    ASSERT_TRUE(scratch.Add("bad", XK::test::kSealProviderBroken));
    // A file that is no library at all.
    scratch.Folder("junk");
    // The mode set below gives others no write permission, so this file is turned down for its
    // content and not for its mode, unlike the 0777 library in the table above.
    std::ofstream(scratch.Root() / "junk" / "liboes.so") << "not a library";
    ::chmod((scratch.Root() / "junk" / "liboes.so").c_str(), 0755);
    const QString before = QDir::currentPath();
    for (const char* folder : {"good", "bad", "junk"}) {
        SCOPED_TRACE(folder);
        CQD_OESLibraryMgr manager(nullptr);
        manager.GetOesLib(QString::fromStdString(scratch.Path(folder)));
        EXPECT_EQ(QDir::currentPath(), before);
        EXPECT_EQ(manager.GetProviderCount(), std::string(folder) == "good" ? 1 : 0);
    }
}

TEST(OesLibraryMgr, ResolvingAndMessages) {
    CSealProviderFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    ASSERT_TRUE(scratch.Add("a", XK::test::kSealProvider, "company=First"));
    ASSERT_TRUE(scratch.Add("b", XK::test::kSealProviderMinimal, "company=TestSealCo"));
    CQD_OESLibraryMgr manager(nullptr);
    manager.GetOesLib(QString::fromStdString(scratch.Path("a")));
    manager.GetOesLib(QString::fromStdString(scratch.Path("b")));
    ASSERT_EQ(manager.GetProviderCount(), 2);
    EXPECT_TRUE(manager.HasProvider("TestSealCo"));
    // HasProvider compares the exact spelling, unlike ResolveFunction below.
    EXPECT_FALSE(manager.HasProvider("testsealco"));

    // A name differing in case only: that key's library (the minimal one has
    // no OES_Verify_BM).
    EXPECT_NE(manager.ResolveFunction("testsealco", "OES_GetSeal"), nullptr);
    // Null proves which library was asked: First does have OES_Verify_BM, so falling back to it
    // would give an address. A function absent from the matched library is not looked for in the
    // others.
    EXPECT_EQ(manager.ResolveFunction("testsealco", "OES_Verify_BM"), nullptr);
    EXPECT_EQ(manager.ResolveFunction("TestSealCo", "OES_GetSeal"),
              manager.ResolveFunction("testsealco", "OES_GetSeal"));
    // An unknown name: the first registered provider.
    EXPECT_NE(manager.ResolveFunction("Nobody", "OES_Verify_BM"), nullptr);
    EXPECT_EQ(manager.ResolveFunction("Nobody", "OES_GetSeal"), manager.ResolveFunction("First", "OES_GetSeal"));
    EXPECT_EQ(manager.ResolveFunction("First", "OES_NoSuchFunction"), nullptr);

    struct Case {
        const char* provider;
        int code;
        QString want;
    };
    // 12 has a text of its own, while 77 gets the general text with its number in it. An empty
    // provider name gives an empty text although two libraries are registered.
    const Case cases[] = {
        {"First", 0, "全部验证成功，文档在签章后未修改。"},
        {"First", 1, "加载签章插件失败。"},
        {"First", 2, "验证失败，文档已修改。"},
        {"First", 3, "未选择签章插件，无法验章。"},
        {"First", 16, ""},
        {"First", 12, "测试错误12"},
        {"First", 77, "未知错误，错误码为77"},
        {"", 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(manager.GetErrorMessage(c.provider, c.code), c.want);
    }
    // The variable changes after loading and the same manager's answer changes with it, so the
    // answer is not remembered from the first call.
    EXPECT_TRUE(manager.CanListSeals("First"));
    EnvScope nokey("KR_TEST_OES", "nokey");
    EXPECT_FALSE(manager.CanListSeals("First"));
}

TEST(OesLibraryMgr, NoProviderResolvesNothing) {
    CQD_OESLibraryMgr manager(nullptr);
    EXPECT_EQ(manager.GetProviderCount(), 0);
    EXPECT_EQ(manager.ResolveFunction("TestSealCo", "OES_GetSeal"), nullptr);
    EXPECT_FALSE(manager.CanListSeals("TestSealCo"));
    EXPECT_EQ(manager.GetErrorMessage("TestSealCo", 12), "签章插件加载失败或不存在。");
}

TEST(OesLibraryMgr, BrokenProviderMessage) {
    CSealProviderFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    ASSERT_TRUE(scratch.Add("a", XK::test::kSealProviderBroken));
    CQD_OESLibraryMgr manager(nullptr);
    manager.GetOesLib(QString::fromStdString(scratch.Path("a")));
    EXPECT_EQ(manager.GetProviderCount(), 0);
    // A library that failed to load leaves the same message as no library at all.
    EXPECT_EQ(manager.GetErrorMessage("TestSealCo", 12), "签章插件加载失败或不存在。");
}

// CallOesOutput first calls the provider with a null buffer to learn the length, then with a
// zeroed buffer of that length to fill. A failing first call or an unusable length ends with an
// empty output.
TEST(OesCallOutput, BoundsWhatTheProviderSays) {
    struct Case {
        const char* name;
        int firstLength, secondLength, firstResult, secondResult;
        int want;
        size_t bytes;
    };
    // A shorter second length wins (5 announced, 3 written, 3 kept); a longer one is refused (5
    // announced, 50 claimed, nothing kept). A failed second call returns its code 7 but still
    // leaves its 5 bytes.
    const Case cases[] = {
        {"plain", 5, 5, 0, 0, 0, 5},
        {"fewer bytes written", 5, 3, 0, 0, 0, 3},
        {"first call fails", 5, 5, 9, 0, 9, 0},
        {"second call fails, bytes kept", 5, 5, 0, 7, 7, 5},
        {"negative length", -1, 0, 0, 0, kOesBadLength, 0},
        {"huge length", kMaxOesOutputBytes + 1, 0, 0, 0, kOesBadLength, 0},
        {"more written than given", 5, 50, 0, 0, kOesBadLength, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old content shows that a refused call empties the output and does not leave these two
        // bytes behind.
        std::vector<uint8_t> out = {1, 2};
        int calls = 0;
        const int result = CallOesOutput(
            [&](unsigned char* buffer, int* length) {
                ++calls;
                if (!buffer) {
                    EXPECT_EQ(*length, 0);
                    *length = c.firstLength;
                    return c.firstResult;
                }
                for (int i = 0; i < *length; ++i) EXPECT_EQ(buffer[i], 0);
                // One zero byte lies past the announced length: for 5 bytes, index 5 can be read
                // and is 0.
                EXPECT_EQ(buffer[*length], 0);
                // No more than the announced 5 bytes are written even where 50 are claimed, so the
                // test itself stays inside the buffer.
                std::memset(buffer, 'x', static_cast<size_t>(std::min(*length, c.secondLength)));
                *length = c.secondLength;
                return c.secondResult;
            },
            out);
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(out.size(), c.bytes);
    }
}

}  // namespace

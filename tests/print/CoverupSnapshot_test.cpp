/*
 * Checks that a print job takes the cover-up rectangles of its own document, whichever document is
 * active, and that they reach a render context as overlays. Rectangles are put on page views, a
 * snapshot is taken through the engine or straight from the application, and its page map and
 * AddTo counts are compared. Settings changed in the first test stay in force for its later steps,
 * so their order matters.
 */
#include "app/CoverupSnapshot.h"

#include <gtest/gtest.h>

#include "app/IQD_MainFrame.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_ChildFrame.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintEngine.h"
#include "print/PrintJobSettings.h"
#include "support/Samples.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

class CoverupSnapshotTest : public apptest::ReaderWindowTest {
protected:
    // A failed open does not stop here: whatever document is active is returned, so callers check
    // for null and, for a second file, that it differs from the first.
    IQD_Base_Document* Open(const char* sample) {
        EXPECT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile(sample))));
        return m_app->GetActiveDocument();
    }
    static CQD_PageView* PageView(IQD_Base_Document* document, int index) {
        return dynamic_cast<CQD_PageView*>(document->GetPageView(index));
    }
    // Returns AddTo's count, or -1 when no context could be made, so that failure cannot pass for
    // a page with 0 overlays.
    static int Overlays(const CoverupSnapshot& snapshot, int pageIndex) {
        auto bitmap = XK::CFX_DIBitmap::Create(4, 4, XK::DibFormat::kBgra);
        std::unique_ptr<XK::CRipContext> context;
        XK::CreateRipContext(XK::RenderDevice::Create(bitmap.get()), context);
        return context ? snapshot.AddTo(pageIndex, context.get()) : -1;
    }
};

TEST_F(CoverupSnapshotTest, ThePrintedDocumentsRectanglesNotTheActiveOnes) {
    IQD_Base_Document* printed = Open("pages.ofd");
    ASSERT_NE(printed, nullptr);
    PageView(printed, 0)->AddCoverupRect({10, 10, 50, 20});
    PageView(printed, 2)->AddCoverupRect({20, 30, 40, 10});
    PageView(printed, 2)->AddCoverupRect({5, 5, 0, 10});  // no width: dropped
    IQD_Base_Document* other = Open("text.ofd");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, printed);
    PageView(other, 0)->AddCoverupRect({1, 1, 100, 100});
    // Without this the test would prove little: a snapshot of the active document would give width
    // 100 on page 0, where 50 is expected below.
    ASSERT_EQ(m_app->GetActiveDocument(), other);

    // The job's engine takes the snapshot for its own document and pages.
    COFD_PrintDocControl access(m_app.get());
    ASSERT_TRUE(access.AttachDocument(printed));
    PrintJobSettings settings;
    CQD_PrintEngine engine(m_app.get());
    engine.Init(&settings, &access, nullptr);
    for (int i = 0; i < access.GetPageCount(); ++i) engine.AddPage(i);
    engine.TakeCoverupSnapshot(printed);
    const CoverupSnapshot& snapshot = engine.GetCoverupSnapshot();
    ASSERT_EQ(snapshot.pages.size(), 2u);
    ASSERT_EQ(snapshot.pages.at(0).size(), 1u);
    EXPECT_FLOAT_EQ(snapshot.pages.at(0)[0].width, 50.0f);
    EXPECT_EQ(snapshot.pages.at(2).size(), 1u);
    EXPECT_EQ(Overlays(snapshot, 0), 1);
    EXPECT_EQ(Overlays(snapshot, 1), 0);
    EXPECT_EQ(Overlays(snapshot, 2), 1);

    // Only the job's pages are taken.
    const CoverupSnapshot firstPage = m_app->TakeCoverupSnapshot(printed, {0}, 1);
    EXPECT_EQ(firstPage.pages.size(), 1u);
    // Printing of cover-ups off, another purpose, or no document: none.
    EXPECT_TRUE(m_app->TakeCoverupSnapshot(printed, {0, 2}, 2).IsEmpty());
    EXPECT_TRUE(m_app->TakeCoverupSnapshot(nullptr, {0}, 1).IsEmpty());
    m_settings->SetValue("bCoverupPrint_Print", false, "prefersetting");
    // The engine still holds two pages from the first call, so an empty result shows that a new
    // snapshot replaces the old one.
    engine.TakeCoverupSnapshot(printed);
    EXPECT_TRUE(engine.GetCoverupSnapshot().IsEmpty());
    // The view's switch is not printing's.
    m_settings->SetValue("bCoverupPrint_Print", true, "prefersetting");
    m_settings->SetValue("bCoverupPrint_Show", false, "prefersetting");
    // Pages 1 and 3 add no entries, which leaves 0 and 2.
    EXPECT_EQ(m_app->TakeCoverupSnapshot(printed, {0, 1, 2, 3}, 1).pages.size(), 2u);
}

TEST_F(CoverupSnapshotTest, APdfOrAFileThatIsNotOpenHasNone) {
    IQD_Base_Document* pdf = Open("text.pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(m_app->TakeCoverupSnapshot(pdf, {0, 1}, 1).IsEmpty());
    PrintJobSettings settings;
    CQD_PrintEngine engine(m_app.get());
    engine.Init(&settings, nullptr, nullptr);
    engine.AddPage(0);
    // A page is queued, so the empty result comes from the null document and not from an empty
    // page list.
    engine.TakeCoverupSnapshot(nullptr);
    EXPECT_TRUE(engine.GetCoverupSnapshot().IsEmpty());
}

}  // namespace

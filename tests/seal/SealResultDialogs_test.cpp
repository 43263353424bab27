// The verification result, detail and certificate dialogs, offscreen on
// the real widgets, over results of the real verifier.
#include "seal/CSeal_VerifyResultDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_CertInfoDlg.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSeal_VerifyInfoDlg.h"
#include "seal/SealDetailTables.h"
#include "support/PfxFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignaturePackages.h"

namespace {

using sealtest::PackageDocument;

// Looks through all levels below the parent for an object of this name and type. A miss is
// reported with the name, which tells the many lookups in a test apart.
template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Runs the dialog, acting on it once it shows.
int RunDialog(QDialog& dialog, const std::function<void(QDialog&)>& act) {
    // The timer is set before exec() blocks and fires in the dialog's own event loop. Capturing
    // act by reference is fine because exec() returns before this function does. act has to end
    // the dialog, or exec() would not return.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    return dialog.exec();
}

// A cell without an item reads as an empty string, and so does a row beyond the table's end, for
// which item() returns null. Tests can thus loop past the last row of a shorter table.
QString Cell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The pixel inside the status picture, above its mark.
QColor IconColour(QWidget& dialog) {
    // Resizing to the present size marks the size as explicitly set, so grabbing a dialog that was
    // never shown does not first adjust it to its layout, and the point stays over the picture.
    dialog.resize(dialog.size());
    return dialog.grab().toImage().pixelColor(50, 30);
}
// The three colour tests exclude each other: green needs red below 80 while the others need it
// above 150, and red needs green below 80 while amber needs it above 120.
bool IsGreen(const QColor& c) { return c.green() > 100 && c.red() < 80; }
bool IsRed(const QColor& c) { return c.red() > 150 && c.green() < 80; }
// The warning picture: valid, but who signed is not established.
bool IsAmber(const QColor& c) { return c.red() > 200 && c.green() > 120 && c.blue() < 80; }

// The seal module whose pictures are made by the test.
class PictureSealModule : public CQD_Seal_Instance {
public:
    explicit PictureSealModule(IQD_App* app) : CQD_Seal_Instance(app) {}
    bool GetSealImage(XK::CStreamRef& image, XK::CSign* sign) override {
        // With no picture set the real lookup runs, so one module serves both the corpus signature
        // and the made pictures.
        if (picture.isNull()) return CQD_Seal_Instance::GetSealImage(image, sign);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless and keeps palette and transparency, which the test with a transparent
        // palette colour relies on.
        picture.save(&buffer, "PNG");
        // The stream gets its own copy, since bytes goes out of scope on return.
        image = XK::CreateMemoryStreamCopy(bytes.constData(), static_cast<size_t>(bytes.size()));
        return true;
    }
    QImage picture;
};

// The application with a seal module and the package as active document.
struct DialogRig {
    // The variable is set before the module is created in the body, and it names a folder that is
    // not expected to exist, so the results do not depend on seal providers installed on the
    // machine.
    explicit DialogRig(const std::string& package) : home("OES_HOME", std::string("/nonexistent")) {
        module = new PictureSealModule(&app);
        app.RegisterInstance(module);
        app.mainWindow = &window;
        document = std::make_unique<PackageDocument>(&app, package);
        app.activeDocument = document.get();
    }
    // Every signature verified by the module's verifier.
    void VerifyAll() {
        XK::CSigns* signs = document->Signs();
        // A document without a signature list gives a null pointer; the loop then does nothing and
        // shown stays empty.
        for (int i = 0; signs && i < signs->GetSignCount(); ++i) {
            auto record = std::make_unique<SealVerifyInfo>();
            QString id, message;
            record->result =
                module->GetSealVerify()->VerifyOfdSignature(signs->GetSign(i), id, message, false, record.get());
            record->message = message;
            // The raw pointer is taken before the record is moved into records. It stays valid
            // when that vector grows, because only the unique_ptr moves and not the record.
            shown[signs->GetSign(i)] = record.get();
            records.push_back(std::move(record));
        }
    }
    XK::CSign* Sign(int i) { return document->Signs()->GetSign(i); }

    sealtest::EnvScope home;
    apptest::FakeApp app;
    QWidget window;
    PictureSealModule* module = nullptr;
    std::unique_ptr<PackageDocument> document;
    // Owns the records that shown merely points to, so shown must never outlive an entry here.
    std::vector<std::unique_ptr<SealVerifyInfo>> records;
    CSeal_VerifyResultAllDlg::RecordMap shown;
};

std::string Package(const sealtest::PackageSpec& spec) { return sealtest::SignaturesPackage(spec); }

}  // namespace

TEST(SealResultDialog, TextsAndPropertyButton) {
    struct Case {
        bool valid, seal;
        const char* text;
        bool pdf;
        const char* shown;
        bool propertyButton;
    };
    // An empty text selects a built-in sentence from valid and seal. A given text is kept for a
    // seal, as the last row shows, but with pdf set 签章 becomes 签名 and the property button is
    // hidden.
    const Case cases[] = {
        {true, false, "", false, "签名有效\n\n-文档在签名后并未进行修改", true},
        {true, true, "", false, "签章有效\n\n-文档在签章后并未进行修改", true},
        {false, true, "", false, "签章无效\n\n-文档在签章后进行了修改", true},
        {false, false, "", false, "签名无效\n\n-文档在签名后进行了修改", true},
        {true, true, "签章有效。\n\n-本签章应用后，文档未被修改。", true, "签名有效。\n\n-本签名应用后，文档未被修改。", false},
        {false, true, "该签章无效", false, "该签章无效", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CSeal_VerifyResultDlg dialog(nullptr, c.valid, c.seal, QString::fromUtf8(c.text), c.pdf);
        // The dialog has to be shown first: isVisible() is false for every child of a hidden
        // window, so the button check would fail in the rows that expect it.
        dialog.show();
        EXPECT_EQ(Child<QLabel>(&dialog, "label_Describe")->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(Child<QPushButton>(&dialog, "pushButton_SealProperty")->isVisible(), c.propertyButton);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("验证结果"));
        EXPECT_EQ(dialog.size(), QSize(514, 173));
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    }
}

TEST(SealResultDialog, OnlyThePropertyButtonAccepts) {
    struct Case {
        const char* action;
        int result;
    };
    // Accepted means that the details are wanted, so every other way out must give Rejected. For
    // the close box QDialog turns close() into a rejection.
    for (const Case& c : {Case{"pushButton_SealProperty", QDialog::Accepted}, Case{"pushButton_Close", QDialog::Rejected},
                          Case{"close box", QDialog::Rejected}}) {
        SCOPED_TRACE(c.action);
        CSeal_VerifyResultDlg dialog(nullptr, true, true, QString(), false);
        EXPECT_EQ(RunDialog(dialog,
                            [&](QDialog& d) {
                                // "close box" is not an object name but a marker in the table for
                                // closing the window itself.
                                if (QString::fromLatin1(c.action) == QLatin1String("close box"))
                                    d.close();
                                else
                                    QTest::mouseClick(Child<QPushButton>(&d, c.action), Qt::LeftButton);
                            }),
                  c.result);
    }
    // The same rule for the other dialog, whose accepting button has a different name.
    for (const Case& c : {Case{"pushButton_CertProperty", QDialog::Accepted}, Case{"pushButton_Close", QDialog::Rejected},
                          Case{"close box", QDialog::Rejected}}) {
        SCOPED_TRACE(c.action);
        COPG_VerifyResultDlg dialog(nullptr, true);
        EXPECT_EQ(RunDialog(dialog,
                            [&](QDialog& d) {
                                if (QString::fromLatin1(c.action) == QLatin1String("close box"))
                                    d.close();
                                else
                                    QTest::mouseClick(Child<QPushButton>(&d, c.action), Qt::LeftButton);
                            }),
                  c.result);
    }
}

TEST(SealResultDialog, OpgTextsAndTheIconFollowsTheValidFlag) {
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        COPG_VerifyResultDlg opg(nullptr, valid);
        EXPECT_EQ(Child<QLabel>(&opg, "label_Describe")->text(),
                  valid ? QStringLiteral("签名有效\n\n-文档在签名后未进行修改")
                        : QStringLiteral("签名无效\n\n-文档在签名后进行了修改"));
        EXPECT_EQ(opg.windowTitle(), QStringLiteral("验证结果"));
        CSeal_VerifyResultDlg one(nullptr, valid, true, QString(), false);
        // Both dialogs are grabbed without being shown, which IconColour allows for, and must
        // agree on the colour for the same flag.
        for (QWidget* dialog : {static_cast<QWidget*>(&opg), static_cast<QWidget*>(&one)}) {
            const QColor colour = IconColour(*dialog);
            EXPECT_TRUE(valid ? IsGreen(colour) : IsRed(colour)) << colour.name().toStdString();
        }
        // A valid result of a signer not established has the warning
        // picture, never the success one; an invalid one stays red.
        CSeal_VerifyResultDlg warning(nullptr, valid, true, QString(), false, nullptr, true);
        const QColor colour = IconColour(warning);
        EXPECT_TRUE(valid ? IsAmber(colour) : IsRed(colour)) << colour.name().toStdString();
        // The warning flag was passed as true in both rounds, yet it counts only together with a
        // valid result: an invalid one reports no warning and keeps the red picture.
        EXPECT_EQ(warning.IsWarning(), valid);
    }
}

TEST(SealResultAllDialog, ListsPagesAndReplacesTheOverallText) {
    // A seal on page 3 and a certificate signature without stamp; both
    // values are rejected by the real verifier.
    sealtest::PackageSpec spec;
    spec.pages = 3;
    // The number is the page of the stamp, and 0 stands for no stamp. The list shows it as
    // "签章(第3页)" for the first and as plain "签名" for the second.
    spec.signatures = {{"Seal", "TestOES", 3}, {"Sign", "TestOES", 0}};
    DialogRig rig(Package(spec));
    rig.VerifyAll();
    ASSERT_EQ(rig.shown.size(), 2u);
    for (const auto& [sign, record] : rig.shown) {
        EXPECT_NE(record->result, 0);
        // The verifier says 签章 for both kinds of signature. Changing the word for a certificate
        // signature is left to the dialogs, which the checks further down rely on.
        EXPECT_TRUE(record->message.contains(QStringLiteral("签章"))) << record->message.toStdString();
    }
    CSeal_VerifyResultAllDlg dialog(&rig.app, false, QStringLiteral("验证失败，文档被修改。"), rig.shown);
    dialog.show();
    auto* list = Child<QListWidget>(&dialog, "listWidget");
    ASSERT_EQ(list->count(), 2);
    // The rows are looked up by their text, so the checks hold whichever of the two signatures is
    // listed first. The item data must be the very pointer the document holds, as that is the key
    // into shown.
    std::map<QString, XK::CSign*> items;
    for (int i = 0; i < list->count(); ++i)
        items[list->item(i)->text()] = list->item(i)->data(Qt::UserRole).value<XK::CSign*>();
    EXPECT_EQ(items[QStringLiteral("签章(第3页)")], rig.Sign(0));
    EXPECT_EQ(items[QStringLiteral("签名")], rig.Sign(1));
    EXPECT_FALSE(list->item(0)->icon().isNull());

    // Row 0 is shown at once: its line, not the overall text.
    auto* line = Child<QLabel>(&dialog, "label_verifyinfo");
    XK::CSign* first = list->item(0)->data(Qt::UserRole).value<XK::CSign*>();
    // Repeats the dialog's rule: the message of a seal stays as it is, and for any other type 签章
    // turns into 数字签名, so that "签章无效" would read "数字签名无效".
    auto expected = [&](XK::CSign* sign) {
        QString text = rig.shown[sign]->message;
        if (sign->GetType() != L"Seal") text.replace(QStringLiteral("签章"), QStringLiteral("数字签名"));
        return text;
    };
    EXPECT_EQ(line->text(), expected(first));
    // Selecting a row updates the line at once through the list's signal, so no event processing
    // is needed before the text is read.
    list->setCurrentRow(1);
    XK::CSign* second = list->item(1)->data(Qt::UserRole).value<XK::CSign*>();
    EXPECT_EQ(line->text(), expected(second));
    // The certificate signature's message says 数字签名, never 签章.
    EXPECT_TRUE(expected(rig.Sign(1)).contains(QStringLiteral("数字签名")));
    // 数字签名 does not itself contain 签章, so a hit here would mean an occurrence that was not
    // replaced.
    EXPECT_FALSE(expected(rig.Sign(1)).contains(QStringLiteral("签章")));
    EXPECT_TRUE(IsRed(IconColour(dialog)));

    // The same message in the one-signature dialog reads 签名.
    CSeal_VerifyResultDlg one(&rig.app, false, false, rig.shown[rig.Sign(1)]->message, false);
    EXPECT_FALSE(Child<QLabel>(&one, "label_Describe")->text().contains(QStringLiteral("签章")));

    // The dialog opens on its third tab, although the indexes count from 0. Nothing before this
    // point has switched tabs, so this is the initial state.
    EXPECT_EQ(Child<QTabWidget>(&dialog, "tabWidget")->currentIndex(), 2);
    EXPECT_EQ(Child<QTabWidget>(&dialog, "tabWidget")->styleSheet().toUtf8(), QByteArray(kSealTabStyleSheet));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("验证"));
    // The dialog is already visible from show(). exec() can still run it modally, and the tool
    // button must end it as accepted.
    EXPECT_EQ(RunDialog(dialog, [](QDialog& d) { QTest::mouseClick(Child<QToolButton>(&d, "toolButton_2"), Qt::LeftButton); }),
              QDialog::Accepted);
}

TEST(SealResultAllDialog, ValidCorpusSignatureAndTheFirstSignatureInFilePage) {
    const auto corpus = sealtest::ReadCorpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    // The skip ends the whole test, so the generated package in its second half is not checked
    // either when the corpus is absent.
    if (!corpus) GTEST_SKIP() << "corpus not present";
    DialogRig rig(*corpus);
    rig.VerifyAll();
    ASSERT_FALSE(rig.shown.empty());
    // An ASSERT, because the texts and colours below are those of a valid signature and would say
    // nothing about a rejected one.
    ASSERT_EQ(rig.shown.begin()->second->result, 0);
    CSeal_VerifyResultAllDlg dialog(&rig.app, true, QStringLiteral("全部验证成功，文档在签章后未修改。"), rig.shown);
    dialog.show();
    // Valid; a signer the user has not trusted is said to be unknown.
    EXPECT_EQ(Child<QLabel>(&dialog, "label_verifyinfo")->text(),
              rig.shown.begin()->second->signerTrusted ? QStringLiteral("验证成功")
                                                       : QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
    const QColor colour = IconColour(dialog);
    // Text and colour both follow signerTrusted of the same record, so the test holds with either
    // value, but a green picture with the warning text would fail.
    EXPECT_TRUE(rig.shown.begin()->second->signerTrusted ? IsGreen(colour) : IsAmber(colour))
        << colour.name().toStdString();
    auto* sign = Child<QTableWidget>(&dialog, "tableWidget_sign");
    EXPECT_EQ(Cell(sign, 4, 2), rig.shown.begin()->second->checkMethod);
    EXPECT_EQ(Cell(sign, 5, 2), QStringLiteral("1.2.156.10197.1.501"));
    // The seal's picture (an OFD package) from the signed value, within
    // 150 x 150.
    const QPixmap picture = Child<QLabel>(&dialog, "label_sealimg")->pixmap();
    ASSERT_FALSE(picture.isNull());
    // The larger side is scaled to exactly 150 and the other follows the proportions.
    EXPECT_EQ(std::max(picture.width(), picture.height()), 150);

    // Without a stamp the first signature takes the page of the first
    // "SignatureInFile" annotation; a later one does not.
    sealtest::PackageSpec spec;
    spec.pages = 3;
    // Both seals have page 0, so neither has a stamp of its own and the page can come only from
    // the annotation on page 2. The first item takes it, and the second is listed without a page.
    spec.signatures = {{"Seal", "TestOES", 0}, {"Seal", "TestOES", 0}};
    spec.signatureInFilePages = {2};
    DialogRig inFile(Package(spec));
    inFile.VerifyAll();
    CSeal_VerifyResultAllDlg list(&inFile.app, false, QString(), inFile.shown);
    auto* items = Child<QListWidget>(&list, "listWidget");
    ASSERT_EQ(items->count(), 2);
    EXPECT_EQ(items->item(0)->text(), QStringLiteral("签章(第2页)"));
    EXPECT_EQ(items->item(1)->text(), QStringLiteral("签章"));
}

TEST(SealResultAllDialog, SealPictureScaledIntoTheLabel) {
    struct Case {
        QSize picture, shown;
    };
    // The factor is 150 divided by the larger side, and it enlarges as well as shrinks. 300 x 150
    // is halved to 150 x 75, 75 x 75 is doubled to 150 x 150, and 90 x 300 is halved to 45 x 150.
    for (const Case& c : {Case{{300, 150}, {150, 75}}, Case{{75, 75}, {150, 150}}, Case{{90, 300}, {45, 150}}}) {
        SCOPED_TRACE(c.picture.width());
        sealtest::PackageSpec spec;
        spec.signatures = {{"Seal", "TestOES", 1}};
        DialogRig rig(Package(spec));
        rig.module->picture = QImage(c.picture, QImage::Format_ARGB32);
        rig.module->picture.fill(Qt::red);
        rig.VerifyAll();
        // No row is clicked: the first signature is selected when the dialog opens, and its
        // picture is loaded along with it.
        CSeal_VerifyResultAllDlg dialog(&rig.app, false, QString(), rig.shown);
        EXPECT_EQ(Child<QLabel>(&dialog, "label_sealimg")->pixmap().size(), c.shown);
    }
    // A certificate signature shows no picture.
    sealtest::PackageSpec spec;
    // The module still has a picture to offer, so an empty label here comes from the kind of the
    // signature and not from a missing picture.
    spec.signatures = {{"Sign", "TestOES", 1}};
    DialogRig rig(Package(spec));
    rig.module->picture = QImage(QSize(300, 150), QImage::Format_ARGB32);
    rig.VerifyAll();
    CSeal_VerifyResultAllDlg dialog(&rig.app, false, QString(), rig.shown);
    EXPECT_TRUE(Child<QLabel>(&dialog, "label_sealimg")->pixmap().isNull());
}

// A seal picture whose transparent colour is a palette entry (a one-bit
// picture, white made transparent, as producers write seals) shows the
// dialog's background where it is transparent, not a black square.
TEST(SealResultAllDialog, ATransparentPaletteColourShowsTheBackground) {
    sealtest::PackageSpec spec;
    spec.signatures = {{"Seal", "TestOES", 1}};
    DialogRig rig(Package(spec));
    // Both formats store palette indexes, one bit or one byte for each pixel, so fill() and
    // setPixel() below take an index and not a colour.
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        // Larger than the label, as seal pictures are: it is scaled down.
        QImage picture(600, 600, format);
        // Index 0 is white with alpha 0 and index 1 an opaque red. Code that drops the alpha, or
        // blends the pixels onto an uninitialised or black ground, would change the corner tested
        // below.
        picture.setColorTable({qRgba(255, 255, 255, 0), qRgba(220, 20, 20, 255)});
        picture.fill(0);
        // The red square covers 200 to 399 of 600. Scaled by a quarter it covers about 50 to 99 of
        // 150, so the sample at 75, 75 is red and the one at 10, 10 lies in the transparent part.
        for (int y = 200; y < 400; ++y)
            for (int x = 200; x < 400; ++x) picture.setPixel(x, y, 1);
        rig.module->picture = picture;
        // The map goes first, since its entries point into records. VerifyAll then fills both
        // again for the same signatures with the new picture in place.
        rig.shown.clear();
        rig.records.clear();
        rig.VerifyAll();
        CSeal_VerifyResultAllDlg dialog(&rig.app, false, QString(), rig.shown);
        dialog.show();
        QApplication::processEvents();
        auto* label = Child<QLabel>(&dialog, "label_sealimg");
        ASSERT_EQ(label->pixmap().size(), QSize(150, 150));
        // Grabbing the label, rather than reading its pixmap, gives what is painted after
        // transparency has been applied over the background.
        const QImage shown = label->grab().toImage();
        const QColor corner = shown.pixelColor(10, 10);
        const QColor background = dialog.palette().color(QPalette::Window);
        // Compared with the palette's window colour and not a fixed one, so the style may choose
        // the shade. A black square has lightness 0, far from a light window colour, while 16
        // leaves room for small differences in painting.
        EXPECT_LT(std::abs(corner.lightness() - background.lightness()), 16) << corner.name().toStdString();
        EXPECT_TRUE(IsRed(shown.pixelColor(75, 75))) << shown.pixelColor(75, 75).name().toStdString();
    }
}

TEST(SealInfoDialog, LabelsValuesAndSealType) {
    {
        // Without a record the tables still get their labels, and the result line follows the
        // valid flag alone.
        CSeal_VerifyInfoDlg dialog(nullptr, nullptr, true, nullptr);
        EXPECT_EQ(Child<QLabel>(&dialog, "label_result")->text(), QStringLiteral("验证成功，文档在签章后并未进行修改"));
        auto* sign = Child<QTableWidget>(&dialog, "tableWidget_sign");
        auto* seal = Child<QTableWidget>(&dialog, "tableWidget_seal");
        EXPECT_EQ(sign->rowCount(), 9);
        EXPECT_EQ(seal->rowCount(), 12);
        EXPECT_EQ(Cell(sign, 0, 0), QStringLiteral("厂商信息"));
        EXPECT_EQ(Cell(sign, 7, 1), QStringLiteral("签章证书详情"));
        EXPECT_EQ(Cell(seal, 9, 0), QStringLiteral("印章签名信息"));
        EXPECT_EQ(Cell(seal, 10, 1), QStringLiteral("印章证书详情"));
        // Twelve is the row count of the seal table. The signature table has nine, and for its
        // rows 9 to 11 Cell returns the empty string of a missing item.
        for (int row = 0; row < 12; ++row) {
            EXPECT_EQ(Cell(sign, row, 2), QString()) << row;
            EXPECT_EQ(Cell(seal, row, 2), QString()) << row;
        }
        EXPECT_EQ(dialog.size(), QSize(610, 490));
        EXPECT_EQ(Child<QTabWidget>(&dialog, "tabWidget")->styleSheet().toUtf8(), QByteArray(kSealTabStyleSheet));
    }
    struct Case {
        const char* code;
        const char* shown;
    };
    // Codes 1 and 2 have names of their own. Any other code, such as 3 here, is shown as it came
    // instead of being left blank.
    for (const Case& c : {Case{"1", "单位印章"}, Case{"2", "个人印章"}, Case{"3", "3"}}) {
        SealVerifyInfo record;
        record.sealType = QString::fromLatin1(c.code);
        record.sealName = QStringLiteral("测试章");
        record.company = QStringLiteral("TestSealCo");
        // The time is expected in the table exactly as it is in the record, without reformatting
        // for display.
        record.signatureDateTime = QStringLiteral("20250101120000Z");
        record.sealSignMethod = QStringLiteral("1.2.156.10197.1.501");
        CSeal_VerifyInfoDlg dialog(nullptr, &record, false, nullptr);
        EXPECT_EQ(Child<QLabel>(&dialog, "label_result")->text(), QStringLiteral("验证失败"));
        auto* sign = Child<QTableWidget>(&dialog, "tableWidget_sign");
        auto* seal = Child<QTableWidget>(&dialog, "tableWidget_seal");
        EXPECT_EQ(Cell(seal, 5, 2), QString::fromUtf8(c.shown));
        EXPECT_EQ(Cell(seal, 4, 2), QStringLiteral("测试章"));
        EXPECT_EQ(Cell(seal, 9, 2), QStringLiteral("1.2.156.10197.1.501"));
        EXPECT_EQ(Cell(sign, 0, 2), QStringLiteral("TestSealCo"));
        // The seal's name appears in both tables: here in row 3 of the signature table and above
        // in row 4 of the seal table.
        EXPECT_EQ(Cell(sign, 3, 2), QStringLiteral("测试章"));
        EXPECT_EQ(Cell(sign, 6, 2), QStringLiteral("20250101120000Z"));
    }
}

TEST(SealInfoDialog, DoubleClickOnCertificateRowsOpensThatCertificate) {
    // Two identities with different subjects, one for each certificate of the record, so the
    // collected names tell which certificate a row opened.
    const XK::test::TestIdentity& rsa = XK::test::Identity(XK::test::KeyKind::kRsa);
    const XK::test::TestIdentity& sm2 = XK::test::Identity(XK::test::KeyKind::kSm2);
    SealVerifyInfo record;
    record.signerCertificate.assign(rsa.der.begin(), rsa.der.end());
    record.sealCertificate.assign(sm2.der.begin(), sm2.der.end());
    CSeal_VerifyInfoDlg dialog(nullptr, &record, true, nullptr);
    dialog.show();
    std::vector<QString> subjects;
    // Each certificate dialog is read and closed (both are made at the same
    // address, one after the other).
    QTimer poll;
    // The certificate dialog is modal and holds up the double click that opened it. The timer
    // still fires in the dialog's own event loop, which is the only place where the test can read
    // and close it.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* cert = qobject_cast<CSeal_CertInfoDlg*>(QApplication::activeModalWidget());
        // A tick may come while no modal dialog is up, or before it is visible. It then does
        // nothing, and the next tick looks again.
        if (!cert || !cert->isVisible()) return;
        // Read before closing, as the record belongs to the dialog. Once closed it is no longer
        // visible, so a later tick cannot count it twice.
        subjects.push_back(cert->GetRecord().subject);
        cert->close();
    });
    poll.start();
    auto doubleClick = [](QTableWidget* table, int row) {
        // visualRect() gives viewport coordinates, so the clicks go to the viewport and not to the
        // table widget around it.
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        // The press of a double click comes first.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    };
    auto* sign = Child<QTableWidget>(&dialog, "tableWidget_sign");
    // A wrongly opened dialog would be read by the timer before the double click returned, so
    // subjects can be checked straight away.
    doubleClick(sign, 3);  // another row opens nothing
    EXPECT_TRUE(subjects.empty());
    doubleClick(sign, kSignCertificateRow);
    // The seal table is on another tab. It has to be the visible one before its cells are laid out
    // and can be clicked.
    Child<QTabWidget>(&dialog, "tabWidget")->setCurrentIndex(1);
    doubleClick(Child<QTableWidget>(&dialog, "tableWidget_seal"), kSealCertificateRow);
    EXPECT_EQ(subjects, (std::vector<QString>{QStringLiteral("CN=Kelvane RSA recipient"),
                                              QStringLiteral("CN=Kelvane SM2 recipient")}));
}

TEST(SealCertDialog, RowsShowTheirValues) {
    const XK::test::TestIdentity& sm2 = XK::test::Identity(XK::test::KeyKind::kSm2);
    SealVerifyInfo record;
    record.signerCertificate.assign(sm2.der.begin(), sm2.der.end());
    // The last argument selects the certificate: true reads signerCertificate, the only one filled
    // here, and false, as used at the end of this test, reads sealCertificate.
    CSeal_CertInfoDlg dialog(nullptr, record, true);
    dialog.show();
    const CertFieldRecord& fields = dialog.GetRecord();
    EXPECT_EQ(fields.version, QStringLiteral("V3"));
    EXPECT_EQ(fields.subject, QStringLiteral("CN=Kelvane SM2 recipient"));
    auto* base = Child<QTableWidget>(&dialog, "baseinfo");
    auto* detailed = Child<QTableWidget>(&dialog, "detailedinfo");
    auto* text = Child<QTextEdit>(&dialog, "textEdit");
    EXPECT_EQ(base->rowCount(), 5);
    EXPECT_EQ(detailed->rowCount(), 20);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("证书详情"));
    auto click = [](QTableWidget* table, int row, int column) {
        // A row below the visible part would have its rectangle outside the viewport and the click
        // would miss, so the row is scrolled into view first, by its label item in column 0.
        table->scrollToItem(table->item(row, 0) ? table->item(row, 0) : nullptr);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, column)).center());
    };
    // Detailed rows in field order: version .. public key.
    const QString* detailedValues[] = {&fields.version,          &fields.serialNumber,   &fields.signatureAlgorithm,
                                       &fields.issuer,           &fields.subject,        &fields.validFrom,
                                       &fields.validTo,          &fields.basicConstraints, &fields.keyUsage,
                                       &fields.authorityKeyId,   &fields.subjectKeyId,   &fields.crlDistributionPoints,
                                       &fields.fingerprint,      &fields.publicKey};
    Child<QTabWidget>(&dialog, "tabWidget")->setCurrentIndex(1);
    // Only the first 14 of the 20 rows stand for a field of the record. Their order must match
    // detailedValues, which points to the fields and so compares with the dialog's own data.
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(detailed, row, 1), *detailedValues[row]);
        for (int column : {0, 1}) {
            // The marker is put back before each click. Without it the second column would pass on
            // the text left by the first, even if its click did nothing.
            text->setPlainText(QStringLiteral("-"));
            click(detailed, row, column);
            EXPECT_EQ(text->toPlainText(), *detailedValues[row]);
        }
    }
    EXPECT_FALSE(fields.fingerprint.isEmpty());
    text->setPlainText(QStringLiteral("-"));
    // Row 17 lies beyond the rows with a field. The marker has to vanish, which shows that the
    // click was handled and cleared the text instead of being ignored.
    click(detailed, 17, 0);
    EXPECT_EQ(text->toPlainText(), QString());

    Child<QTabWidget>(&dialog, "tabWidget")->setCurrentIndex(0);
    // The base table repeats five fields of the same record in its own order and writes to the
    // same text box as the detailed table.
    const QString* baseValues[] = {&fields.issuer, &fields.subject, &fields.validFrom, &fields.validTo, &fields.fingerprint};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(base, row, 1), *baseValues[row]);
        click(base, row, 1);
        EXPECT_EQ(text->toPlainText(), *baseValues[row]);
    }
    EXPECT_EQ(RunDialog(dialog, [](QDialog& d) { QTest::mouseClick(Child<QPushButton>(&d, "pushButton"), Qt::LeftButton); }),
              QDialog::Accepted);

    // Bytes that do not parse: every label, no value.
    SealVerifyInfo broken;
    broken.sealCertificate = {0x30, 0x03, 0x02, 0x01, 0x01};
    CSeal_CertInfoDlg empty(nullptr, broken, false);
    auto* emptyDetailed = Child<QTableWidget>(&empty, "detailedinfo");
    for (int row = 0; row < 14; ++row) {
        // A certificate that cannot be read must still give a complete table: the label column is
        // filled and the value column stays empty.
        EXPECT_FALSE(Cell(emptyDetailed, row, 0).isEmpty()) << row;
        EXPECT_TRUE(Cell(emptyDetailed, row, 1).isEmpty()) << row;
    }
}

TEST(SealVerifyPresenter, ThePropertyButtonLeadsToTheDetails) {
    struct Step {
        QString dialog;
        QString text;
    };
    // Presses "签章属性" in the result dialog and reads the next dialog.
    auto run = [](DialogRig& rig) {
        // Returns the dialogs in the order they appeared, each with its text. A step is added when
        // a dialog is read, so two steps mean the result dialog and exactly one details dialog.
        std::vector<Step> steps;
        QTimer poll;
        poll.setInterval(5);
        // The verifier runs its dialogs modally one after the other, so a repeating timer handles
        // each as it comes up. The casts decide which kind it is.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            if (auto* one = qobject_cast<CSeal_VerifyResultDlg*>(modal)) {
                steps.push_back({"result", one->findChild<QLabel*>("label_Describe")->text()});
                EXPECT_EQ(one->parentWidget(), &rig.window);
                // Accepting ends the result dialog's loop, and the verifier then opens the next
                // dialog. A later tick finds that one as the active modal widget.
                QTest::mouseClick(one->findChild<QPushButton*>("pushButton_SealProperty"), Qt::LeftButton);
            } else if (auto* info = qobject_cast<CSeal_VerifyInfoDlg*>(modal)) {
                steps.push_back({"info", info->findChild<QLabel*>("label_result")->text()});
                info->close();
            } else if (auto* all = qobject_cast<CSeal_VerifyResultAllDlg*>(modal)) {
                steps.push_back({"all", QString::number(all->findChild<QListWidget*>("listWidget")->count())});
                all->close();
            } else {
                // Any other modal dialog is dismissed without a step, since leaving it open would
                // block the verifier's call for good.
                modal->reject();
            }
        });
        // Started before the call below, which does not return until the dialogs are closed.
        poll.start();
        // The result is 0 for both packages, also for the one whose seals are rejected, so it does
        // not tell whether the signatures are valid. EXPECT is needed here, as an ASSERT cannot be
        // used in a lambda that returns a value.
        EXPECT_EQ(rig.module->GetSealVerify()->VerifyAllOfdSignatures(), 0);
        return steps;
    };
    // Covers a document with one signature, where the property button leads straight to that
    // signature's details. Without the corpus file only the case with two seals is tested.
    if (const auto corpus = sealtest::ReadCorpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd")) {
        DialogRig one(*corpus);
        const std::vector<Step> steps = run(one);
        ASSERT_EQ(steps.size(), 2u);
        // Its signer is in no trusted certificate: valid, signer unknown.
        EXPECT_EQ(steps[0].text, QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
        EXPECT_EQ(steps[1].dialog, QStringLiteral("info"));
        EXPECT_EQ(steps[1].text, QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
    }
    sealtest::PackageSpec spec;
    spec.pages = 2;
    spec.signatures = {{"Seal", "TestOES", 1}, {"Seal", "TestOES", 2}};
    DialogRig two(Package(spec));
    const std::vector<Step> steps = run(two);
    // An ASSERT, because the lines below index into steps and a dialog that did not appear would
    // leave it too short.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, QStringLiteral("验证失败，文档被修改。"));
    // With two signatures the button leads to the list dialog instead of the details of one, and
    // its step holds the number of rows.
    EXPECT_EQ(steps[1].dialog, QStringLiteral("all"));
    EXPECT_EQ(steps[1].text, QStringLiteral("2"));
}

/*
 * Checks the text conversions and the geometry helpers, mostly through tables of input and
 * expected result. The functions under test keep no state between calls here, so the tests and
 * their rows can be read in any order. Rectangles are written as inclusive corners through Box,
 * which makes the empty and inverted cases visible at a glance.
 */
#include "app/helpers/GeometryHelpers.h"
#include "app/helpers/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, AnsiIsGb18030) {
    const QString text = QStringLiteral("中文abc");
    // The literal is split because a hex escape takes in all the hex digits that follow, and a, b
    // and c are hex digits.
    const QByteArray gb("\xD6\xD0\xCE\xC4" "abc");
    EXPECT_EQ(QStringToAnsi(text), gb);
    EXPECT_EQ(AnsiToQString(gb), text);
    EXPECT_EQ(WStringToAnsi(L"中文abc"), gb.toStdString());
    EXPECT_EQ(AnsiToWString(gb.toStdString()), L"中文abc");
    // Beyond the BMP: GB18030's four-byte forms.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The emoji is checked by a round trip; a two-byte encoding without the longer forms would
    // lose it.
    EXPECT_EQ(AnsiToQString(QStringToAnsi(emoji)), emoji);
    EXPECT_TRUE(QStringToAnsi(QString()).isEmpty());
}

TEST(TextHelpers, Base64AndBinary) {
    struct Case {
        const char* bytes;
        const char* want;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foobar", "Zm9vYmFy"}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Base64Encode(QByteArray(c.bytes)), c.want);
    }
    // These bytes reach the last two signs of the alphabet: the bits split into 62, 63 and 60,
    // giving '+', '/' and '8', with one '=' as padding.
    EXPECT_EQ(Base64Encode(QByteArray("\xfb\xff", 2)), "+/8=");

    EXPECT_EQ(ToBinaryString(0), "0");
    EXPECT_EQ(ToBinaryString(1), "1");
    EXPECT_EQ(ToBinaryString(10), "1010");
    // Negative numbers give "0", not a two's complement pattern.
    EXPECT_EQ(ToBinaryString(-3), "0");
    EXPECT_EQ(ToPaddedBinaryBytes(5, 8), QByteArray("00000101"));
    // The second argument is a least width. 255 needs eight digits and keeps them all, though four
    // were asked for.
    EXPECT_EQ(ToPaddedBinaryBytes(255, 4), QByteArray("11111111"));
    EXPECT_EQ(ToPaddedBinaryBytes(0, 3), QByteArray("000"));
}

TEST(GeometryHelpers, DashPatterns) {
    struct Case {
        int code;
        std::vector<float> page;
        QList<qreal> screen;
    };
    // Page and screen patterns are separate tables, not one scaled from the other: code 2 is 3.84
    // and 2.88 on the page but 6 and 2 on screen. Code 1 has {2, 2} here, while the line type icon
    // uses {3, 3}. Codes out of range give an empty list, the same as the solid line.
    const Case cases[] = {
        {0, {}, {}},
        {1, {0.96f, 0.96f}, {2, 2}},
        {2, {3.84f, 2.88f}, {6, 2}},
        {3, {7.68f, 2.88f}, {12, 2}},
        {4, {3.84f, 2.88f, 0.96f, 2.88f}, {6, 2, 2, 2}},
        {5, {7.68f, 2.88f, 0.96f, 2.88f}, {12, 2, 2, 2}},
        {6, {7.68f, 2.88f, 0.96f, 2.88f, 0.96f, 2.88f}, {12, 2, 2, 2, 2, 2}},
        {7, {}, {}},
        {-1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The floats are compared exactly, so the helper must return these very values; a product
        // that rounds differently would fail.
        EXPECT_EQ(GetPageDashPattern(c.code), c.page);
        EXPECT_EQ(GetScreenDashPattern(c.code), c.screen);
    }
}

TEST(GeometryHelpers, Cursors) {
    // The position in this array is the cursor code, so the order matters.
    const Qt::CursorShape want[] = {Qt::PointingHandCursor, Qt::ArrowCursor,     Qt::CrossCursor,
                                    Qt::IBeamCursor,        Qt::SizeAllCursor,   Qt::SizeBDiagCursor,
                                    Qt::SizeVerCursor,      Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                    Qt::DragCopyCursor,     Qt::DragMoveCursor,  Qt::ForbiddenCursor};
    for (int code = 0; code < 12; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CreateCursorByType(code).shape(), want[code]);
    }
    // 12 is the first code past the table; it and negative codes fall back to the arrow.
    EXPECT_EQ(CreateCursorByType(12).shape(), Qt::ArrowCursor);
    EXPECT_EQ(CreateCursorByType(-1).shape(), Qt::ArrowCursor);
}

// Names match as a whole and by case: "line" and "Line " with a trailing space are both unknown.
TEST(GeometryHelpers, KnownAnnotSubtypes) {
    for (const char* known : {"Line", "Arrow", "Ellipse", "Rectangle", "Highlight", "Underline", "Squiggly",
                              "Strikeout", "Stamp", "Note", "Insert", "Delete", "Replace"})
        EXPECT_TRUE(IsKnownAnnotSubtype(known)) << known;
    for (const char* unknown : {"line", "LINE", "Polygon", "Link", "", "Line "})
        EXPECT_FALSE(IsKnownAnnotSubtype(unknown)) << unknown;
}

// QRect takes both corners as part of the rectangle, so Box(10, 20, 30, 40) is 21 wide and 21
// high, and an empty one has right = left - 1.
QRect Box(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

TEST(GeometryHelpers, ClampNormaliseMoveInside) {
    const QRect r = Box(10, 20, 30, 40);
    // The lower right corner is itself a valid result, because the bounds are inclusive.
    EXPECT_EQ(ClampPointToRect({5, 50}, r), QPoint(10, 40));
    EXPECT_EQ(ClampPointToRect({15, 25}, r), QPoint(15, 25));
    EXPECT_EQ(ClampPointToRect({31, 19}, r), QPoint(30, 20));
    // Inverted: the lower bound first, then the upper one wins.
    EXPECT_EQ(ClampPointToRect({0, 0}, Box(30, 40, 10, 20)), QPoint(10, 20));

    struct Normal {
        QRect in, want;
    };
    const Normal normals[] = {
        {Box(10, 20, 30, 40), Box(10, 20, 30, 40)},  // already normal
        {Box(30, 40, 10, 20), Box(10, 20, 30, 40)},  // inverted both ways
        {Box(10, 20, 9, 19), Box(10, 20, 9, 19)},    // empty (right = left - 1): kept
        {Box(10, 20, 8, 40), Box(8, 20, 10, 40)},    // x inverted by 2, y fine
    };
    for (const Normal& c : normals) {
        QRect rect = c.in;
        QRect& same = NormalizeRect(rect);
        // The helper changes its argument in place and returns a reference to it, so the return
        // value must be the same object and not a copy.
        EXPECT_EQ(&same, &rect);
        EXPECT_EQ(rect, c.want);
    }

    const QRect bounds = Box(0, 0, 99, 49);
    struct Move {
        const char* name;
        QRect in, want;
    };
    // The size is kept where it fits: x from -15 to 4 is 20 wide and becomes 0 to 19, and 90 to
    // 109 becomes 80 to 99. Inverted input is normalised first. A side longer than the bounds is
    // cut to them on that axis alone, and an empty rectangle stays empty at the far edge, 100 to
    // 99.
    const Move moves[] = {
        {"inside", Box(10, 10, 20, 20), Box(10, 10, 20, 20)},
        {"left and above", Box(-15, -5, 4, 9), Box(0, 0, 19, 14)},
        {"right and below", Box(90, 45, 109, 54), Box(80, 40, 99, 49)},
        {"inverted", Box(109, 54, 90, 45), Box(80, 40, 99, 49)},
        {"oversized", Box(-50, 5, 200, 10), Box(0, 5, 99, 10)},
        {"oversized both ways", Box(-50, -50, 200, 80), Box(0, 0, 99, 49)},
        {"empty", Box(120, 10, 119, 9), Box(100, 10, 99, 9)},
    };
    for (const Move& c : moves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MoveRectInside(bounds, c.in), c.want);
    }
}

TEST(GeometryHelpers, TheMainWindowFirstTakesMostOfTheScreenCentred) {
    struct Case {
        const char* name;
        QRect available;
        QSize minimum;
        QRect want;
    };
    // The window takes 85 percent of the free area, but not less than the minimum, and is centred
    // in it. For 1920 by 1040 that is 1632 by 884, at (1920-1632)/2 = 144 and (1040-884)/2 = 78.
    // The second screen's origin is added: 1920 + 96 = 2016. On a screen smaller than the minimum,
    // the window starts at the screen's corner rather than at a negative offset.
    const Case cases[] = {
        {"full HD", QRect(0, 0, 1920, 1040), QSize(850, 600), QRect(144, 78, 1632, 884)},
        {"second screen with a panel", QRect(1920, 32, 1280, 992), QSize(850, 600), QRect(2016, 106, 1088, 843)},
        {"small screen keeps the minimum", QRect(0, 0, 900, 640), QSize(850, 600), QRect(25, 20, 850, 600)},
        {"screen below the minimum", QRect(0, 0, 800, 600), QSize(850, 600), QRect(0, 0, 850, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InitialWindowRect(c.available, c.minimum), c.want);
    }
}

}  // namespace

/*
 * Reads back the pixels of the line type icons and colour swatches to check what is really drawn.
 * For lines, the dash list and the painted start of the line are compared side by side; for
 * swatches, the frame and the fill are sampled.
 */
#include "app/helpers/StyleIcons.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The icon's pixels along its line: 'x' black, '.' white.
std::string Pixels(int lineType, int count) {
    const QImage image = LineTypeIcon(lineType).toImage();
    std::string out;
    // Row 0 is the whole icon, as it is one pixel high. A grey value below 128 counts as black.
    for (int x = 0; x < count; ++x) out += qGray(image.pixel(x, 0)) < 128 ? 'x' : '.';
    return out;
}

TEST(StyleIcons, LineTypeIconsDrawTheirDashes) {
    EXPECT_EQ(LineTypeIcon(0).size(), QSize(150, 1));
    struct Case {
        int type;
        QList<qreal> dashes;
        std::string start;
    };
    const Case cases[] = {
        {0, {}, std::string(20, 'x')},
        {1, {3, 3}, "xxx...xxx...xxx...xx"},
        {2, {6, 2}, "xxxxxx..xxxxxx..xxxx"},
        {3, {12, 2}, "xxxxxxxxxxxx..xxxxxx"},
        {4, {6, 2, 2, 2}, "xxxxxx..xx..xxxxxx.."},
        {5, {12, 2, 2, 2}, "xxxxxxxxxxxx..xx..xx"},
        {6, {12, 2, 2, 2, 2, 2}, "xxxxxxxxxxxx..xx..xx"},
        {7, {}, std::string(20, 'x')},
    };
    for (const Case& c : cases) {
        // Types 5 and 6 look the same over the first 20 pixels, so the dash list is what tells
        // them apart here.
        EXPECT_EQ(LineTypeIconDashes(c.type), c.dashes) << c.type;
        EXPECT_EQ(Pixels(c.type, 20), c.start) << c.type;
    }
    EXPECT_EQ(Pixels(0, 150), std::string(150, 'x'));
}

TEST(StyleIcons, ASwatchIsTheColourInAGreyFrame) {
    const QImage swatch = ColorSwatch(QColor(10, 200, 30, 40), QSize(24, 24)).toImage();
    EXPECT_EQ(swatch.size(), QSize(24, 24));
    EXPECT_EQ(QColor(swatch.pixel(0, 0)).rgb(), QColor(0xcc, 0xcc, 0xcc).rgb());
    // A point on the right edge shows that the frame reaches the far side too.
    EXPECT_EQ(QColor(swatch.pixel(23, 12)).rgb(), QColor(0xcc, 0xcc, 0xcc).rgb());
    // Opaque inside, whatever the colour's own alpha.
    EXPECT_EQ(swatch.pixel(12, 12), QColor(10, 200, 30).rgba());
}

}  // namespace

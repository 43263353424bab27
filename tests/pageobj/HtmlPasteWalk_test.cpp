// The HTML paste's walk without a window: lines and styled runs from the
// clipboard's raw HTML (with its fragment comments) and from the form the
// rich-text editor writes back, the style table, the size rule, and markup
// that would fetch or run something giving text only.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "pageobj/paste/HtmlPasteWalk.h"

namespace {

HtmlStyleDefaults Defaults() {
    HtmlStyleDefaults defaults;
    defaults.family = QStringLiteral("Noto Sans CJK SC");
    return defaults;
}

// The runs' texts line by line ("|" between runs, lines in order).
QStringList LineTexts(const HtmlLines& lines) {
    QStringList out;
    for (const auto& [number, runs] : lines) {
        QStringList texts;
        for (const HtmlTextRun& run : runs) texts.append(run.text);
        out.append(texts.join(u'|'));
    }
    return out;
}

// The walk of the markup both as the clipboard gives it and as the
// rich-text editor writes it back.
std::vector<HtmlWalk> BothForms(const QString& body) {
    const QString raw = QStringLiteral("<html><body><!--StartFragment-->") + body +
                        QStringLiteral("<!--EndFragment--></body></html>");
    return {WalkPastedHtml(raw.toUtf8(), Defaults()),
            WalkPastedHtml(NormalisePastedHtml(raw).toUtf8(), Defaults())};
}

TEST(HtmlPasteWalk, LinesOfBothForms) {
    struct Case {
        const char* body;
        QStringList lines;
    };
    const Case cases[] = {
        {"<p>plain</p>", {"plain"}},
        {"<p>a</p><p></p><p>b</p>", {"a", "b"}},
        {"<p>one</p><ul><li>two</li><li>three</li></ul>", {"one", "two", "three"}},
        {"<table><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr></table>",
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::vector<HtmlWalk> walks = BothForms(QString::fromUtf8(c.body));
        for (size_t form = 0; form < walks.size(); ++form) {
            SCOPED_TRACE(form == 0 ? "raw" : "normalised");
            EXPECT_TRUE(walks[form].parsed);
            QStringList lines = LineTexts(walks[form].lines);
            // The rich-text editor keeps a table's cells, its empty
            // paragraphs go: compare the texts that carry something.
            lines.removeAll(QString());
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// A body of divisions only gives no line (the plain text is pasted then);
// the rich-text editor writes divisions back as paragraphs.
TEST(HtmlPasteWalk, DivisionsOnly) {
    const std::vector<HtmlWalk> walks = BothForms(QStringLiteral("<div>only divs</div><div>here</div>"));
    EXPECT_TRUE(walks[0].parsed);
    EXPECT_TRUE(walks[0].lines.empty());
    EXPECT_EQ(LineTexts(walks[1].lines), (QStringList{"only divs", "here"}));
}

TEST(HtmlPasteWalk, ASpanWithTwoLineBreaksGivesThreeLines) {
    const HtmlWalk walk = WalkPastedHtml(
        "<html><body><p><span style=\"color:#00ff00\">first<br>  <br>third</span></p></body></html>", Defaults());
    ASSERT_EQ(walk.lines.size(), 3u);
    EXPECT_EQ(LineTexts(walk.lines), (QStringList{"first", "  ", "third"}));
    for (const auto& [number, runs] : walk.lines) {
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].color, 0x00FF00u);
    }
}

TEST(HtmlPasteWalk, SpanStyles) {
    const HtmlWalk walk = WalkPastedHtml(
        "<html><body style=\" font-family:'Body Face'; font-size:9pt; font-weight:400;\"><p>"
        "<span style=\" font-size:12pt; font-weight:700; font-style:italic; color:#123456;\">big</span>"
        "<span style=\"font-size:16px\">px</span>"
        "<span style=\"font-family:Ubuntu, Arial\">list</span>"
        "<span style=\"font-size:x-large; background-color:#ff0000\">key</span>"
        "</p></body></html>",
        Defaults());
    ASSERT_EQ(walk.lines.size(), 1u);
    const std::vector<HtmlTextRun>& runs = walk.lines.begin()->second;
    ASSERT_EQ(runs.size(), 4u);
    // The body's style is the paste's default: 9 pt are 12 units.
    EXPECT_EQ(walk.defaults.family, QStringLiteral("Body Face"));
    EXPECT_FLOAT_EQ(walk.defaults.size, 12.0f);
    EXPECT_FLOAT_EQ(runs[0].size, 16.0f);
    EXPECT_EQ(runs[0].weight, 700);
    EXPECT_TRUE(runs[0].italic);
    EXPECT_EQ(runs[0].color, 0x123456u);
    EXPECT_EQ(runs[0].family, QStringLiteral("Body Face"));
    // Pixels keep the default size.
    EXPECT_FLOAT_EQ(runs[1].size, 12.0f);
    EXPECT_FALSE(runs[1].italic);
    EXPECT_EQ(runs[1].color, 0u);
    // The list as written, its blanks kept (each name is tried as it stands).
    EXPECT_EQ(runs[2].family, QStringLiteral("Ubuntu, Arial"));
    EXPECT_FLOAT_EQ(runs[3].size, 24.0f / 0.75f);
    EXPECT_EQ(runs[3].color, 0u);
    // Each paste starts from the defaults it is given: a second walk
    // without a body style keeps them.
    const HtmlWalk second = WalkPastedHtml("<html><body><p>x</p></body></html>", Defaults());
    EXPECT_EQ(second.defaults.family, Defaults().family);
    EXPECT_FLOAT_EQ(second.defaults.size, 14.0f);
    EXPECT_FLOAT_EQ(second.lines.begin()->second[0].size, 14.0f);
}

TEST(HtmlPasteWalk, SizeValues) {
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("12pt"), 14), 16.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral(" 7.5pt"), 14), 10.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("16px"), 14), 14.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("2em"), 11), 11.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("medium"), 14), 18.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("xx-small"), 14), 10.0f);
    EXPECT_FLOAT_EQ(HtmlSizeOf(QStringLiteral("Large"), 14), 14.0f);
}

// Scripts, remote images, style sheets and frames are markup only: the
// text around them is pasted, nothing of theirs.
TEST(HtmlPasteWalk, HostileMarkupGivesTextOnly) {
    const QString html = QStringLiteral(
        "<html><head><link rel=stylesheet href=\"http://127.0.0.1:9/x.css\">"
        "<script>document.write('<p>injected</p>')</script></head><body>"
        "<p>before<script>alert('x')</script><img src=\"http://127.0.0.1:9/x.png\">after</p>"
        "<iframe src=\"http://127.0.0.1:9/\"></iframe><p><span>kept</span></p></body></html>");
    for (const QString& form : {html, NormalisePastedHtml(html)}) {
        const HtmlWalk walk = WalkPastedHtml(form.toUtf8(), Defaults());
        QString all;
        for (const auto& [number, runs] : walk.lines)
            for (const HtmlTextRun& run : runs) all += run.text;
        EXPECT_TRUE(all.contains(QStringLiteral("before")));
        EXPECT_TRUE(all.contains(QStringLiteral("after")));
        EXPECT_TRUE(all.contains(QStringLiteral("kept")));
        EXPECT_FALSE(all.contains(QStringLiteral("injected")));
        EXPECT_FALSE(all.contains(QStringLiteral("alert")));
    }
}

// Deep and large markup is refused before any walk.
TEST(HtmlPasteWalk, DeepAndLargeMarkupIsRefused) {
    QByteArray deep = "<html><body>";
    for (int i = 0; i < 300; ++i) deep += "<div>";
    deep += "<p>x</p></body></html>";
    EXPECT_GT(HtmlNestingDepth(deep), kMaxHtmlPasteDepth);
    HtmlWalk walk = WalkPastedHtml(deep, Defaults());
    EXPECT_TRUE(walk.refused);
    EXPECT_TRUE(walk.lines.empty());

    // 10 MB of nested divisions ends (in bounded time) refused.
    QByteArray nested;
    nested.reserve(10 * 1024 * 1024 + 32);
    nested += "<html><body>";
    while (nested.size() < 10 * 1024 * 1024) nested += "<div>";
    walk = WalkPastedHtml(nested, Defaults());
    EXPECT_TRUE(walk.refused);

    QByteArray large(static_cast<qsizetype>(kMaxHtmlPasteBytes + 1), 'a');
    walk = WalkPastedHtml(large, Defaults());
    EXPECT_TRUE(walk.refused);
    EXPECT_EQ(HtmlNestingDepth(QByteArray()), -1);
}

}  // namespace

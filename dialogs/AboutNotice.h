// The notice of the open-source components the reader links, shown by the
// About dialog: each component's name, its holders' copyright lines as its
// own notice states them, its licence and its web address. Widget-free.
#pragma once

#include <vector>

#include <QString>

struct ComponentNotice {
    const char* name;
    const char* copyright;  // the holders' lines, "\n" between them
    const char* licence;
    const char* url;
};

// The components of this build, in the order shown.
const std::vector<ComponentNotice>& LinkedComponents();

// The notice as rich text: the heading "本软件涉及使用如下版权信息：", a
// block per component, and "谨致感谢！" at the end.
QString ComponentNoticeHtml();

// The product's copyright line.
QString ProductCopyrightLine();

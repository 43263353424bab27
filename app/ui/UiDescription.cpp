#include "app/ui/UiDescription.h"

#include <QFile>
#include <QXmlStreamReader>

#include "app/helpers/AppLog.h"

namespace {

bool Flag(const QXmlStreamAttributes& attributes, const char* name, bool fallback) {
    const QStringView value = attributes.value(QLatin1String(name));
    if (value.isEmpty()) return fallback;
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

int Number(const QXmlStreamAttributes& attributes, const char* name, int fallback) {
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);  // C locale
    return ok ? value : fallback;
}

QString Text(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.value(QLatin1String(name)).toString();
}

class Reader {
public:
    Reader(const QByteArray& xml, std::vector<QString>* skipped) : m_xml(xml), m_skipped(skipped) {}

    bool Read(UiDescription& out) {
        if (!m_xml.readNextStartElement()) return Fail();
        if (m_xml.name() != u"uidata") {
            m_xml.raiseError(QStringLiteral("the root element is not uidata"));
            return Fail();
        }
        out.version = Number(m_xml.attributes(), "version", 0);
        while (m_xml.readNextStartElement()) {
            const QStringView section = m_xml.name();
            if (section == u"quickaccess") {
                ReadItems(out.quickAccess, "quick-access item");
            } else if (section == u"backstage") {
                out.backstageTitle = Text(m_xml.attributes(), "title");
                out.backstageKeytip = Text(m_xml.attributes(), "keytip");
                ReadItems(out.backstage, "backstage item");
            } else if (section == u"ribbon") {
                ReadPages(out.pages);
            } else if (section == u"menus") {
                ReadMenus(out.menus);
            } else if (section == u"panels") {
                ReadPanels(out.panels);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return m_xml.hasError() ? Fail() : true;
    }

    QString Error() const {
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(m_xml.errorString())
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber());
    }

private:
    bool Fail() {
        if (!m_xml.hasError()) m_xml.raiseError(QStringLiteral("no uidata element"));
        return false;
    }

    void Skip(const char* what) {
        if (m_skipped)
            m_skipped->push_back(QStringLiteral("%1 without a name at line %2").arg(QLatin1String(what)).arg(m_xml.lineNumber()));
        m_xml.skipCurrentElement();
    }

    // One item element with its children (the menu of a menu button).
    void ReadItem(UiItemDesc& item) {
        const QXmlStreamAttributes a = m_xml.attributes();
        item.name = Text(a, "name");
        item.title = Text(a, "title");
        item.tooltip = Text(a, "tooltip");
        item.icon = Text(a, "icon");
        item.keytip = Text(a, "keytip");
        item.shortcut = Text(a, "shortcut");
        item.instance = Text(a, "instance");
        item.cmdid = Number(a, "cmdid", 0);
        item.type = Number(a, "type", kUiButton);
        item.checkable = Flag(a, "checkable", item.type == kUiCheck);
        item.visible = Flag(a, "visible", true);
        ReadMenuEntries(item.children);
    }

    // Items, separators and submenus up to the end of the current element.
    void ReadMenuEntries(std::vector<UiItemDesc>& entries) {
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"separator") {
                UiItemDesc separator;
                separator.kind = UiItemDesc::Kind::Separator;
                entries.push_back(separator);
                m_xml.skipCurrentElement();
            } else if (element == u"item" || element == u"submenu") {
                if (m_xml.attributes().value(QLatin1String("name")).isEmpty()) {
                    Skip(element == u"item" ? "menu item" : "submenu");
                    continue;
                }
                UiItemDesc item;
                ReadItem(item);
                if (element == u"submenu") item.kind = UiItemDesc::Kind::Submenu;
                entries.push_back(std::move(item));
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void ReadItems(std::vector<UiItemDesc>& items, const char* what) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"item") {
                m_xml.skipCurrentElement();
                continue;
            }
            if (m_xml.attributes().value(QLatin1String("name")).isEmpty()) {
                Skip(what);
                continue;
            }
            UiItemDesc item;
            ReadItem(item);
            items.push_back(std::move(item));
        }
    }

    void ReadPages(std::vector<UiPageDesc>& pages) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"page") {
                m_xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = m_xml.attributes();
            if (a.value(QLatin1String("name")).isEmpty()) {
                Skip("ribbon page");
                continue;
            }
            UiPageDesc page;
            page.name = Text(a, "name");
            page.title = Text(a, "title");
            page.keytip = Text(a, "keytip");
            page.visible = Flag(a, "visible", true);
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != u"group") {
                    m_xml.skipCurrentElement();
                    continue;
                }
                const QXmlStreamAttributes g = m_xml.attributes();
                if (g.value(QLatin1String("name")).isEmpty()) {
                    Skip("ribbon group");
                    continue;
                }
                UiGroupDesc group;
                group.name = Text(g, "name");
                group.title = Text(g, "title");
                group.keytip = Text(g, "keytip");
                group.type = Number(g, "type", 0);
                group.visible = Flag(g, "visible", true);
                ReadItems(group.items, "ribbon item");
                page.groups.push_back(std::move(group));
            }
            pages.push_back(std::move(page));
        }
    }

    void ReadMenus(std::vector<UiMenuDesc>& menus) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"menu") {
                m_xml.skipCurrentElement();
                continue;
            }
            if (m_xml.attributes().value(QLatin1String("name")).isEmpty()) {
                Skip("menu");
                continue;
            }
            UiMenuDesc menu;
            menu.name = Text(m_xml.attributes(), "name");
            ReadMenuEntries(menu.items);
            menus.push_back(std::move(menu));
        }
    }

    void ReadPanels(std::vector<UiPanelDesc>& panels) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"panel") {
                m_xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = m_xml.attributes();
            if (a.value(QLatin1String("name")).isEmpty()) {
                Skip("panel");
                continue;
            }
            UiPanelDesc panel;
            panel.name = Text(a, "name");
            panel.title = Text(a, "title");
            panel.tooltip = Text(a, "tooltip");
            panel.icon = Text(a, "icon");
            panel.index = Number(a, "index", static_cast<int>(panels.size()));
            panel.both = Flag(a, "both", false);
            panels.push_back(std::move(panel));
            m_xml.skipCurrentElement();
        }
    }

    // QXmlStreamReader never fetches external entities or DTDs; an entity it
    // cannot resolve is an error.
    QXmlStreamReader m_xml;
    std::vector<QString>* m_skipped;
};

template <typename T>
const T* FindByName(const std::vector<T>& list, const QString& name) {
    for (const T& entry : list)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

const UiMenuDesc* UiDescription::FindMenu(const QString& name) const { return FindByName(menus, name); }
const UiPageDesc* UiDescription::FindPage(const QString& name) const { return FindByName(pages, name); }

bool ParseUiDescription(const QByteArray& xml, UiDescription& out, QString& error, std::vector<QString>* skipped) {
    out = UiDescription();
    Reader reader(xml, skipped);
    UiDescription read;
    if (!reader.Read(read)) {
        error = reader.Error();
        if (skipped) skipped->clear();
        return false;
    }
    out = std::move(read);
    error.clear();
    return true;
}

UiDescription LoadUiDescription(const QString& path) {
    UiDescription description;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("UI description %1 cannot be read: %2").arg(path, file.errorString()),
                 QStringLiteral("OFD_General"));
        return description;
    }
    QString error;
    std::vector<QString> skipped;
    if (!ParseUiDescription(file.readAll(), description, error, &skipped)) {
        WriteLog(QStringLiteral("UI description %1 is not valid: %2").arg(path, error), QStringLiteral("OFD_General"));
        return description;
    }
    for (const QString& line : skipped)
        WriteLog(QStringLiteral("UI description %1: %2 left out").arg(path, line), QStringLiteral("OFD_General"));
    return description;
}

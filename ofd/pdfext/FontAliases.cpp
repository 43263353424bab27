#include "ofd/pdfext/FontAliases.h"

namespace XK {

namespace {

const char kNotoSerifSC[] = "Noto Serif CJK SC";
const char kNotoSansSC[] = "Noto Sans CJK SC";
const char kUMingCN[] = "AR PL UMing CN";
const char kUKaiCN[] = "AR PL UKai CN";
// Half-width Latin of the Song and Hei styles.
const char kUMingLatin[] = "AR PL UMing CN";
const char kHeiMonoSC[] = "Noto Sans Mono CJK SC";
const char kZenHeiMono[] = "WenQuanYi Zen Hei Mono";

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Escapes the five XML special characters (the names hold none today; the
// rule text must stay well-formed whatever is added to the table).
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

const std::vector<FontAliasGroup>& FontAliasGroups() {
    static const std::vector<FontAliasGroup> groups = {
        // Song (Ming) faces.
        {{"宋体", "SimSun", "新宋体", "NSimSun", "华文宋体", "STSong", "华文中宋", "STZhongsong", "方正书宋",
          "FZShuSong-Z01", "宋体_GB2312", "SimSun_GB2312"},
         {kNotoSerifSC, kUMingCN},
         false,
         {kUMingLatin}},
        // FangSong: no free FangSong covers GB2312 (cwTeXFangSong covers Big5
        // only), so a Song face stands in.
        {{"仿宋", "FangSong", "仿宋_GB2312", "FangSong_GB2312", "方正仿宋", "FZFangSong-Z02", "华文仿宋",
          "STFangsong"},
         {kNotoSerifSC, kUMingCN},
         false,
         {kUMingLatin}},
        {{"楷体", "KaiTi", "楷体_GB2312", "KaiTi_GB2312", "华文楷体", "STKaiti", "方正楷体", "FZKai-Z03"},
         {kUKaiCN, kNotoSerifSC}},
        {{"黑体", "SimHei", "方正黑体", "FZHei-B01", "华文黑体", "STHeiti"},
         {kNotoSansSC, "WenQuanYi Zen Hei"},
         false,
         {kHeiMonoSC, kZenHeiMono}},
        // 微软雅黑 and 等线 have proportional Latin of their own.
        {{"微软雅黑", "Microsoft YaHei", "等线", "DengXian"}, {"WenQuanYi Micro Hei", kNotoSansSC}},
        {{"方正小标宋", "方正小标宋简体", "FZXiaoBiaoSong-B05", "方正大标宋"}, {kNotoSerifSC}, true},
        // No like-styled free font: the plain Song or Hei face.
        {{"隶书", "LiSu"}, {kNotoSerifSC}},
        {{"幼圆", "YouYuan", "华文彩云", "STCaiyun"}, {kNotoSansSC}},
        {{"新细明体", "PMingLiU", "细明体", "MingLiU"}, {"AR PL UMing TW", "Noto Serif CJK TC"}},
        // Thai and Tamil faces of Windows (Tahoma's Thai comes from the
        // installed family that covers Thai).
        {{"Angsana New", "AngsanaUPC", "Browallia New", "BrowalliaUPC", "Cordia New", "CordiaUPC", "Leelawadee",
          "Leelawadee UI"},
         {"Garuda", "Noto Sans Thai"}},
        {{"Latha", "Vijaya"}, {"Lohit Tamil", "Noto Sans Tamil"}},
    };
    return groups;
}

std::vector<std::string> LatinStandInsFor(const std::string& family) {
    for (const FontAliasGroup& group : FontAliasGroups())
        for (const std::string& name : group.names)
            if (SameName(name, family)) return group.latinStandIns;
    return {};
}

std::string FontAliasConfigXml() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<fontconfig>\n";
    for (const FontAliasGroup& group : FontAliasGroups()) {
        for (const std::string& name : group.names) {
            xml += "  <alias binding=\"same\"><family>" + Escape(name) + "</family><prefer>";
            for (const std::string& standIn : group.standIns)
                xml += "<family>" + Escape(standIn) + "</family>";
            xml += "</prefer></alias>\n";
            if (group.bold) {
                xml += "  <match target=\"pattern\"><test name=\"family\"><string>" + Escape(name) +
                       "</string></test><edit name=\"weight\" mode=\"assign\" binding=\"strong\">"
                       "<const>bold</const></edit></match>\n";
            }
        }
    }
    xml += "</fontconfig>\n";
    return xml;
}

}  // namespace XK

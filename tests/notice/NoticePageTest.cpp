// The notice page filled from its template, and the addresses it opens.

#include "notice/NoticePage.h"

#include <gtest/gtest.h>

using namespace cf;

TEST(NoticePage, PlaceholdersFilledInOrderWithoutRegardToCase) {
    const std::string templ =
        "<base href=\"%ROOTPATH%\"><div style=\"width:%width%;height:%Height%\">"
        "<b>%title%</b><div style=\"height:%height2%\">%content%</div><i>%Title%</i></div>";
    TNoticePageArgs a;
    a.rootpath = "/opt/cf/tmp/";
    a.width = 258;
    a.height = 120;
    a.title = "提醒";
    a.content = "有新的<a href=\"http://x/\">提醒</a>消息";
    EXPECT_EQ(FillNoticePage(templ, a),
              "<base href=\"/opt/cf/tmp/\"><div style=\"width:258px;height:120px\">"
              "<b>提醒</b><div style=\"height:88px\">"
              "<table width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr>"
              "<td align=\"center\" valign=\"middle\">有新的<a href=\"http://x/\">提醒</a>消息</td></tr></table>"
              "</div><i>提醒</i></div>");

    // %height2% goes before %height%, so it is not read as %height% and a 2;
    // a title holding a later placeholder gets it filled, an earlier one not.
    a.title = "%width% %content%";
    a.content = "c";
    EXPECT_EQ(FillNoticePage("%height2%|%height%|%title%", a), "88px|120px|%width% " + WrapNoticeContent("c"));
    // Without placeholders the text stays as it is.
    EXPECT_EQ(FillNoticePage("<p>plain 100%</p>", a), "<p>plain 100%</p>");
}

TEST(NoticePage, ReplaceAllDoesNotSearchInsertedText) {
    std::string s = "aXa xA";
    ReplaceAllNoCase(s, "xa", "xaxa");
    EXPECT_EQ(s, "axaxa xaxa");
    ReplaceAllNoCase(s, "", "y");
    EXPECT_EQ(s, "axaxa xaxa");
}

TEST(NoticePage, Addresses) {
    struct Case {
        const char* url;
        TNoticeAddress want;
    };
    for (const Case c : {Case{"popwin30:CloseWinow", TNoticeAddress::Close},
                         Case{"POPWIN30:closewinow", TNoticeAddress::Close},
                         Case{"popwin30://CloseWinow/", TNoticeAddress::Close},
                         Case{"popwin30:over", TNoticeAddress::Over},
                         Case{"popwin30:out", TNoticeAddress::Out},
                         Case{"popwin30:outside", TNoticeAddress::Other},
                         Case{"popwin30:", TNoticeAddress::Other},
                         Case{"http://127.0.0.1:9000/popwin30:over", TNoticeAddress::Other},
                         Case{"popwin3", TNoticeAddress::Other},
                         Case{"", TNoticeAddress::Other}})
        EXPECT_EQ(ParseNoticeAddress(c.url), c.want) << c.url;
}

/*
 * Checks two lookups behind the program's identity: numbered texts, and the pictures that belong
 * to each window. Both answer an unknown key with something empty (a text, a list or a path)
 * instead of raising an error, so the tests cover keys outside the tables as well.
 */
#include "base/MdlWhiteLable.h"

#include <gtest/gtest.h>

using namespace zentor;

TEST(IdentityStrings, NumbersOneOhOneToOneOhSeven) {
    const IdentityStrings ids;
    EXPECT_EQ(ids.GetResString(101), QStringLiteral("Zentor Platform"));
    EXPECT_EQ(ids.GetResString(102), QStringLiteral("Zentor Platform"));
    EXPECT_EQ(ids.GetResString(106), QStringLiteral("ZENTORPLATFORM"));
    EXPECT_EQ(ids.GetResString(107), QStringLiteral("True"));
    EXPECT_EQ(ids.GetResString(100), QString());
    EXPECT_EQ(ids.GetResString(110), QString());
    EXPECT_FALSE(ids.GetResString(103).isEmpty());

    IdentityStrings::Contacts c;
    c.telephone = "1800 000 000";
    // Contact details are handed to the constructor and come back through the same numbered
    // lookup, the telephone under 105.
    EXPECT_EQ(IdentityStrings(c).GetResString(105), QStringLiteral("1800 000 000"));
}

TEST(WindowPictures, TableByNameInAnyCase) {
    for (const char* name : {"MDIMain", "mdimain", "MDIMAIN", "MdiMain"}) {
        const auto p = MdlWhiteLable::PicturesFor(QString::fromLatin1(name));
        // The checks below index up to 3, so a shorter table has to end the test here.
        ASSERT_EQ(p.size(), 4u) << name;
        EXPECT_EQ(p[0].target, MdlWhiteLable::PictureTarget::WindowIcon);
        EXPECT_EQ(p[0].resource, QStringLiteral("ICON2_32"));
        EXPECT_EQ(p[3].control, QStringLiteral("imgIcon"));
        EXPECT_EQ(p[3].index, 2);
        EXPECT_EQ(p[3].resource, QStringLiteral("ICON1_48"));
    }
    EXPECT_EQ(MdlWhiteLable::PicturesFor(u"FrmAbout").at(0).control, QStringLiteral("imbBanner"));
    EXPECT_EQ(MdlWhiteLable::PicturesFor(u"frmlogin").at(0).resource, QStringLiteral("Login"));
    EXPECT_TRUE(MdlWhiteLable::PicturesFor(u"FrmTradeManager").empty());
    EXPECT_TRUE(MdlWhiteLable::PicturesFor(u"FrmStockPanel").empty());

    // The path takes the table's spelling, not the caller's: Qt resource paths are case-sensitive,
    // so icon2_32 has to become ICON2_32.png.
    EXPECT_EQ(MdlWhiteLable::PictureResourcePath(u"icon2_32"), QStringLiteral(":/pictures/ICON2_32.png"));
    EXPECT_EQ(MdlWhiteLable::PictureResourcePath(u"missing"), QString());
}

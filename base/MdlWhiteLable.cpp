/*
 * Answers identity and branding lookups from fixed tables: a number gives a text, a window name
 * gives its picture assignments, and a picture name gives a resource path. Only the three contact
 * texts can differ between objects. Every resource name that PicturesFor hands out is in the list
 * of PictureResourcePath, so a new picture has to be added in both places.
 */
#include "base/MdlWhiteLable.h"

namespace zentor {

QString IdentityStrings::GetResString(int number) const {
    switch (number) {
        case 101:
            return QStringLiteral("Zentor Platform");
        case 102:
            return QStringLiteral("Zentor Platform");
        case 103:
            return contacts_.webSite;
        case 104:
            return contacts_.eMail;
        case 105:
            return contacts_.telephone;
        case 106:
            return QStringLiteral("ZENTORPLATFORM");
        case 107:
            // This is text, not a bool, so the caller has to turn it into a truth value.
            return QStringLiteral("True");
        default:
            return {};
    }
}

namespace MdlWhiteLable {

std::vector<PictureAssignment> PicturesFor(QStringView windowName) {
    // The names below must be written in upper case to match: "frmLogin" becomes "FRMLOGIN" and
    // gets the Login banner.
    const QString name = windowName.toString().toUpper();
    const auto image = [](const char* control, const char* resource) {
        return PictureAssignment{PictureTarget::ImagePicture, QString::fromLatin1(control), -1,
                                 QString::fromLatin1(resource)};
    };
    const auto windowIcon = [](const char* resource) {
        return PictureAssignment{PictureTarget::WindowIcon, QString(), -1, QString::fromLatin1(resource)};
    };
    if (name == QLatin1String("FRMABOUT")) return {image("imbBanner", "AboutUs")};
    if (name == QLatin1String("FRMAUTOUPDATE")) return {image("imgProductIcon", "ICON2_32")};
    if (name == QLatin1String("FRMCHANGEPASSWORD")) return {image("imgBanner", "Login")};
    if (name == QLatin1String("FRMDOWNLOAD")) return {windowIcon("ICON2_32")};
    if (name == QLatin1String("FRMFORGOTPASSWORD")) return {image("imgBanner", "Login")};
    if (name == QLatin1String("FRMLOGIN")) return {image("imgBanner", "Login")};
    if (name == QLatin1String("FRMSTARTUP")) return {image("imgBanner", "StartUp")};
    if (name == QLatin1String("MDIMAIN")) {
        // The three imgIcon entries share one control name, so only the index tells them apart.
        return {windowIcon("ICON2_32"),
                {PictureTarget::ImagePicture, QStringLiteral("imgIcon"), 0, QStringLiteral("ICON3_16")},
                {PictureTarget::ImagePicture, QStringLiteral("imgIcon"), 1, QStringLiteral("ICON2_32")},
                {PictureTarget::ImagePicture, QStringLiteral("imgIcon"), 2, QStringLiteral("ICON1_48")}};
    }
    return {};
}

QString PictureResourcePath(QStringView pictureName) {
    static constexpr const char* kNames[] = {"AboutUs",  "Login",    "StartUp",
                                             "ICON1_48", "ICON2_32", "ICON3_16"};
    for (const char* n : kNames) {
        // The path is built from the list's spelling, not the caller's, because resource paths are
        // case-sensitive: "login" gives ":/pictures/Login.png".
        if (pictureName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return QStringLiteral(":/pictures/") + QLatin1String(n) + QStringLiteral(".png");
    }
    return {};
}

}  // namespace MdlWhiteLable
}  // namespace zentor

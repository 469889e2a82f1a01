#pragma once

// The program's identity: its name, product name, support contacts, upper-case product word and
// the disclaimer switch (strings 101 to 107), and which branded picture goes onto which control of
// which window. The pictures themselves are resources of the GUI layer (":/pictures/<name>.png").

#include <QString>
#include <QStringView>
#include <vector>

namespace zentor {

class IdentityStrings {
public:
    // Strings 103 to 105 are the vendor's; they come from the settings ("Others.ini", section
    // "IDENTITY", keys "WebSite", "EMail", "Telephone") with these neutral defaults.
    struct Contacts {
        QString webSite = QStringLiteral("www.example.com");
        QString eMail = QStringLiteral("support@example.com");
        QString telephone = QStringLiteral("+91 00000 00000");
    };

    IdentityStrings() = default;
    explicit IdentityStrings(Contacts contacts) : contacts_(std::move(contacts)) {}

    // MdlWhiteLable.GetResString: the string of that number for 101 to 107, else empty.
    QString GetResString(int number) const;

    const Contacts& contacts() const { return contacts_; }

private:
    Contacts contacts_;
};

namespace MdlWhiteLable {

enum class PictureTarget {
    WindowIcon,   // the window's own icon
    ImagePicture  // the picture of an image control (a QLabel named `control`)
};

struct PictureAssignment {
    PictureTarget target;
    QString control;   // object name of the image control; empty for the window icon
    int index;         // member of a control array (property "index"), -1 for a single control
    QString resource;  // "AboutUs", "Login", "StartUp", "ICON1_48", "ICON2_32", "ICON3_16"
};

// The pictures of a window by its name, compared in upper case; empty for any other window.
std::vector<PictureAssignment> PicturesFor(QStringView windowName);

// The resource path of a picture name, matched without regard to case; empty when unknown.
QString PictureResourcePath(QStringView pictureName);

}  // namespace MdlWhiteLable
}  // namespace zentor

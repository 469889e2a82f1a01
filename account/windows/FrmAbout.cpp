/*
 * Builds the about window in code, fills it from the given texts and leaves outside actions to
 * optional hooks. The constructor creates the widgets and then calls load, which replaces the
 * placeholders in the terms and sets the labels. System Info raises a flag owned by the caller,
 * and done lowers it again, so that flag must outlive the window. Clicks on the web site label
 * arrive through an event filter, and the banner is sized in resizeEvent from the position of the
 * terms box.
 */
#include "account/windows/FrmAbout.h"

#include "account/windows/AccountForms.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zentor {

namespace {

using account_forms::px;

// The terms shown in the window; the placeholders are filled at load.
const char kTerms[] =
    "This software is licensed, not sold, by <CompanyName>. Trading in securities, derivatives and "
    "commodities carries risk; signals, charts and automated orders of this software are tools and "
    "not advice, and <CompanyName> accepts no liability for trading losses.\r\n\r\n"
    "You may use this software only with a valid account. Copying, reverse engineering or "
    "redistributing it without the written permission of <CompanyName> is not allowed.\r\n\r\n"
    "Terms of use, support and updates: <WebSite>";

// Calibri at a size given in points with a fraction, as the window's design sets it.
QFont calibri(double points, bool underline = false) {
    // The QFont constructor takes whole points only. 9.75 is first rounded to 10 and then set
    // again as 9.75; a whole size skips the second step.
    QFont font(QStringLiteral("Calibri"), qRound(points));
    if (points != qRound(points)) font.setPointSizeF(points);
    font.setUnderline(underline);
    return font;
}

}  // namespace

FrmAbout::FrmAbout(FrmAboutTexts texts, FrmAboutHooks hooks, bool& robotTimingTrace, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      texts_(std::move(texts)),
      hooks_(std::move(hooks)),
      robotTimingTrace_(robotTimingTrace) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral(" About"));
    setFont(calibri(9.75));
    // 9045 and 5250 twips are 603 by 350 pixels.
    setFixedSize(px(9045), px(5250));

    imbBanner_ = new QLabel(this);
    imbBanner_->setObjectName(QStringLiteral("imbBanner"));
    imbBanner_->setScaledContents(true);

    // Makes one text row: left edge at 200 pixels, 386 wide (5800 / 15 with the remainder dropped)
    // and 20 high. Plain text format keeps markup characters in the given texts from being
    // interpreted.
    const auto label = [this](const char* name, int top, bool underline = false) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(calibri(11.25, underline));
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(px(3000), top, px(5800), px(300));
        return l;
    };
    lblProductName_ = label("lblProductName", px(240));
    lblVersion_ = label("lblVersion", px(555));
    lblCompName_ = label("lblCompName", px(870));
    lblWebsite_ = label("lblWebsite", px(1185), true);
    lblWebsite_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's events to make it act as a
    // link.
    lblWebsite_->installEventFilter(this);

    txtLicDetails_ = new QPlainTextEdit(this);
    txtLicDetails_->setObjectName(QStringLiteral("txtLicDetails"));
    txtLicDetails_->setReadOnly(true);
    txtLicDetails_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLicDetails_->setPlainText(QString::fromLatin1(kTerms));
    txtLicDetails_->setGeometry(px(3000), px(1560), px(5800), px(2520));

    const auto line = [this](const char* name, int top, const QColor& colour) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::HLine);
        f->setStyleSheet(QStringLiteral("QFrame { color: %1; }").arg(colour.name()));
        f->setGeometry(px(3000), top, px(5800), 1);
    };
    // The tops come to 280 and 281 pixels, so the gray and the white line touch and look like one
    // engraved groove.
    line("Line1", px(4200), Qt::gray);
    line("Line2", px(4215), Qt::white);

    CmdSystemInfo_ = new QPushButton(QStringLiteral("System Info..."), this);
    CmdSystemInfo_->setObjectName(QStringLiteral("CmdSystemInfo"));
    CmdSystemInfo_->setGeometry(px(5160), px(4380), px(1700), px(420));
    // The flag is raised after the hook returns, and also when no hook is set.
    connect(CmdSystemInfo_, &QPushButton::clicked, this, [this] {
        if (hooks_.showSystemInformation) hooks_.showSystemInformation();
        robotTimingTrace_ = true;
    });

    CmdOk_ = new QPushButton(QStringLiteral("&OK"), this);
    CmdOk_->setObjectName(QStringLiteral("CmdOk"));
    CmdOk_->setDefault(true);
    CmdOk_->setGeometry(px(7020), px(4380), px(1700), px(420));
    // Closing a visible dialog goes through reject to done, so OK, the title bar button and Escape
    // all lower the flag.
    connect(CmdOk_, &QPushButton::clicked, this, &QDialog::close);

    // Must come last: load reads the object name and the terms text and writes to labels created
    // above.
    load();
}

void FrmAbout::load() {
    if (hooks_.loadFormPictures) {
        // The hook takes a changeable reference, so it gets a copy; what it does to the text
        // cannot rename the window.
        QString name = objectName();
        hooks_.loadFormPictures(name);
    }
    QString terms = txtLicDetails_->toPlainText();
    terms.replace(QStringLiteral("<CompanyName>"), texts_.productName);
    terms.replace(QStringLiteral("<WebSite>"), texts_.webSite);
    txtLicDetails_->setPlainText(terms);
    lblProductName_->setText(texts_.appName);
    if (texts_.productName.isEmpty()) return;
    lblVersion_->setText(
        QStringLiteral("Version %1.%2.%3").arg(texts_.major).arg(texts_.minor).arg(texts_.revision));
    lblCompName_->setText(QStringLiteral("Copyright (C) ") + texts_.productName +
                          QStringLiteral(". All rights reserved."));
    lblWebsite_->setText(texts_.webSite);
}

// The flag is lowered first, because QDialog::done hides the window and emits its finished
// signals; code connected to them already sees it lowered.
void FrmAbout::done(int result) {
    robotTimingTrace_ = false;
    QDialog::done(result);
}

bool FrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblWebsite_ && event->type() == QEvent::MouseButtonRelease) {
        if (hooks_.shellOpenMaximized) hooks_.shellOpenMaximized(QStringLiteral("http://") + texts_.webSite);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmAbout::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // With the terms box at 200 and 400 twips giving 26 pixels, the banner becomes 174 by 324. Qt
    // holds back a hidden window's resize event until it is shown, so both widgets exist by now
    // although the constructor sets the size before creating them. The lower bound of 0 rules out
    // negative sizes.
    imbBanner_->setGeometry(0, 0, std::max(0, txtLicDetails_->x() - px(400)),
                            std::max(0, height() - px(400)));
}

}  // namespace zentor

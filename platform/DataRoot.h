#pragma once

// The program folder of the design: one data root that holds the folders "settings", "Logs",
// "Data", "Template", "Reports" and "Image". It is chosen with "--home DIR", else the ZENTOR_HOME
// environment variable, else a per-user default. Paths in the design are written with "\" and
// name the settings folder in either letter case; path() maps them all onto one real folder.

#include <QString>
#include <QStringList>

namespace zentor {

class DataRoot {
public:
    explicit DataRoot(QString root);

    // "--home DIR" (or "--home=DIR") in the arguments, else ZENTOR_HOME, else the per-user default.
    static QString resolve(const QStringList& arguments, const QString& environmentHome);
    static QString perUserDefault();

    const QString& root() const { return root_; }
    QString settingsDir() const { return root_ + QStringLiteral("/settings"); }
    QString logsDir() const { return root_ + QStringLiteral("/Logs"); }
    QString dataDir() const { return root_ + QStringLiteral("/Data"); }
    QString templateDir() const { return root_ + QStringLiteral("/Template"); }
    QString reportsDir() const { return root_ + QStringLiteral("/Reports"); }
    QString imageDir() const { return root_ + QStringLiteral("/Image"); }

    // A path under the root from the design's form ("\Settings\taxcfg.dat", "settings/Users.ini"):
    // "\" becomes "/", and a first folder that names one of the standard folders in any letter
    // case is written in its one real spelling. No part may climb out of the root ("..").
    QString path(const QString& relative) const;

    // Makes the root and the standard folders; false when one cannot be made.
    bool ensureFolders() const;

    // A file name made from outside text (a scrip name): letters, digits, blank, "-", "_", "." and
    // "&" are kept, every other character becomes "_"; never empty, never "." or "..".
    static QString safeFileName(const QString& text);

private:
    QString root_;
};

}  // namespace zentor

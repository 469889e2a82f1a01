#pragma once

#include "account/FileDownload.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zentor {

// The download dialog ("Download..."): the file's name, size, speed, status and percentage while
// FileDownload runs, with a Cancel button. Attaches itself to the download it is given.
class FrmFileDownload final : public QDialog, public DownloadProgress {
    Q_OBJECT
public:
    FrmFileDownload(FileDownload& download, QWidget* owner);
    ~FrmFileDownload() override;

    void ShowProgress() override;
    void HideProgress() override;
    void SetFileName(const QString& text) override;
    void SetStatus(const QString& text) override;
    QString Status() const override;
    void SetFileSize(const QString& text) override;
    void SetRate(const QString& text) override;
    void SetPercent(int percent) override;
    void SetCaption(const QString& text) override;

protected:
    // The close box asks like Cancel, so a hidden download never runs on unseen.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    FileDownload& download_;
    QLabel* lblPercent_;
    QLabel* lblFileName_;
    QLabel* lblFileSize_;
    QLabel* lblRateTransfer_;
    QLabel* lblStatus_;
    QProgressBar* progressBar_;
    QPushButton* cmdCance_;
};

}  // namespace zentor

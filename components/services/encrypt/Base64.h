#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace zentor {

// Holds a byte buffer and a Base64 text and converts the one into the other on request. The byte
// buffer can also be read and replaced as an 8-bit text (TxtBuffer) or a UTF-16 text (UniBuffer).
//
// A failed conversion is reported through the Error signal, raised synchronously on the calling
// thread; the method itself returns normally. An empty byte buffer counts as unset: the text views
// read it as the empty text, and Base64Encode refuses it with BasicError 9.
//
// Used from the thread that owns the object; it has no lock.
class Base64 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray bytBuffer READ bytBuffer WRITE setBytBuffer)
    Q_PROPERTY(QString Base64Buf READ Base64Buf WRITE setBase64Buf)
    Q_PROPERTY(QString TxtBuffer READ TxtBuffer WRITE setTxtBuffer)
    Q_PROPERTY(QString UniBuffer READ UniBuffer WRITE setUniBuffer)

public:
    // The error number that a text which is not Base64 reports (the platform's "invalid data").
    static constexpr int kInvalidData = 13;

    explicit Base64(QObject* parent = nullptr);

    QByteArray bytBuffer() const { return bytes_; }
    void setBytBuffer(const QByteArray& bNewValue) { bytes_ = bNewValue; }

    QString Base64Buf() const { return text_; }
    void setBase64Buf(const QString& sNewValue) { text_ = sNewValue; }

    // Byte buffer to Base64 text: the RFC 4648 alphabet with "=" padding, in lines of 64
    // characters, every line (the last, shorter one too) ended by CR LF. Throws BasicError 9 when
    // the byte buffer is empty; nothing changes and no Error is raised then.
    Q_INVOKABLE void Base64Encode();

    // Base64 text to byte buffer. Blanks, tabs, CR and LF are skipped anywhere; any other character
    // outside the alphabet, a length that is not a whole number of 4-character groups, or "=" other
    // than one or two at the very end raises Error(13, "CryptStringToBinary",
    // "Base64.Base64Decode") and leaves the byte buffer unchanged. A text with nothing but line ends
    // and blanks (the empty text included) is the encoding of no bytes: the buffer becomes empty.
    Q_INVOKABLE void Base64Decode();

    // The byte buffer as one character per byte / put: see StringFunction::TextToBytes.
    QString TxtBuffer() const;
    void setTxtBuffer(const QString& sNewValue);

    // The byte buffer as UTF-16, low byte first / put: the text's UTF-16 bytes.
    QString UniBuffer() const;
    void setUniBuffer(const QString& sNewValue);

Q_SIGNALS:
    void Error(int Number, const QString& Description, const QString& Source);

private:
    QString text_;
    QByteArray bytes_;
};

}  // namespace zentor

#pragma once

#include <QString>
#include <stdexcept>

namespace zentor {

// A failure raised to the caller, carrying the run-time error number and description that the
// failure lines of the logs print (", ErrNo: " + number). Procedures that trap their errors catch
// this type; those that let a failure travel simply do not.
class BasicError : public std::runtime_error {
public:
    BasicError(int number, const QString& description);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }

    // The run-time errors the program raises, with their standard texts.
    static BasicError invalidProcedureCall();  // 5
    static BasicError overflow();              // 6
    static BasicError subscriptOutOfRange();   // 9
    static BasicError divisionByZero();        // 11
    static BasicError typeMismatch();          // 13
    static BasicError badFileName();           // 52
    static BasicError fileNotFound();          // 53
    static BasicError pathFileAccess();        // 75
    static BasicError pathNotFound();          // 76

private:
    int number_;
    QString description_;
};

}  // namespace zentor

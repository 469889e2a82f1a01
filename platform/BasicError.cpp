/*
 * Builds the error objects for callers to throw. Each factory pairs a fixed run-time number with
 * its text and returns the object by value, throwing nothing itself.
 */
#include "platform/BasicError.h"

namespace zentor {

// The text is held twice: as a std::string in the base class for what(), and as a QString for
// description().
BasicError::BasicError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

BasicError BasicError::invalidProcedureCall() {
    return {5, QStringLiteral("Invalid procedure call or argument")};
}
BasicError BasicError::overflow() { return {6, QStringLiteral("Overflow")}; }
BasicError BasicError::subscriptOutOfRange() { return {9, QStringLiteral("Subscript out of range")}; }
BasicError BasicError::divisionByZero() { return {11, QStringLiteral("Division by zero")}; }
BasicError BasicError::typeMismatch() { return {13, QStringLiteral("Type mismatch")}; }
BasicError BasicError::badFileName() { return {52, QStringLiteral("Bad file name or number")}; }
BasicError BasicError::fileNotFound() { return {53, QStringLiteral("File not found")}; }
BasicError BasicError::pathFileAccess() { return {75, QStringLiteral("Path/File access error")}; }
BasicError BasicError::pathNotFound() { return {76, QStringLiteral("Path not found")}; }

}  // namespace zentor

#pragma once

// How GoogleTest prints a QString in a failure message (it finds PrintTo next to the type, and
// QString lives in the global namespace). One definition for every test source: test sources of
// one program share a translation unit in the unity build.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

#pragma once
// The program's pointer shapes: the palette tools' pointers and the arc-start pointers, all set
// for the whole program at once.
#include <QCursor>
#include <string_view>

namespace kaldo {

// Pointer names of the resources: "SIMPLE", "REC", "OVAL1", "MARK", "TRANS", "ARC", "ARCREC",
// "ARCOVAL", "ARCSIM", "ARCTRAN", "ARCMARK".
QCursor PointerShape(std::string_view name);

// Shows the named pointer over every window of the program; an unknown name gives the normal one.
void SetProgramPointer(std::string_view name);

// Back to the normal pointer everywhere.
void SetNormalPointer();

// The arc-start pointer for an element of that kind letter ("k", "o", "c", "p", "m"); "" for any
// other letter.
std::string_view ArcStartPointer(std::string_view kindLetter);

// The palette tool's pointer for a tool caption ("CIRCLE" ... "ARROW"); "" for "ARROWSTOP".
std::string_view ToolPointer(std::string_view tool);

}  // namespace kaldo

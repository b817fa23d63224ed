#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TextFileUtils {
class TLineReader;
}

// The reader of form-description files (".dfm") that the form designer saved
// as text: a flat list of the objects of a form that carry text worth
// translating. Nesting is not followed: every property line belongs to the
// object whose object line came last.
namespace Translation::FormUtils {

// One object of a form-description file. All texts are UTF-8, decoded as the
// file format defines its strings.
struct TFormObject {
  std::string MName;      // trimmed; an identifier
  std::string MClassName; // trimmed, without an inherited form's order index; an identifier
  std::string MCaption;   // the last caption-group property
  std::string MHint;
  bool MMultiLineCaption = false; // a caption was read with a line break in it
  bool MHasAction = false;        // caption and hint come from an action
  bool MEnabled = true;           // cleared only by the merge of several files
};

// The objects of one file in the order of their object lines; the first is
// the form itself.
typedef std::vector<TFormObject> TFormObjects;
// One list per file.
typedef std::vector<TFormObjects> TFormObjectsList;

// An object line whose name or class name is no identifier. Objects without
// a name (the designer writes some itself, "object TMenuItem") are left out
// without being listed.
struct TRejectedObject {
  std::int64_t LineNumber = 0; // from 0
  std::string Name;
};
typedef std::vector<TRejectedObject> TRejectedObjects;

// Why a file is refused as a whole.
enum class TFormFileFault {
  None,
  Truncated,       // the file ends inside an object or a value
  CarriageReturns, // lines ended by carriage returns alone
  UTF16,           // UTF-16 text
};

// Reads every line of the file under Reader. Raw bytes are UTF-8 when the
// file starts with a UTF-8 byte order mark (which is skipped) or is valid
// UTF-8, else in the code page that the form's Font.Charset names
// (Windows-1252 where it names none). The character codes of a string
// above 255 are Unicode code points; so are #1 to #255 in a file that holds
// any code above 255 (its designer wrote code points), while in any other
// file they are bytes of that code page.
// Object lines start with "object " or "inherited "; "inline " starts a
// frame whose own properties are not kept. An object is kept when it has a
// name and a class and is the first such object, or has a hint, or has a
// caption that is neither its name, nor empty, nor "-". Objects whose names
// or class names are no identifiers are left out and, when Rejected is
// given, listed there; when that is the form itself, nothing is returned.
// Zero bytes in the file are passed over. A file that is refused as a whole
// gives nothing and, when Fault is given, says why there.
TFormObjects ReadFormObjects(const TextFileUtils::TLineReader& Reader,
                             TRejectedObjects* Rejected = nullptr, TFormFileFault* Fault = nullptr);

// The keep rule above for a finished object; ResultIsEmpty while no object has
// been kept yet.
bool IsKeptObject(const TFormObject& Object, bool ResultIsEmpty);

// Letters (any non-ASCII character counts as one), digits and "_", not
// beginning with a digit.
bool IsIdentifier(const std::string& Name);

} // namespace Translation::FormUtils

#pragma once

// Helpers of the main window's edit pages: the highlight frame, labels and
// identifiers made from what the user typed, look-ups of a text or a message
// by identifier, and the first screenshot of a form.

#include <string>

#include "Include/Cpp/Translation/Pointers.h"

namespace ClassLib {
class TCanvas;
}

namespace Translation {
class TTranslationProject;
}

namespace Glossdesk {

// The red frame, two pixels wide, around a component in a screenshot.
void DrawHighlightFrame(ClassLib::TCanvas* Canvas, int Left, int Top, int Right, int Bottom);
// Whether Text holds an ASCII lower-case letter.
bool HasLowerCase(const std::string& Text);
// A label made from Text: trimmed, every byte but an ASCII letter or digit a
// blank, and a text without lower-case letters in capitalised words.
std::string MakeIdentifier(const std::string& Text);
// Text in upper case with its blanks as underscores.
std::string ToUpperCaseUnderscoreID(const std::string& Text);
// The text or message of that identifier (in any case) in the project's own
// lists, then in the forms'; a fatal check when there is none.
Translation::TTextPointer GetTextFromID(Translation::TTranslationProject& Project,
                                        const std::string& ID);
Translation::TMessagePointer GetMessageFromID(Translation::TTranslationProject& Project,
                                              const std::string& ID);
// Gives the form's first screenshot to the form and to each enabled,
// unlinked component that has none.
void AssignNewImage(Translation::TFormPointer Form);

} // namespace Glossdesk

#pragma once

#include <memory>
#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

// The pieces that the readers and writers of the items' elements share. The
// readers trust nothing: every fault raises Translation::EInvalidFile with the
// sentence the item readers have in common, the element's own name put in
// where the sentence names the element (the reader has checked that name).
namespace TranslationImpl {

class TTranslationProjectImpl;

// An item's change of its values: none counts while the item reads its own
// element (Initializing), and false is returned; else the item's cached
// element, now stale, is dropped and true tells the caller to report the
// change to the item's owner.
bool DropCachedElement(bool Initializing, std::unique_ptr<XML::TElement>& Element);

// Refuses an element of another name:
//   "<Expected> element expected, got '<name>' element."
void CheckElementName(const XML::TIndexedElement& Element, const std::string& Expected);

// The item's ID attribute, trimmed: present ("<element> element is missing ID
// attribute.") and not empty ("<element> ID is empty.").
std::string ReadID(const XML::TIndexedElement& Element);

// The Label attribute as ModelText, or the empty text.
std::string ReadLabel(const XML::TIndexedElement& Element);

// The value of the attribute Name, which must be present, read as a number
// of at least Minimum:
//   "The <element> element's <Name> attribute was not a number."
//   "<Name> attribute (<number>) was out of range."
int ReadNumber(const XML::TIndexedElement& Element, const std::string& Name, int Minimum);

// The item's IDRef: required while the project's items carry IDRefs
// ("<element> element is missing IDRef attribute."), a number of at least 1
// that no item read before uses ("Duplicating IDRef for <element>.
// IDRef='<number>'."); without the attribute, a fresh number of the project.
int ReadIDRef(const XML::TIndexedElement& Element, TTranslationProjectImpl& Project);

// A link attribute: -1 when absent; else a number of at least 1 that is not
// the item's own IDRef ("<Name> (<number>) can not link to itself."). Whether
// an item with that number exists is tested once the whole file is read.
int ReadLink(const XML::TIndexedElement& Element, const std::string& Name, int OwnIDRef);

// The Image attribute: -1 when absent; else a number of at least 1 that the
// project's image pool holds ("There is no image with ID='<number>'.").
int ReadImage(const XML::TIndexedElement& Element, const TTranslationProjectImpl& Project);

// A flag attribute: only the exact word that is not the default ("FALSE" for
// a flag that defaults to true, "TRUE" for one that defaults to false) changes
// the flag; any other value, or none, leaves the default.
bool ReadFlag(const XML::TIndexedElement& Element, const std::string& Name, bool Default);

// The Lang attribute of a per-language child: the empty source code when
// absent or empty, else two ASCII letters ("'<code>' is an invalid language
// code.").
std::string ReadLanguage(const XML::TIndexedElement& Child);

// The Value of a Version child: present ("Version element is missing Value
// attribute."), a number of at least 0.
int ReadVersion(const XML::TIndexedElement& Child);

// The ImageRect child: the four attributes Left, Top, Right and Bottom are
// tested for presence in this order ("ImageRect element is missing <Name>
// attribute."), then each is read as a number of at least 0.
TImageRect ReadImageRect(const XML::TIndexedElement& ImageRect);
// The item's ImageRect child read as above, or no rectangle without one.
TImageRect ReadImageRectChild(const XML::TIndexedElement& Element);

// The text of Child as it was stored (GetStoredText).
std::string StoredText(const XML::TIndexedElement& Child);

// The text of the first child named Name as it was stored, or the empty
// text; the value enters the model as ModelText.
TUnicode ReadChildText(const XML::TIndexedElement& Element, const std::string& Name);

// Appends the attribute Name with Text, or nothing for an empty Text.
void AddTextAttribute(XML::TElement& Element, const std::string& Name, const std::string& Text);

// Appends the attribute Name with a number of an item or image, or nothing
// for a number below 1 (none).
void AddReferenceAttribute(XML::TElement& Element, const std::string& Name, int Reference);

// Appends a flag attribute in the form ReadFlag takes, or nothing while
// the flag has its default.
void AddFlagAttribute(XML::TElement& Element, const std::string& Name, bool Value, bool Default);

// Appends a child Name holding Text, or nothing for an empty Text.
void AddTextChild(XML::TElement& Element, const std::string& Name, const std::string& Text);

// Appends a per-language child holding Text, with Lang unless it is the
// source language; nothing for an empty Text.
void AddLanguageChild(XML::TElement& Element, const std::string& Name, const std::string& Lang,
                      const std::string& Text);

// Appends a Version child for a version greater than 0: Value, then Lang
// unless it is the source language.
void AddVersionChild(XML::TElement& Element, const std::string& Lang, int Version);

// Appends the ImageRect child of a set rectangle. Negative edges other than
// Left cannot be read back, so they are written as 0.
void AddImageRectChild(XML::TElement& Element, const TImageRect& Rect);

} // namespace TranslationImpl

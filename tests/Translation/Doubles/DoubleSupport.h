#pragma once

// Shared pieces of the stand-in items with which the project is tested until
// the item classes exist: per-language values, IDRef and link attributes.
// Their elements are simple, not the items' own formats.

#include <map>
#include <memory>
#include <string>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace ItemDoubles {

// Values per language, keyed by the upper-cased code ("" is the source).
class TLangMap {
public:
  std::string Get(const std::string& Lang) const {
    const auto It = MValues.find(StringUtils::UpperCase(Lang));
    return It == MValues.end() ? std::string() : It->second;
  }
  // False when nothing changed (no value to remove).
  bool Set(const std::string& Lang, const std::string& Value) {
    const std::string Key = StringUtils::UpperCase(Lang);
    if (Value.empty())
      return MValues.erase(Key) != 0;
    MValues[Key] = Value;
    return true;
  }
  void Read(const XML::TElement& Element, const char* Name) {
    for (int Index = 0; Index < Element.GetElementCount(); ++Index) {
      const XML::TElement* Child = Element.GetElement(Index);
      if (Child->GetName() != Name)
        continue;
      const std::string Lang =
          Child->HasAttribute("Lang") ? Child->GetAttribute("Lang")->GetValue() : std::string();
      Set(Lang, TranslationImpl::GetStoredText(*Child));
    }
  }
  void Write(XML::TElement& Element, const char* Name) const {
    for (const auto& [Lang, Value] : MValues) {
      XML::TElement* Child = Element.AddElement(Name, Value);
      if (!Lang.empty())
        Child->AddAttribute("Lang", Lang);
    }
  }

private:
  std::map<std::string, std::string> MValues;
};

inline std::string Attribute(const XML::TElement& Element, const char* Name) {
  return Element.HasAttribute(Name) ? Element.GetAttribute(Name)->GetValue() : std::string();
}

// The item's IDRef from its element, tested as the item readers test it:
// required in a file whose items carry IDRefs, at least 1 and not yet used.
inline int ReadIDRef(TranslationImpl::TTranslationProjectImpl& Project,
                     const XML::TElement& Element) {
  if (!Element.HasAttribute("IDRef")) {
    if (Project.HasIDRefs())
      TranslationImpl::InvalidFile(Element.GetName() + " element is missing IDRef attribute.");
    return Project.GetFreeIDRef();
  }
  std::int32_t IDRef = 0;
  if (!StringToInt(Attribute(Element, "IDRef"), IDRef) || IDRef < 1 ||
      Project.ContainsIDRef(IDRef))
    TranslationImpl::InvalidFile("Invalid IDRef attribute of " + Element.GetName() + ".");
  return IDRef;
}

// -1 when absent; refused below 1 and as a link to the item itself.
inline int ReadLink(const XML::TElement& Element, const char* Name, int OwnIDRef) {
  if (!Element.HasAttribute(Name))
    return -1;
  std::int32_t Link = 0;
  if (!StringToInt(Attribute(Element, Name), Link) || Link < 1 || Link == OwnIDRef)
    TranslationImpl::InvalidFile(std::string(Name) + " attribute is invalid.");
  return Link;
}

// -1 when absent; an image the pool lacks is refused.
inline int ReadImage(TranslationImpl::TTranslationProjectImpl& Project, const XML::TElement& Element) {
  if (!Element.HasAttribute("Image"))
    return -1;
  std::int32_t Image = 0;
  if (!StringToInt(Attribute(Element, "Image"), Image) || !Project.ContainsImage(Image))
    TranslationImpl::InvalidFile("Image attribute is invalid.");
  return Image;
}

// An image of 1 or more must be in the pool.
inline void CheckImage(TranslationImpl::TTranslationProjectImpl* Project, int ImageID) {
  if (Project != nullptr && ImageID >= 1 && !Project->ContainsImage(ImageID))
    InvariantTest("ContainsImage(ImageID)", "There is no image with ID='" + IntToString(ImageID) + "'.",
                  "ItemDoubles", "tests/Translation/Doubles", 0);
}

inline void ExpectName(const XML::TElement& Element, const char* Name) {
  if (Element.GetName() != Name)
    TranslationImpl::InvalidFile(std::string(Name) + " element expected.");
}

inline void CheckIndex(bool Valid) {
  if (!Valid)
    InvariantTest("Index", "Index out of bounds.", "ItemDoubles", "tests/Translation/Doubles", 0);
}

} // namespace ItemDoubles

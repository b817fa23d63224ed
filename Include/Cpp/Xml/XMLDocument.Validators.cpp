// The validator policies of the texts that enter the model.
#include <atomic>
#include <new>
#include <string>

#include <expat.h>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace {

std::int32_t ToPosition(std::size_t Index) {
  return Index > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(Index);
}

bool IsAsciiNameStart(unsigned char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':';
}

bool IsAsciiNameChar(unsigned char C) {
  return IsAsciiNameStart(C) || (C >= '0' && C <= '9') || C == '-' || C == '.';
}

// Whether expat takes the non-ASCII character Char (its UTF-8 bytes) in a
// name, as the first character or further on. Asking expat itself keeps
// every written name readable by the parser.
bool ExpatTakesNameChar(const std::string& Char, bool First) {
  struct TProbe {
    std::string Expected;
    bool Matched = false;
  } Probe;
  Probe.Expected = First ? Char : "a" + Char;
  const std::string Text = "<" + Probe.Expected + "/>";
  XML_Parser Parser = XML_ParserCreate("UTF-8");
  if (!Parser)
    throw std::bad_alloc();
  XML_SetUserData(Parser, &Probe);
  XML_SetStartElementHandler(Parser, [](void* UserData, const XML_Char* Name, const XML_Char**) {
    auto* P = static_cast<TProbe*>(UserData);
    P->Matched = P->Expected == Name;
  });
  const bool Parsed =
      XML_Parse(Parser, Text.data(), static_cast<int>(Text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(Parser);
  return Parsed && Probe.Matched;
}

// Expat's answers per character of the Basic Multilingual Plane, remembered
// for the whole program: names are checked on every lookup, and a parser per
// check would be slow. Bits: 1 known as first character, 2 taken as first,
// 4 known further on, 8 taken further on. Racing threads store the same bits.
std::atomic<unsigned char> KnownNameChars[0x10000];

// Whether expat takes the non-ASCII character of Length bytes at Text[Index]
// (a well-formed sequence of an XML character) in a name.
bool IsNonAsciiNameChar(const std::string& Text, std::size_t Index, std::size_t Length,
                        bool First) {
  const auto Byte = [&](std::size_t Offset) {
    return static_cast<unsigned>(static_cast<unsigned char>(Text[Index + Offset]));
  };
  // Characters beyond the plane are rare in names (expat takes none): asked each time.
  if (Length == 4)
    return ExpatTakesNameChar(Text.substr(Index, Length), First);
  const unsigned CodePoint =
      Length == 2 ? ((Byte(0) & 0x1F) << 6) | (Byte(1) & 0x3F)
                  : ((Byte(0) & 0x0F) << 12) | ((Byte(1) & 0x3F) << 6) | (Byte(2) & 0x3F);
  const unsigned char KnownBit = First ? 1 : 4;
  const unsigned char TakenBit = First ? 2 : 8;
  const unsigned char Bits = KnownNameChars[CodePoint].load(std::memory_order_relaxed);
  if (Bits & KnownBit)
    return Bits & TakenBit;
  const bool Taken = ExpatTakesNameChar(Text.substr(Index, Length), First);
  KnownNameChars[CodePoint].fetch_or(KnownBit | (Taken ? TakenBit : 0), std::memory_order_relaxed);
  return Taken;
}

std::int32_t FindInvalidNamePosition(const std::string& Text) {
  if (Text.empty())
    return 0;
  std::size_t Index = 0;
  while (Index < Text.size()) {
    const unsigned char C = static_cast<unsigned char>(Text[Index]);
    const bool First = Index == 0;
    if (C < 0x80) {
      if (!(First ? IsAsciiNameStart(C) : IsAsciiNameChar(C)))
        return ToPosition(Index);
      ++Index;
      continue;
    }
    const std::size_t Length = XMLImpl::XMLCharLength(Text, Index);
    if (Length == 0 || !IsNonAsciiNameChar(Text, Index, Length, First))
      return ToPosition(Index);
    Index += Length;
  }
  return -1;
}

} // namespace

namespace XML {

std::int32_t TNameValidator::FindInvalidPosition(const std::string& Text) {
  return FindInvalidNamePosition(Text);
}

bool TNameValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TNameValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(ENameError, "The name contains illegal characters", "TNameValidator::Validate");
}

std::int32_t TAttributeValueValidator::FindInvalidPosition(const std::string& Text) {
  return FindNonXMLChar(Text);
}

bool TAttributeValueValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TAttributeValueValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EAttributeValueError, "Attribute value contains illegal characters",
                    "TAttributeValueValidator::Validate");
}

std::int32_t TPITargetValidator::FindInvalidPosition(const std::string& Text) {
  // "xml" in any letter case is reserved for the XML declaration.
  if (Text.size() == 3 && StringUtils::LowerCase(Text) == "xml")
    return 0;
  return FindInvalidNamePosition(Text);
}

bool TPITargetValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TPITargetValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EPITargetError, "Processing instruction target contains illegal characters",
                    "TPITargetValidator::Validate");
}

std::int32_t TPIDataValidator::FindInvalidPosition(const std::string& Text) {
  const std::int32_t NonXML = FindNonXMLChar(Text);
  const std::size_t End = Text.find("?>");
  if (End == std::string::npos)
    return NonXML;
  const std::int32_t EndPosition = ToPosition(End);
  return NonXML == -1 ? EndPosition : std::min(NonXML, EndPosition);
}

bool TPIDataValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TPIDataValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EPIDataError, "Processing instruction data contains illegal characters",
                    "TPIDataValidator::Validate");
}

} // namespace XML

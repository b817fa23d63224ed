#include "Include/Cpp/Xml/XMLParser.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <random>
#include <string_view>

#include <expat.h>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/StringUtils/PrintableAscii.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLUtils.h"

using XML::TDocument;
using XML::TElement;

namespace {

// The state of one parse, handed to every callback.
struct TParserState {
  XML_Parser Parser = nullptr;
  TDocument* Document = nullptr;
  // The current element; null outside the root element.
  TElement* Element = nullptr;
  // Where the elements go instead of a document, for an index.
  XMLImpl::TIndexBuilder* Index = nullptr;
  bool InCdata = false;
  // The character data reported since the last flush, joined as it arrives.
  std::string CharData;
  // For an index's collapsed text, while the pieces since the last flush are
  // plain text: they went straight to the element's text, from DirectStart
  // on, and a blank is due before the next word when DirectBlank is set.
  bool Direct = false;
  bool DirectBlank = false;
  std::size_t DirectStart = 0;
  int Depth = 0;
  // An exception raised while building the tree; it may not unwind through
  // expat, so the parse is stopped and it is raised again afterwards.
  std::exception_ptr Failure;
  // Why the parse was refused, when it was.
  std::string Refusal;
  bool RefuseAnyDoctype = false;
  bool KeepWhiteSpace = false;
  // Callbacks so far: whether a piece of text completed anything.
  std::size_t Events = 0;
};

TParserState* StateOf(void* UserData) {
  return static_cast<TParserState*>(UserData);
}

void Refuse(TParserState* ParserState, const std::string& Reason) {
  ParserState->Refusal = Reason;
  XML_StopParser(ParserState->Parser, XML_FALSE);
}

// Runs a callback's work; once the parse is stopped, expat may still call a
// handler or two, which then do nothing. What the model refuses makes the
// document malformed; any other exception leaves the parse afterwards.
template <class TBody> void Guarded(void* UserData, TBody Body) {
  TParserState* ParserState = StateOf(UserData);
  ++ParserState->Events;
  if (ParserState->Failure || !ParserState->Refusal.empty())
    return;
  try {
    Body(ParserState);
  } catch (const Exceptions::EException& Refused) {
    // The model refused what expat read: a name that expat takes in a
    // Latin-1 document but not in the UTF-8 one that would be written.
    Refuse(ParserState, Refused.what());
  } catch (...) {
    ParserState->Failure = std::current_exception();
    XML_StopParser(ParserState->Parser, XML_FALSE);
  }
}

bool IsAllWhiteSpace(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return XML::IsWhiteSpace(C); });
}

// Text with CR LF line ends. Expat gives line feeds alone; a carriage
// return can only come from a character reference.
std::string WithCrLf(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 16);
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    const char C = Text[Index];
    if (C == '\r' || C == '\n') {
      Result += "\r\n";
      if (C == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n')
        ++Index;
    } else {
      Result += C;
    }
  }
  return Result;
}

template <class TNodeClass> void AddText(TParserState* ParserState, const std::string& Text) {
  auto Node = std::make_unique<TNodeClass>(Text);
  ParserState->Element->AddContent(Node.get());
  Node.release();
}

// The collected character data as the text of the current element in an
// index: what the nodes of FlushCharData would keep. The common text, already
// as a node keeps it, goes over without a copy of its own.
void FlushCharDataToIndex(TParserState* ParserState) {
  std::string& Text = ParserState->CharData;
  std::string& Out = ParserState->Index->Text();
  if (ParserState->InCdata &&
      (StringUtils::IsPrintableAscii(Text) ||
       (Text.find('\r') == std::string::npos && Text.find('\n') == std::string::npos &&
        XML::FindNonXMLChar(Text) == -1))) {
    // A section on one line of characters that XML allows is kept as it is:
    // no line end to double and nothing to filter.
    XMLImpl::CheckUTF8(Text);
    Out += Text;
  } else if (ParserState->InCdata || ParserState->KeepWhiteSpace) {
    const std::string Kept = WithCrLf(Text);
    XMLImpl::CheckUTF8(Kept);
    if (!ParserState->InCdata && XML::CollapseWhiteSpace(Kept) == Kept)
      XMLImpl::AppendCharDataText(Out, Kept);
    else
      Out += XML::FilterXMLChars(Kept);
  } else {
    // White space alone adds nothing, as no node is kept for it.
    XMLImpl::AppendCharDataText(Out, Text);
  }
  Text.clear();
}

// Turns the collected character data into a node of the current element.
// Apart from FlushCharData, which runs at every event and mostly finds
// nothing collected.
[[gnu::noinline]] void FlushCollectedCharData(TParserState* ParserState) {
  if (ParserState->Index ? !ParserState->Index->IsInElement() : ParserState->Element == NULL)
    _assert("ParserState->Element!=NULL", SOURCE_MODULE_NAME, __LINE__);
  if (ParserState->Index != nullptr) {
    FlushCharDataToIndex(ParserState);
    return;
  }
  std::string Text;
  Text.swap(ParserState->CharData);
  if (ParserState->InCdata || ParserState->KeepWhiteSpace) {
    // CDATA text, and kept text, is held with CR LF line ends.
    const std::string Kept = WithCrLf(Text);
    XMLImpl::CheckUTF8(Kept);
    if (!ParserState->InCdata && XML::CollapseWhiteSpace(Kept) == Kept)
      AddText<XML::TCharData>(ParserState, Kept);
    else
      AddText<XML::TCdataSection>(ParserState, Kept);
  } else if (!IsAllWhiteSpace(Text)) {
    // White space alone collapses to the empty text, which is never written
    // and adds nothing to the element's text: no node is kept for it.
    auto CharData = std::make_unique<XML::TCharData>(Text);
    ParserState->Element->AddContent(CharData.get());
    CharData.release();
  }
}

inline void FlushCharData(TParserState* ParserState) {
  if (!ParserState->CharData.empty())
    FlushCollectedCharData(ParserState);
  ParserState->Direct = false;
}

// Puts a comment or processing instruction where it was met; an index keeps
// none, once the node has passed its checks.
template <class TNodeClass>
void PlaceNode(TParserState* ParserState, std::unique_ptr<TNodeClass> Node) {
  if (ParserState->Index)
    return;
  if (ParserState->Element)
    ParserState->Element->AddContent(Node.get());
  else if (!ParserState->Document->GetRootElement())
    ParserState->Document->GetMiscSequence(0)->AddMisc(Node.get());
  else
    ParserState->Document->GetMiscSequence(2)->AddMisc(Node.get());
  Node.release();
}

void XMLCALL OnStartElement(void* UserData, const XML_Char* Name, const XML_Char** Attributes) {
  Progress::Heartbeat();
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    if (++ParserState->Depth > XML::TParser::MaxDepth) {
      Refuse(ParserState, "elements nested too deeply");
      return;
    }
    if (ParserState->Index) {
      ParserState->Index->StartElement(Name, Attributes);
      return;
    }
    auto Element = std::make_unique<TElement>(XML::TName(Name));
    TElement* Added = Element.get();
    if (ParserState->Element) {
      ParserState->Element->AddElement(Element.get());
      Element.release();
    } else {
      ParserState->Document->SetRootElement(Element.release());
    }
    ParserState->Element = Added;
    for (int Index = 0; Attributes[Index]; Index += 2) {
      auto Attribute = std::make_unique<XML::TAttribute>(
          XML::TName(Attributes[Index]), XML::TAttributeValue(Attributes[Index + 1]));
      XMLImpl::TParsedElements::AppendAttribute(*Added, Attribute.get());
      Attribute.release();
    }
  });
}

void XMLCALL OnEndElement(void* UserData, const XML_Char*) {
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    --ParserState->Depth;
    if (ParserState->Index) {
      ParserState->Index->EndElement();
      return;
    }
    XMLImpl::TParsedElements::Fit(*ParserState->Element);
    ParserState->Element = ParserState->Element->GetParent();
  });
}

// A piece of an index's collapsed text. Collapsing the pieces since the last
// flush as one text gives what collapsing each piece gives, joined by a
// blank where white space stood between them, as long as they are plain
// text; so plain pieces go straight to the element's text, and only others
// are collected for the flush, after what went before them.
void CollectIndexText(TParserState* ParserState, std::string_view Piece) {
  std::string& Collected = ParserState->CharData;
  if (!Collected.empty()) {
    Collected.append(Piece);
    return;
  }
  std::size_t First = 0;
  std::size_t End = Piece.size();
  while (First < End && XML::IsWhiteSpace(Piece[First]))
    ++First;
  // White space alone (the line breaks between elements) adds nothing but the
  // blank that OnCharacterData marks due before it comes here.
  if (First == End)
    return;
  while (XML::IsWhiteSpace(Piece[End - 1]))
    --End;
  std::string& Out = ParserState->Index->Text();
  const std::string_view Word = Piece.substr(First, End - First);
  if (!ParserState->Direct) {
    ParserState->Direct = true;
    ParserState->DirectBlank = false;
    ParserState->DirectStart = Out.size();
  } else if (First > 0) {
    ParserState->DirectBlank = true;
  }
  if (StringUtils::IsCollapsedPrintableAscii(Word)) {
    if (ParserState->DirectBlank)
      Out += ' ';
    Out.append(Word);
    ParserState->DirectBlank = End < Piece.size();
    return;
  }
  // What went straight over is collected again, with the blank it is due.
  Collected.assign(Out, ParserState->DirectStart);
  Out.resize(ParserState->DirectStart);
  if (ParserState->DirectBlank)
    Collected += ' ';
  Collected.append(Piece.substr(First));
  ParserState->Direct = false;
}

bool CollapsesIntoIndex(const TParserState* ParserState) {
  return ParserState->Index && !ParserState->InCdata && !ParserState->KeepWhiteSpace;
}

[[gnu::noinline]] void CollectCharData(void* UserData, std::string_view Piece) {
  Guarded(UserData, [&](TParserState* ParserState) {
    if (CollapsesIntoIndex(ParserState))
      CollectIndexText(ParserState, Piece);
    else
      ParserState->CharData.append(Piece);
  });
}

void XMLCALL OnCharacterData(void* UserData, const XML_Char* Text, int Length) {
  TParserState* ParserState = StateOf(UserData);
  const std::string_view Piece(Text, static_cast<std::size_t>(Length));
  // Most pieces are the line breaks between elements, which add nothing to
  // an index's collapsed text but the blank between two words: taken here
  // at the least cost.
  if (CollapsesIntoIndex(ParserState) && ParserState->CharData.empty() && !Piece.empty() &&
      IsAllWhiteSpace(Piece)) {
    ++ParserState->Events;
    ParserState->DirectBlank = true;
    return;
  }
  CollectCharData(UserData, Piece);
}

void XMLCALL OnProcessingInstruction(void* UserData, const XML_Char* Target, const XML_Char* Data) {
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    PlaceNode(ParserState, std::make_unique<XML::TProcessingInstruction>(XML::TPITarget(Target),
                                                                         XML::TPIData(Data)));
  });
}

void XMLCALL OnComment(void* UserData, const XML_Char* Text) {
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    const std::string Comment(Text);
    XMLImpl::CheckUTF8(Comment);
    PlaceNode(ParserState, std::make_unique<XML::TComment>(Comment));
  });
}

void XMLCALL OnStartCdata(void* UserData) {
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    ParserState->InCdata = true;
  });
}

void XMLCALL OnEndCdata(void* UserData) {
  Guarded(UserData, [&](TParserState* ParserState) {
    FlushCharData(ParserState);
    ParserState->InCdata = false;
  });
}

// Entity declarations live in the internal subset; refusing it keeps
// entity expansion ("billion laughs") and defaulted attributes out of
// untrusted documents. The external subset is never read.
void XMLCALL OnStartDoctype(void* UserData, const XML_Char*, const XML_Char*, const XML_Char*,
                            int HasInternalSubset) {
  Guarded(UserData, [&](TParserState* ParserState) {
    if (ParserState->RefuseAnyDoctype)
      Refuse(ParserState, "document type declaration not accepted");
    else if (HasInternalSubset)
      Refuse(ParserState, "document type declaration with an internal subset not accepted");
  });
}

// Expat passes over a reference to an entity that only the unread external
// subset could declare; the text would lose it without a trace, and a save
// would lose it for good.
void XMLCALL OnSkippedEntity(void* UserData, const XML_Char* Name, int) {
  Guarded(UserData, [&](TParserState* ParserState) {
    Refuse(ParserState, "reference to the undeclared entity \"" + std::string(Name) + "\"");
  });
}

// One salt for every parser of the process, drawn once: expat would draw
// one from the system for each document, a parser reset for the next block
// too.
unsigned long HashSalt() {
  static const unsigned long Salt = [] {
    std::random_device Source;
    // Expat draws its own for a salt of 0.
    std::uniform_int_distribution<unsigned long> Any(1, ULONG_MAX);
    return Any(Source);
  }();
  return Salt;
}

std::int32_t Clamped(XML_Size Value) {
  return Value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(Value);
}

} // namespace

namespace XMLImpl {

class TParserImpl {
public:
  TParserImpl(XML::TDoctypePolicy Doctype, XML::TWhiteSpacePolicy WhiteSpace)
      : MParser(XML_ParserCreate(nullptr)) {
    if (!MParser)
      throw std::bad_alloc();
    MState.Parser = MParser;
    MState.RefuseAnyDoctype = Doctype == XML::TDoctypePolicy::RefuseAny;
    MState.KeepWhiteSpace = WhiteSpace == XML::TWhiteSpacePolicy::Keep;
    InstallHandlers();
  }

  virtual ~TParserImpl() { XML_ParserFree(MParser); }

  // Reads the stream in pieces straight into expat's buffer. Expat reads a
  // token that a piece leaves unfinished again from its start with the next
  // piece, so a long value (an attribute, a comment) would cost the square
  // of its length in fixed pieces: while a piece completes nothing, the next
  // one is twice as large, which keeps the cost linear.
  virtual TDocument* Parse(std::istream& Stream) {
    MStarted = true;
    StartParse();
    constexpr std::size_t FirstPieceSize = 64 * 1024;
    constexpr std::size_t MaxPieceSize = std::size_t(1) << 30;
    std::size_t PieceSize = FirstPieceSize;
    for (;;) {
      void* Buffer = XML_GetBuffer(MParser, static_cast<int>(PieceSize));
      if (!Buffer) {
        // Expat's reason (no memory, a parser that has read its document) is
        // recorded as a failure of the parse.
        Parsed(XML_STATUS_ERROR);
        return nullptr;
      }
      Stream.read(static_cast<char*>(Buffer), static_cast<std::streamsize>(PieceSize));
      const auto Count = static_cast<std::size_t>(Stream.gcount());
      const bool Final = Count != PieceSize;
      const std::size_t EventsBefore = MState.Events;
      if (!Parsed(XML_ParseBuffer(MParser, static_cast<int>(Count), Final ? XML_TRUE : XML_FALSE)))
        return nullptr;
      if (Final)
        return Finish();
      PieceSize =
          MState.Events != EventsBefore ? FirstPieceSize : std::min(2 * PieceSize, MaxPieceSize);
    }
  }

  virtual TDocument* ParseFile(const std::string& FileName) {
    // Opening for reading raises the file error for a missing file.
    FileUtils::TFile File(FileUtils::TFileName(FileName), FileUtils::TFile::OPEN_READ,
                          FileUtils::TFile::SHARE_READ_WRITE);
    const std::int64_t Size = File.GetSize();
    // An empty file is text without an element: expat's failure, not a file error.
    const std::string Content = Size > 0 ? File.ReadString(0, Size) : std::string();
    return ParseString(Content);
  }

  virtual TDocument* ParseString(const std::string& Text) {
    MStarted = true;
    StartParse();
    if (!ParseWhole(Text))
      return nullptr;
    return Finish();
  }

  virtual bool ParseIndex(const std::string& Text, XML::TElementIndex& Index) {
    Restart();
    return ParseIntoIndex(Index, [&] { return ParseWhole(Text); });
  }

  virtual char* GetBuffer(std::size_t Size) {
    Restart();
    if (Size > static_cast<std::size_t>(INT_MAX))
      return nullptr;
    // Expat has no room to give for no bytes before its first buffer; one
    // byte's room is room for none too.
    return static_cast<char*>(
        XML_GetBuffer(MParser, static_cast<int>(std::max<std::size_t>(Size, 1))));
  }

  virtual bool ParseBuffer(std::size_t Size, XML::TElementIndex& Index) {
    return ParseIntoIndex(
        Index, [&] { return Parsed(XML_ParseBuffer(MParser, static_cast<int>(Size), XML_TRUE)); });
  }

  virtual XML::TParseError GetErrorPosition() const {
    XML::TParseError Error;
    Error.Code = MErrorCode;
    Error.Line = MErrorPosition.Line;
    Error.Column = MErrorPosition.Column;
    return Error;
  }

  virtual std::string GetErrorString() const {
    if (MErrorCode == 0)
      return "";
    if (MErrorCode == XML_ERROR_ABORTED && !MState.Refusal.empty())
      return MState.Refusal;
    const XML_LChar* Text = XML_ErrorString(static_cast<XML_Error>(MErrorCode));
    return Text ? Text : "";
  }

private:
  void InstallHandlers() {
    XML_SetHashSalt(MParser, HashSalt());
    XML_SetUserData(MParser, &MState);
    XML_SetElementHandler(MParser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(MParser, OnCharacterData);
    XML_SetProcessingInstructionHandler(MParser, OnProcessingInstruction);
    XML_SetCommentHandler(MParser, OnComment);
    XML_SetCdataSectionHandler(MParser, OnStartCdata, OnEndCdata);
    XML_SetStartDoctypeDeclHandler(MParser, OnStartDoctype);
    XML_SetSkippedEntityHandler(MParser, OnSkippedEntity);
  }

  // A parser that has read a document is set back for the next, keeping its
  // buffer.
  void Restart() {
    if (MStarted) {
      XML_ParserReset(MParser, nullptr);
      InstallHandlers();
    }
    MStarted = true;
  }

  // Runs Parse, which hands text to expat, with Index as the target.
  template <class TParse> bool ParseIntoIndex(XML::TElementIndex& Index, TParse Parse) {
    XMLImpl::TIndexBuilder Builder(Index);
    StartParse(&Builder);
    // The builder goes with this call; the state keeps no pointer to it.
    struct TDetach {
      TParserState& State;
      ~TDetach() { State.Index = nullptr; }
    } Detach{MState};
    try {
      if (Parse())
        return true;
    } catch (...) {
      Builder.Start();
      throw;
    }
    Builder.Start();
    return false;
  }

  // Text whole to expat; false when the parse failed (recorded).
  bool ParseWhole(const std::string& Text) {
    // expat takes at most INT_MAX bytes at once.
    constexpr std::size_t PieceSize = std::size_t(1) << 30;
    std::size_t Offset = 0;
    do {
      const std::size_t Count = std::min(PieceSize, Text.size() - Offset);
      const bool Final = Offset + Count == Text.size();
      if (!Parsed(XML_Parse(MParser, Text.data() + Offset, static_cast<int>(Count),
                            Final ? XML_TRUE : XML_FALSE)))
        return false;
      Offset += Count;
    } while (Offset < Text.size());
    return true;
  }

  // A parse into a new document, or into the index of Index.
  void StartParse(XMLImpl::TIndexBuilder* Index = nullptr) {
    MErrorCode = 0;
    MErrorPosition = XML::TTextPosition();
    if (Index) {
      MBuilding.reset();
      Index->Start();
    } else {
      MBuilding = std::make_unique<TDocument>();
    }
    MDocument = MBuilding.get();
    MState.Document = MDocument;
    MState.Index = Index;
    MState.Element = nullptr;
    MState.InCdata = false;
    MState.CharData.clear();
    MState.Direct = false;
    MState.Depth = 0;
    MState.Failure = nullptr;
    MState.Refusal.clear();
    MState.Events = 0;
  }

  // What expat made of a piece; false when the parse failed (recorded).
  bool Parsed(XML_Status Status) {
    if (MState.Failure) {
      const std::exception_ptr Failure = MState.Failure;
      MState.Failure = nullptr;
      MBuilding.reset();
      MDocument = nullptr;
      std::rethrow_exception(Failure);
    }
    if (Status != XML_STATUS_ERROR)
      return true;
    MErrorCode = static_cast<std::int32_t>(XML_GetErrorCode(MParser));
    MErrorPosition.Line = Clamped(XML_GetCurrentLineNumber(MParser));
    MErrorPosition.Column = Clamped(XML_GetCurrentColumnNumber(MParser));
    MBuilding.reset();
    MDocument = nullptr;
    return false;
  }

  // The document goes to the caller.
  TDocument* Finish() {
    MDocument = MBuilding.release();
    return MDocument;
  }

  std::int32_t MErrorCode = 0;
  XML::TTextPosition MErrorPosition;
  // Whether expat has been given a document.
  bool MStarted = false;
  // The document being built, or the one last returned (then the caller's).
  TDocument* MDocument = nullptr;
  XML_Parser MParser;
  TParserState MState;
  // Owns the document while it is being built.
  std::unique_ptr<TDocument> MBuilding;
};

} // namespace XMLImpl

namespace XML {

TParser::TParser(TDoctypePolicy Doctype, TWhiteSpacePolicy WhiteSpace)
    : MImpl(new XMLImpl::TParserImpl(Doctype, WhiteSpace)) {}

TParser::~TParser() = default;

TDocument* TParser::Parse(std::istream& Stream) {
  return MImpl->Parse(Stream);
}

TDocument* TParser::ParseFile(const std::string& FileName) {
  return MImpl->ParseFile(FileName);
}

TDocument* TParser::ParseString(const std::string& Text) {
  return MImpl->ParseString(Text);
}

bool TParser::ParseIndex(const std::string& Text, TElementIndex& Index) {
  return MImpl->ParseIndex(Text, Index);
}

char* TParser::GetBuffer(std::size_t Size) {
  return MImpl->GetBuffer(Size);
}

bool TParser::ParseBuffer(std::size_t Size, TElementIndex& Index) {
  return MImpl->ParseBuffer(Size, Index);
}

TParseError TParser::GetErrorPosition() const {
  return MImpl->GetErrorPosition();
}

std::string TParser::GetErrorString() const {
  return MImpl->GetErrorString();
}

} // namespace XML

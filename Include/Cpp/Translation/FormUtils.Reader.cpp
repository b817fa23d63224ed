#include "Include/Cpp/Translation/FormUtils.Reader.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "Include/Cpp/Conversion/CodePages.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"

namespace Translation::FormUtils {

namespace {

typedef std::vector<std::string> TLines;

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

void AppendUTF8(std::string& Text, char32_t Code) {
  if (Code < 0x80) {
    Text += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Text += static_cast<char>(0xC0 | (Code >> 6));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Text += static_cast<char>(0xE0 | (Code >> 12));
    Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Text += static_cast<char>(0xF0 | (Code >> 18));
    Text += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

bool BeginsWith(const std::string& Line, std::string_view Keyword) {
  return Line.compare(0, Keyword.size(), Keyword) == 0;
}

const std::string_view OBJECT_KEYWORD = "object ";
const std::string_view INHERITED_KEYWORD = "inherited ";
const std::string_view INLINE_KEYWORD = "inline ";
const std::string_view CHARSET_KEYWORD = "Font.Charset =";

bool IsObjectLine(const std::string& TrimmedLine) {
  return BeginsWith(TrimmedLine, OBJECT_KEYWORD) || BeginsWith(TrimmedLine, INHERITED_KEYWORD) ||
         BeginsWith(TrimmedLine, INLINE_KEYWORD);
}

// A file of UTF-16 text, with or without its byte order mark: the designer's
// text is ASCII at the start, so every other byte of it is zero.
bool IsUTF16(const std::string& FirstLine) {
  if (FirstLine.compare(0, 2, "\xFF\xFE") == 0 || FirstLine.compare(0, 2, "\xFE\xFF") == 0)
    return true;
  if (FirstLine.size() < 4)
    return false;
  const auto Zero = [&](std::size_t Index) { return FirstLine[Index] == '\0'; };
  return (!Zero(0) && Zero(1) && !Zero(2) && Zero(3)) ||
         (Zero(0) && !Zero(1) && Zero(2) && !Zero(3));
}

// A carriage return inside a line (the line reader takes the one before a
// line feed away): the file's lines end with carriage returns alone.
bool HoldsCarriageReturn(const std::string& Line) {
  const std::size_t Last = Line.find_last_not_of(" \t\r");
  return Last != std::string::npos && Line.find('\r') < Last;
}

// The character set that the form's Font.Charset gives, the default one
// (1) when the form gives none. The form's properties stand between its
// object line and the next object line.
int FormCharset(const TLines& Lines) {
  static const struct {
    std::string_view Name;
    int Value;
  } Names[] = {
      {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},          {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
      {"HANGUL_CHARSET", 129},      {"JOHAB_CHARSET", 130},    {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},    {"TURKISH_CHARSET", 162},
      {"VIETNAMESE_CHARSET", 163},  {"HEBREW_CHARSET", 177},   {"ARABIC_CHARSET", 178},
      {"BALTIC_CHARSET", 186},      {"RUSSIAN_CHARSET", 204},  {"THAI_CHARSET", 222},
      {"EASTEUROPE_CHARSET", 238},  {"OEM_CHARSET", 255},
  };
  constexpr int DEFAULT_CHARSET = 1;
  bool InForm = false;
  for (const std::string& Raw : Lines) {
    const std::string Line = StringUtils::Trim(Raw);
    if (IsObjectLine(Line)) {
      if (InForm)
        return DEFAULT_CHARSET;
      InForm = true;
    } else if (InForm && BeginsWith(Line, CHARSET_KEYWORD)) {
      const std::string Value = StringUtils::Trim(Line.substr(CHARSET_KEYWORD.size()));
      for (const auto& Name : Names)
        if (Value == Name.Name)
          return Name.Value;
      std::int32_t Number = 0;
      return StringToInt(Value, Number) ? Number : DEFAULT_CHARSET;
    }
  }
  return DEFAULT_CHARSET;
}

bool IsBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\r';
}

bool IsDigit(char Character) {
  return Character >= '0' && Character <= '9';
}

int HexDigit(char Character) {
  if (IsDigit(Character))
    return Character - '0';
  if (Character >= 'a' && Character <= 'f')
    return Character - 'a' + 10;
  if (Character >= 'A' && Character <= 'F')
    return Character - 'A' + 10;
  return -1;
}

// The character code at Position, a "#" followed by a decimal number or by
// "$" and a hexadecimal one; Position is then moved past it. -1, and Position
// left, when no number follows.
long ParseCharacterCode(const std::string& Source, std::size_t& Position) {
  std::size_t Next = Position + 1;
  long Code = 0;
  bool Any = false;
  // Anything above the last code point stays above it, without overflow.
  const auto Add = [&Code](long Base, long Digit) {
    Code = Code > 0x10FFFF ? Code : Code * Base + Digit;
  };
  if (Next < Source.size() && Source[Next] == '$') {
    ++Next;
    while (Next < Source.size() && HexDigit(Source[Next]) >= 0) {
      Add(16, HexDigit(Source[Next++]));
      Any = true;
    }
  } else {
    while (Next < Source.size() && IsDigit(Source[Next])) {
      Add(10, Source[Next++] - '0');
      Any = true;
    }
  }
  if (!Any)
    return -1;
  Position = Next;
  return Code;
}

// Whether a character code of the line, outside its quoted pieces, is above
// 255. A quoted piece ends at its line's end, and a doubled quote inside one
// opens and closes again.
bool HoldsWideCode(const std::string& Line) {
  if (Line.find('#') == std::string::npos)
    return false;
  bool Quoted = false;
  for (std::size_t Position = 0; Position < Line.size(); ++Position) {
    if (Line[Position] == '\'') {
      Quoted = !Quoted;
    } else if (!Quoted && Line[Position] == '#') {
      std::size_t End = Position;
      if (ParseCharacterCode(Line, End) > 0xFF)
        return true;
      if (End > Position)
        Position = End - 1;
    }
  }
  return false;
}

// A file's lines as UTF-8 and the decoder of its form's code page, or the
// fault of the whole file.
struct TFileText {
  TLines Lines;
  std::unique_ptr<CodePages::TDecoder> Decoder;
  // The designer that wrote a code above 255 wrote every character code as
  // a code point; otherwise codes up to 255 are bytes of the code page.
  bool CodePoints = false;
  TFormFileFault Fault = TFormFileFault::None;
};

TFileText ReadText(const TextFileUtils::TLineReader& Reader) {
  TFileText Result;
  TLines& Lines = Result.Lines;
  const std::int64_t Count = Reader.GetLineCount();
  Lines.reserve(static_cast<std::size_t>(Count));
  bool Valid = true;
  for (std::int64_t Index = 0; Index < Count; ++Index) {
    Lines.push_back(Reader.GetLine(Index));
    if (Index == 0 && IsUTF16(Lines.back()))
      Result.Fault = TFormFileFault::UTF16;
    else if (HoldsCarriageReturn(Lines.back()))
      Result.Fault = TFormFileFault::CarriageReturns;
    if (Result.Fault != TFormFileFault::None) {
      Lines.clear();
      return Result;
    }
    // Zero bytes have no place in a text file and would end a text wherever
    // texts are zero-ended.
    std::erase(Lines.back(), '\0');
    Valid = Valid && Unicode::IsWellFormedUTF8(Lines.back());
  }
  const bool Marked = !Lines.empty() && Lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (Marked)
    Lines[0].erase(0, 3);
  // The file's syntax is ASCII in every code page that a form may use, so
  // the charset is found before anything is decoded.
  Result.Decoder =
      std::make_unique<CodePages::TDecoder>(CodePages::CharsetCodePage(FormCharset(Lines)));
  if (Marked || Valid) {
    if (!Valid)
      for (std::string& Line : Lines)
        Line = Unicode::ReplaceMalformedUTF8(Line);
  } else {
    for (std::string& Line : Lines)
      Line = Result.Decoder->ToUTF8(Line);
  }
  Result.CodePoints = std::any_of(Lines.begin(), Lines.end(), HoldsWideCode);
  return Result;
}

// The text of one string value as its pieces come: characters of the file
// (UTF-8 by now), bytes in the form's code page (#1 to #255 where the file
// writes no code points) and Unicode code points. Bytes are decoded in runs,
// so that a character of a double-byte code page may be written as two
// codes, or as a code and the ASCII character of its trail byte.
class TTextBuilder {
public:
  explicit TTextBuilder(const CodePages::TDecoder& Decoder) : MDecoder(Decoder) {}

  void AddCharacter(char Character) {
    if (!MBytes.empty() && static_cast<unsigned char>(Character) < 0x80) {
      MBytes += Character;
    } else {
      Decode();
      MText += Character;
    }
  }
  void AddByte(unsigned char Byte) {
    if (MBytes.empty() && Byte < 0x80)
      MText += static_cast<char>(Byte);
    else
      MBytes += static_cast<char>(Byte);
  }
  void AddCodePoint(char32_t Code) {
    Decode();
    AppendUTF8(MText, Code);
  }
  std::string Take() {
    Decode();
    return std::move(MText);
  }

private:
  void Decode() {
    if (MBytes.empty())
      return;
    MText += MDecoder.ToUTF8(MBytes);
    MBytes.clear();
  }

  const CodePages::TDecoder& MDecoder;
  std::string MText;
  std::string MBytes;
};

// Reads the value of a property: a string made of quoted pieces (a doubled
// quote stands for a quote) and character codes (#nnn, #$hh: bytes of the
// form's code page up to 255 unless the file writes code points, Unicode
// code points above, UTF-16 surrogate pairs joined) that follow each other
// directly or across a line that ends in "+"; or a list of such strings in
// parentheses, one item a line. A value may start on the line after its
// "=". Other values (numbers, identifiers, sets, collections) are no text;
// a binary block in braces is passed over whole.
class TValueReader {
public:
  TValueReader(const TFileText& File, std::int64_t LineNumber, std::size_t Position)
      : MLines(File.Lines), MDecoder(*File.Decoder), MCodePoints(File.CodePoints),
        MLine(LineNumber), MPosition(Position) {}

  // The value's text, and whether it is a text at all.
  std::string Read(bool& IsText) {
    IsText = false;
    SkipBlanks();
    if (AtLineEnd()) {
      if (!NextLineContinuesString())
        return std::string();
    }
    const char First = Current();
    if (First == '(') {
      ++MPosition;
      IsText = true;
      return ReadList();
    }
    if (First == '\'' || First == '#') {
      IsText = true;
      return ReadString();
    }
    if (First == '{')
      SkipBinary();
    return std::string();
  }

  // The last line that the value took.
  std::int64_t LastLine() const { return MLine; }

private:
  const std::string& Line() const { return MLines[static_cast<std::size_t>(MLine)]; }
  bool AtLineEnd() const { return MPosition >= Line().size(); }
  char Current() const { return Line()[MPosition]; }

  void SkipBlanks() {
    while (!AtLineEnd() && IsBlank(Current()))
      ++MPosition;
  }

  // Moves to the next line that is not empty when its first character is
  // one of Starters; stays otherwise.
  bool MoveToNextLine(std::string_view Starters) {
    for (std::int64_t Next = MLine + 1; Next < static_cast<std::int64_t>(MLines.size()); ++Next) {
      const std::string& Text = MLines[static_cast<std::size_t>(Next)];
      std::size_t Position = 0;
      while (Position < Text.size() && IsBlank(Text[Position]))
        ++Position;
      if (Position == Text.size())
        continue;
      if (Starters.find(Text[Position]) == std::string_view::npos)
        return false;
      MLine = Next;
      MPosition = Position;
      return true;
    }
    return false;
  }

  bool NextLineContinuesString() { return MoveToNextLine("'#("); }

  std::string ReadString() {
    TTextBuilder Text(MDecoder);
    bool ExpectPiece = true;
    for (;;) {
      SkipBlanks();
      if (AtLineEnd()) {
        if (ExpectPiece && MoveToNextLine("'#"))
          continue;
        return Text.Take();
      }
      const char Character = Current();
      if (Character == '\'') {
        ReadQuoted(Text);
      } else if (Character == '#') {
        if (!ReadCode(Text))
          return Text.Take();
      } else if (Character == '+' && !ExpectPiece) {
        ++MPosition;
        ExpectPiece = true;
        continue;
      } else {
        return Text.Take();
      }
      ExpectPiece = false;
    }
  }

  void ReadQuoted(TTextBuilder& Text) {
    const std::string& Source = Line();
    ++MPosition;
    while (MPosition < Source.size()) {
      if (Source[MPosition] == '\'') {
        if (MPosition + 1 < Source.size() && Source[MPosition + 1] == '\'') {
          Text.AddCharacter('\'');
          MPosition += 2;
          continue;
        }
        ++MPosition;
        return;
      }
      Text.AddCharacter(Source[MPosition++]);
    }
    // A piece without its closing quote ends at its line's end.
  }

  // One code after "#"; -1 when none follows.
  long ParseCode() { return ParseCharacterCode(Line(), MPosition); }

  bool ReadCode(TTextBuilder& Text) {
    const long Code = ParseCode();
    if (Code < 0)
      return false;
    if (Code >= 0xD800 && Code <= 0xDBFF && !AtLineEnd() && Current() == '#') {
      const std::size_t Back = MPosition;
      const long Low = ParseCode();
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        Text.AddCodePoint(
            static_cast<char32_t>(0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00)));
        return true;
      }
      MPosition = Back;
    }
    if (Code == 0)
      return true; // a zero would end the text wherever texts are zero-ended
    if (Code <= 0xFF && !MCodePoints)
      Text.AddByte(static_cast<unsigned char>(Code));
    else if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      Text.AddCodePoint(REPLACEMENT_CHARACTER);
    else
      Text.AddCodePoint(static_cast<char32_t>(Code));
    return true;
  }

  std::string ReadList() {
    std::string Text;
    bool First = true;
    for (;;) {
      SkipBlanks();
      if (AtLineEnd()) {
        if (!MoveToNextLine("'#)"))
          return Text;
        continue;
      }
      const char Character = Current();
      if (Character == ')') {
        ++MPosition;
        return Text;
      }
      if (Character != '\'' && Character != '#')
        return Text;
      const std::int64_t StartLine = MLine;
      const std::size_t StartPosition = MPosition;
      const std::string Item = ReadString();
      // A "#" without a number is no item: the list ends there.
      if (MLine == StartLine && MPosition == StartPosition)
        return Text;
      if (!First)
        Text += '\n';
      First = false;
      Text += Item;
    }
  }

  void SkipBinary() {
    for (;;) {
      if (Line().find('}', MPosition) != std::string::npos)
        return;
      if (MLine + 1 >= static_cast<std::int64_t>(MLines.size()))
        return;
      ++MLine;
      MPosition = 0;
    }
  }

  const TLines& MLines;
  const CodePages::TDecoder& MDecoder;
  const bool MCodePoints;
  std::int64_t MLine;
  std::size_t MPosition;
};

// The value of the property on line LineNumber (advanced to the value's last
// line); LineBreak is set when the value holds a line break and never
// cleared. A value of blanks alone is empty.
std::string ReadPropertyValue(const TFileText& File, std::int64_t& LineNumber, bool& LineBreak) {
  const std::string& Line = File.Lines[static_cast<std::size_t>(LineNumber)];
  const std::size_t Equals = Line.find('=');
  if (Equals == std::string::npos)
    return std::string();
  TValueReader Reader(File, LineNumber, Equals + 1);
  bool IsText = false;
  std::string Value = Reader.Read(IsText);
  LineNumber = Reader.LastLine();
  if (Value.find_first_of("\r\n") != std::string::npos)
    LineBreak = true;
  if (StringUtils::Trim(Value).empty())
    return std::string();
  return Value;
}

// "object Name: TClass" or "inherited Name: TClass [2]" (an inherited form
// gives the position of an object that it moved): fills name and class.
void ParseObjectLine(const std::string& Line, std::size_t KeywordLength, TFormObject& Object) {
  const std::string Rest = Line.substr(KeywordLength);
  const std::size_t Colon = Rest.find(':');
  if (Colon == std::string::npos)
    return;
  Object.MName = StringUtils::Trim(Rest.substr(0, Colon));
  std::string ClassName = StringUtils::Trim(Rest.substr(Colon + 1));
  const std::size_t Bracket = ClassName.find('[');
  if (Bracket != std::string::npos && ClassName.back() == ']')
    ClassName = StringUtils::Trim(ClassName.substr(0, Bracket));
  Object.MClassName = ClassName;
}

// The blocks that the file opens and closes: objects (an object line to its
// "end"), collections ("<" to ">") and their items ("item" to "end"). A file
// that ends with a block open was cut off.
class TNesting {
public:
  void OpenObject() { MOpen.push_back(TBlock::Object); }

  // A line that is neither an object line nor one of the properties read as
  // texts, trimmed.
  void Line(const std::string& Line) {
    if (Line == "item") {
      if (!MOpen.empty() && MOpen.back() == TBlock::Collection)
        MOpen.push_back(TBlock::Item);
      return;
    }
    const std::size_t Equals = Line.find('=');
    if (Equals != std::string::npos) {
      const std::string Value = StringUtils::Trim(Line.substr(Equals + 1));
      if (!Value.empty() && Value.front() == '<' && Value.back() != '>')
        MOpen.push_back(TBlock::Collection);
      return;
    }
    if (!BeginsWith(Line, "end") || Line.find_first_not_of('>', 3) != std::string::npos)
      return;
    // "end" closes an object or an item; each ">" after it one collection.
    if (!MOpen.empty() && MOpen.back() != TBlock::Collection)
      MOpen.pop_back();
    for (std::size_t Index = 3; Index < Line.size(); ++Index)
      if (!MOpen.empty() && MOpen.back() == TBlock::Collection)
        MOpen.pop_back();
  }

  bool Complete() const { return MOpen.empty(); }

private:
  enum class TBlock : char { Object, Collection, Item };
  std::vector<TBlock> MOpen;
};

const std::string_view CAPTION_KEYWORDS[] = {
    "Caption =", "Title =", "Items.Strings =", "Lines.Strings ="};
const std::string_view HINT_KEYWORD = "Hint =";
const std::string_view ACTION_KEYWORD = "Action =";

} // namespace

bool IsIdentifier(const std::string& Name) {
  if (Name.empty() || IsDigit(Name[0]))
    return false;
  for (const char Character : Name) {
    const unsigned char Byte = static_cast<unsigned char>(Character);
    const bool Letter =
        (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || Byte >= 0x80;
    if (!Letter && !IsDigit(Character) && Character != '_')
      return false;
  }
  return true;
}

bool IsKeptObject(const TFormObject& Object, bool ResultIsEmpty) {
  if (Object.MName.empty() || Object.MClassName.empty())
    return false;
  if (ResultIsEmpty || !Object.MHint.empty())
    return true;
  return !(Object.MCaption == Object.MName || Object.MCaption.empty() || Object.MCaption == "-");
}

TFormObjects ReadFormObjects(const TextFileUtils::TLineReader& Reader, TRejectedObjects* Rejected,
                             TFormFileFault* Fault) {
  const TFileText File = ReadText(Reader);
  if (Fault != nullptr)
    *Fault = File.Fault;
  if (File.Fault != TFormFileFault::None)
    return TFormObjects();
  const TLines& Lines = File.Lines;
  TFormObjects Result;
  TRejectedObjects Left;
  TFormObject Current;
  TNesting Nesting;
  // The line of the current object's object line, -1 for an object that
  // has none (properties before the first object line, an inline frame).
  std::int64_t CurrentLine = -1;
  std::int64_t FormLine = -1;
  bool FormRejected = false;

  const auto Finish = [&]() {
    if (CurrentLine >= 0 && (!IsIdentifier(Current.MName) || !IsIdentifier(Current.MClassName))) {
      // The designer writes objects without names itself; they hold nothing
      // to translate and are no fault of the file.
      if (!Current.MName.empty())
        Left.push_back({CurrentLine, Current.MName});
      if (CurrentLine == FormLine)
        FormRejected = true;
      return;
    }
    if (IsKeptObject(Current, Result.empty()))
      Result.push_back(Current);
  };
  const auto Start = [&](std::int64_t LineNumber) {
    Finish();
    Current = TFormObject();
    CurrentLine = LineNumber;
    if (FormLine < 0 && LineNumber >= 0)
      FormLine = LineNumber;
    Nesting.OpenObject();
  };

  const std::int64_t Count = static_cast<std::int64_t>(Lines.size());
  for (std::int64_t LineNumber = 0; LineNumber < Count; ++LineNumber) {
    const std::string Line = StringUtils::Trim(Lines[static_cast<std::size_t>(LineNumber)]);
    if (BeginsWith(Line, OBJECT_KEYWORD) || BeginsWith(Line, INHERITED_KEYWORD)) {
      Start(LineNumber);
      const std::size_t Length =
          BeginsWith(Line, OBJECT_KEYWORD) ? OBJECT_KEYWORD.size() : INHERITED_KEYWORD.size();
      ParseObjectLine(Line, Length, Current);
      continue;
    }
    if (BeginsWith(Line, INLINE_KEYWORD)) {
      Start(-1);
      continue;
    }
    bool IsCaption = false;
    for (const std::string_view Keyword : CAPTION_KEYWORDS)
      IsCaption = IsCaption || BeginsWith(Line, Keyword);
    if (IsCaption && Current.MClassName != "TComboBox") {
      Current.MCaption = ReadPropertyValue(File, LineNumber, Current.MMultiLineCaption);
    } else if (BeginsWith(Line, HINT_KEYWORD)) {
      bool LineBreak = false;
      Current.MHint = ReadPropertyValue(File, LineNumber, LineBreak);
    } else {
      if (BeginsWith(Line, ACTION_KEYWORD))
        Current.MHasAction = true;
      Nesting.Line(Line);
      // Any other property: its value is passed over whole, so that no line
      // of it is taken for a property or an object of its own.
      bool LineBreak = false;
      ReadPropertyValue(File, LineNumber, LineBreak);
    }
  }
  Finish();
  if (!Nesting.Complete()) {
    if (Fault != nullptr)
      *Fault = TFormFileFault::Truncated;
    return TFormObjects();
  }
  if (Rejected != nullptr)
    Rejected->insert(Rejected->end(), Left.begin(), Left.end());
  if (FormRejected)
    return TFormObjects();
  return Result;
}

} // namespace Translation::FormUtils

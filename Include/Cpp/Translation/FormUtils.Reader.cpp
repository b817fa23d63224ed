#include "Include/Cpp/Translation/FormUtils.Reader.h"

#include <string_view>

#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"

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

// The length of the well-formed UTF-8 character at Position (no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t UTF8Length(std::string_view Text, std::size_t Position) {
  const auto Byte = [&](std::size_t Index) {
    return static_cast<unsigned char>(Text[Position + Index]);
  };
  const std::size_t Left = Text.size() - Position;
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80)
    return 1;
  const auto Continuation = [&](std::size_t Index) {
    return Index < Left && (Byte(Index) & 0xC0) == 0x80;
  };
  if (Lead >= 0xC2 && Lead <= 0xDF)
    return Continuation(1) ? 2 : 0;
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    if (!Continuation(1) || !Continuation(2))
      return 0;
    if ((Lead == 0xE0 && Byte(1) < 0xA0) || (Lead == 0xED && Byte(1) > 0x9F))
      return 0;
    return 3;
  }
  if (Lead >= 0xF0 && Lead <= 0xF4) {
    if (!Continuation(1) || !Continuation(2) || !Continuation(3))
      return 0;
    if ((Lead == 0xF0 && Byte(1) < 0x90) || (Lead == 0xF4 && Byte(1) > 0x8F))
      return 0;
    return 4;
  }
  return 0;
}

bool IsValidUTF8(std::string_view Text) {
  for (std::size_t Position = 0; Position < Text.size();) {
    const std::size_t Length = UTF8Length(Text, Position);
    if (Length == 0)
      return false;
    Position += Length;
  }
  return true;
}

// A file that says it is UTF-8 but is not in places: each broken sequence
// becomes one replacement character.
std::string RepairUTF8(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t Position = 0; Position < Text.size();) {
    const std::size_t Length = UTF8Length(Text, Position);
    if (Length == 0) {
      AppendUTF8(Result, REPLACEMENT_CHARACTER);
      ++Position;
    } else {
      Result.append(Text, Position, Length);
      Position += Length;
    }
  }
  return Result;
}

// Windows-1252; the five bytes it leaves undefined map to the control
// characters of the same number, as the system's own conversion does.
std::string Windows1252ToUTF8(const std::string& Text) {
  static const char16_t High[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string Result;
  Result.reserve(Text.size());
  for (const char Character : Text) {
    const unsigned char Byte = static_cast<unsigned char>(Character);
    if (Byte < 0x80)
      Result += Character;
    else if (Byte < 0xA0)
      AppendUTF8(Result, High[Byte - 0x80]);
    else
      AppendUTF8(Result, Byte);
  }
  return Result;
}

// Every line of the file as UTF-8.
TLines ReadLines(const TextFileUtils::TLineReader& Reader) {
  TLines Lines;
  const std::int64_t Count = Reader.GetLineCount();
  Lines.reserve(static_cast<std::size_t>(Count));
  bool Valid = true;
  for (std::int64_t Index = 0; Index < Count; ++Index) {
    Lines.push_back(Reader.GetLine(Index));
    // Zero bytes have no place in a text file and would end a text wherever
    // texts are zero-ended.
    std::erase(Lines.back(), '\0');
    Valid = Valid && IsValidUTF8(Lines.back());
  }
  const bool Marked = !Lines.empty() && Lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (Marked)
    Lines[0].erase(0, 3);
  if (Marked || Valid) {
    if (!Valid)
      for (std::string& Line : Lines)
        Line = RepairUTF8(Line);
  } else {
    for (std::string& Line : Lines)
      Line = Windows1252ToUTF8(Line);
  }
  return Lines;
}

bool BeginsWith(const std::string& Line, std::string_view Keyword) {
  return Line.compare(0, Keyword.size(), Keyword) == 0;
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

// Reads the value of a property: a string made of quoted pieces (a doubled
// quote stands for a quote) and character codes (#nnn, #$hh: Unicode code
// points, UTF-16 surrogate pairs joined) that follow each other directly or
// across a line that ends in "+"; or a list of such strings in parentheses,
// one item a line. A value may start on the line after its "=". Other values
// (numbers, identifiers, sets, collections) are no text; a binary block in
// braces is passed over whole.
class TValueReader {
public:
  TValueReader(const TLines& Lines, std::int64_t LineNumber, std::size_t Position)
      : MLines(Lines), MLine(LineNumber), MPosition(Position) {}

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
    std::string Text;
    bool ExpectPiece = true;
    for (;;) {
      SkipBlanks();
      if (AtLineEnd()) {
        if (ExpectPiece && MoveToNextLine("'#"))
          continue;
        return Text;
      }
      const char Character = Current();
      if (Character == '\'') {
        ReadQuoted(Text);
      } else if (Character == '#') {
        if (!ReadCode(Text))
          return Text;
      } else if (Character == '+' && !ExpectPiece) {
        ++MPosition;
        ExpectPiece = true;
        continue;
      } else {
        return Text;
      }
      ExpectPiece = false;
    }
  }

  void ReadQuoted(std::string& Text) {
    const std::string& Source = Line();
    ++MPosition;
    while (MPosition < Source.size()) {
      if (Source[MPosition] == '\'') {
        if (MPosition + 1 < Source.size() && Source[MPosition + 1] == '\'') {
          Text += '\'';
          MPosition += 2;
          continue;
        }
        ++MPosition;
        return;
      }
      Text += Source[MPosition++];
    }
    // A piece without its closing quote ends at its line's end.
  }

  // One code after "#"; -1 when none follows.
  long ParseCode() {
    const std::string& Source = Line();
    std::size_t Position = MPosition + 1;
    long Code = 0;
    bool Any = false;
    // Anything above the last code point stays above it, without overflow.
    const auto Add = [&Code](long Base, long Digit) {
      Code = Code > 0x10FFFF ? Code : Code * Base + Digit;
    };
    if (Position < Source.size() && Source[Position] == '$') {
      ++Position;
      while (Position < Source.size() && HexDigit(Source[Position]) >= 0) {
        Add(16, HexDigit(Source[Position++]));
        Any = true;
      }
    } else {
      while (Position < Source.size() && IsDigit(Source[Position])) {
        Add(10, Source[Position++] - '0');
        Any = true;
      }
    }
    if (!Any)
      return -1;
    MPosition = Position;
    return Code;
  }

  bool ReadCode(std::string& Text) {
    const long Code = ParseCode();
    if (Code < 0)
      return false;
    if (Code >= 0xD800 && Code <= 0xDBFF && !AtLineEnd() && Current() == '#') {
      const std::size_t Back = MPosition;
      const long Low = ParseCode();
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        AppendUTF8(Text, 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00));
        return true;
      }
      MPosition = Back;
    }
    if (Code == 0)
      return true; // a zero would end the text wherever texts are zero-ended
    if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      AppendUTF8(Text, REPLACEMENT_CHARACTER);
    else
      AppendUTF8(Text, static_cast<char32_t>(Code));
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
  std::int64_t MLine;
  std::size_t MPosition;
};

// The value of the property on line LineNumber (advanced to the value's last
// line); LineBreak is set when the value holds a line break and never
// cleared. A value of blanks alone is empty.
std::string ReadPropertyValue(const TLines& Lines, std::int64_t& LineNumber, bool& LineBreak) {
  const std::string& Line = Lines[static_cast<std::size_t>(LineNumber)];
  const std::size_t Equals = Line.find('=');
  if (Equals == std::string::npos)
    return std::string();
  TValueReader Reader(Lines, LineNumber, Equals + 1);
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

const std::string_view OBJECT_KEYWORD = "object ";
const std::string_view INHERITED_KEYWORD = "inherited ";
const std::string_view INLINE_KEYWORD = "inline ";
const std::string_view CAPTION_KEYWORDS[] = {"Caption =", "Title =", "Items.Strings =",
                                             "Lines.Strings ="};
const std::string_view HINT_KEYWORD = "Hint =";
const std::string_view ACTION_KEYWORD = "Action =";

} // namespace

bool IsIdentifier(const std::string& Name) {
  if (Name.empty() || IsDigit(Name[0]))
    return false;
  for (const char Character : Name) {
    const unsigned char Byte = static_cast<unsigned char>(Character);
    const bool Letter = (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || Byte >= 0x80;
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

TFormObjects ReadFormObjects(const TextFileUtils::TLineReader& Reader, TRejectedObjects* Rejected) {
  const TLines Lines = ReadLines(Reader);
  TFormObjects Result;
  TFormObject Current;
  // The line of the current object's object line, -1 for an object that
  // has none (properties before the first object line, an inline frame).
  std::int64_t CurrentLine = -1;
  std::int64_t FormLine = -1;
  bool FormRejected = false;

  const auto Finish = [&]() {
    if (CurrentLine >= 0 && (!IsIdentifier(Current.MName) || !IsIdentifier(Current.MClassName))) {
      if (Rejected != nullptr)
        Rejected->push_back({CurrentLine, Current.MName});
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
      Current.MCaption = ReadPropertyValue(Lines, LineNumber, Current.MMultiLineCaption);
    } else if (BeginsWith(Line, HINT_KEYWORD)) {
      bool LineBreak = false;
      Current.MHint = ReadPropertyValue(Lines, LineNumber, LineBreak);
    } else {
      if (BeginsWith(Line, ACTION_KEYWORD))
        Current.MHasAction = true;
      // Any other property: its value is passed over whole, so that no line
      // of it is taken for a property or an object of its own.
      bool LineBreak = false;
      ReadPropertyValue(Lines, LineNumber, LineBreak);
    }
  }
  Finish();
  if (FormRejected)
    return TFormObjects();
  return Result;
}

} // namespace Translation::FormUtils

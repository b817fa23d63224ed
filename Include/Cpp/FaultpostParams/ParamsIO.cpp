#include "Include/Cpp/FaultpostParams/ParamsIO.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Process.h"

namespace Faultpost {

const std::string& ParamsVersion = *new std::string("1.03");
const FileUtils::TFileName& DefaultParamsFileName = *new FileUtils::TFileName("Faultpost.msg");
const std::string& ParamsFolder = *new std::string("Calmora/Faultpost");
const char* const ParamsFileVariable = "FAULTPOST_PARAMS_FILE";
// A report holds at most a thousand trace lines and one message: a few
// hundred kilobytes even for deep traces. The writer cuts a larger one.
const std::int64_t MaxParamsFileSize = std::int64_t(8) << 20;

namespace {

// The versions the reader accepts, oldest first.
const char* const AcceptedVersions[] = {"1.00", "1.01", "1.02", "1.03", nullptr};

// The reporter's internal-error texts name these lines for the two raising
// functions, so they are fixed rather than taken from where the code stands.
constexpr int InvalidOpLine = 61;
constexpr int ParseErrorLine = 66;

[[noreturn]] void InvalidOp(const std::string& Message) {
  EParamsIOError Error(Exceptions::TExceptionInfo(Message, "InvalidOp", SOURCE_MODULE,
                                                  InvalidOpLine, __DATE__, __TIME__));
  Exceptions::RecordThrow(EParamsIOError::ClassName, SOURCE_MODULE, InvalidOpLine);
  throw Error;
}

[[noreturn]] void ParseError(const std::string& Message) {
  EParseError Error(Exceptions::TExceptionInfo(Message, "ParseError", SOURCE_MODULE, ParseErrorLine,
                                               __DATE__, __TIME__));
  Exceptions::RecordThrow(EParseError::ClassName, SOURCE_MODULE, ParseErrorLine);
  throw Error;
}

// The file is text for other programs: CR LF line ends. Taken line by line:
// a report can hold megabytes.
std::string WithCRLF(const std::string& Text) {
  std::size_t Lines = 0;
  for (std::size_t End = Text.find('\n'); End != std::string::npos; End = Text.find('\n', End + 1))
    ++Lines;
  std::string Result;
  Result.reserve(Text.size() + Lines);
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1) {
    Result.append(Text, Start, End - Start);
    Result += "\r\n";
  }
  Result.append(Text, Start, std::string::npos);
  return Result;
}

} // namespace

class TParamsImpl {
public:
  std::string Trace;
  std::string Message;
  std::string CompanyName;
  std::string ProgramName;
  std::string BuildDate;
  std::string Email;
  std::string Language;
  std::string ReportURL;
  std::string OS;
  std::string OSVer;
  std::string OSLanguage;
  std::string MemStatusBefore;
  std::string MemStatusAfter;
};

TParams::TParams() : MImpl(new TParamsImpl) {}
TParams::TParams(const TParams& Other) = default;
TParams& TParams::operator=(const TParams& Other) = default;
TParams::~TParams() = default;

void TParams::SetTrace(const std::string& Value) {
  MImpl->Trace = Value;
}
void TParams::SetMessage(const std::string& Value) {
  MImpl->Message = Value;
}
void TParams::SetCompanyName(const std::string& Value) {
  MImpl->CompanyName = Value;
}
void TParams::SetProgramName(const std::string& Value) {
  MImpl->ProgramName = Value;
}
void TParams::SetBuildDate(const std::string& Value) {
  MImpl->BuildDate = Value;
}
void TParams::SetEmail(const std::string& Value) {
  MImpl->Email = Value;
}
void TParams::SetLanguage(const std::string& Value) {
  MImpl->Language = Value;
}
void TParams::SetReportURL(const std::string& Value) {
  MImpl->ReportURL = Value;
}
void TParams::SetOS(const std::string& Value) {
  MImpl->OS = Value;
}
void TParams::SetOSVer(const std::string& Value) {
  MImpl->OSVer = Value;
}
void TParams::SetOSLanguage(const std::string& Value) {
  MImpl->OSLanguage = Value;
}
void TParams::SetMemStatusBefore(const std::string& Value) {
  MImpl->MemStatusBefore = Value;
}
void TParams::SetMemStatusAfter(const std::string& Value) {
  MImpl->MemStatusAfter = Value;
}

std::string TParams::GetTrace() const {
  return MImpl->Trace;
}
std::string TParams::GetMessage() const {
  return MImpl->Message;
}
std::string TParams::GetCompanyName() const {
  return MImpl->CompanyName;
}
std::string TParams::GetProgramName() const {
  return MImpl->ProgramName;
}
std::string TParams::GetBuildDate() const {
  return MImpl->BuildDate;
}
std::string TParams::GetEmail() const {
  return MImpl->Email;
}
std::string TParams::GetLanguage() const {
  return MImpl->Language;
}
std::string TParams::GetReportURL() const {
  return MImpl->ReportURL;
}
std::string TParams::GetOS() const {
  return MImpl->OS;
}
std::string TParams::GetOSVer() const {
  return MImpl->OSVer;
}
std::string TParams::GetOSLanguage() const {
  return MImpl->OSLanguage;
}
std::string TParams::GetMemStatusBefore() const {
  return MImpl->MemStatusBefore;
}
std::string TParams::GetMemStatusAfter() const {
  return MImpl->MemStatusAfter;
}

namespace {

// The name of this process's own report, once drawn.
std::string& OwnName() {
  static std::string& Name = *new std::string;
  return Name;
}

// A new name of the process's own report.
std::string DrawOwnName() {
  std::string Digits(OwnNameRandomDigits, '0');
  PutOwnNameRandomDigits(Platform::DrawRandomAtFatalSignal(), Digits.data());
  return DefaultParamsFileName.GetName() + "-" + std::to_string(Platform::GetOwnProcessId()) + "-" +
         Digits + "." + DefaultParamsFileName.GetExtension();
}

} // namespace

void PutOwnNameRandomDigits(std::uint64_t Random, char* At) {
  for (std::size_t Index = OwnNameRandomDigits; Index > 0; --Index, Random >>= 4)
    At[Index - 1] = "0123456789abcdef"[Random & 0xF];
}

bool UseOwnParamsFile() {
  const std::string Name = DrawOwnName();
  if (Name.empty() || !Platform::SetEnvironmentVariable(ParamsFileVariable, Name))
    return false;
  OwnName() = Name;
  return true;
}

std::string OwnParamsFileName() {
  if (OwnName().empty())
    OwnName() = DrawOwnName();
  return OwnName();
}

namespace {

// Whether Name is of the form that UseOwnParamsFile gives:
// "Faultpost-<token>.msg", token 1 to 64 characters of [0-9a-z-]. No other
// is taken: a name of another form could be the report page's own, or no
// file name at all.
bool IsOwnParamsFileName(std::string_view Name) {
  std::string Stem = DefaultParamsFileName.GetName();
  Stem += '-';
  std::string Extension(1, '.');
  Extension += DefaultParamsFileName.GetExtension();
  if (Name.size() <= Stem.size() + Extension.size() ||
      Name.size() > Stem.size() + Extension.size() + 64 || !Name.starts_with(Stem) ||
      !Name.ends_with(Extension))
    return false;
  const std::string_view Token =
      Name.substr(Stem.size(), Name.size() - Stem.size() - Extension.size());
  return std::all_of(Token.begin(), Token.end(), [](char C) {
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || C == '-';
  });
}

// The file's name in its folder: the one this process's report was given,
// else the default one.
FileUtils::TFileName ParamsFileNameInFolder(const std::string& Folder) {
  const char* Given = std::getenv(ParamsFileVariable);
  if (Given == nullptr || !IsOwnParamsFileName(Given))
    return FileUtils::TFileName(Folder + DefaultParamsFileName.GetNameWithExtension());
  return FileUtils::TFileName(Folder + Given);
}

} // namespace

TParamsPlace FindParamsPlace() {
  std::string Folder;
  if (!Platform::GetLocalAppDataFolder(Folder)) {
    const std::string Reason = Exceptions::GetLastErrorText();
    if (Folder.empty())
      InvalidOp("The local application data folder is unknown: " + Reason);
    InvalidOp(CannotCreateFolderText(Folder) + Reason);
  }
  TParamsPlace Place;
  for (std::size_t Start = 0; Start < ParamsFolder.size();) {
    std::size_t End = ParamsFolder.find('/', Start);
    if (End == std::string::npos)
      End = ParamsFolder.size();
    Folder += ParamsFolder.substr(Start, End - Start) + "/";
    Place.Folders.push_back(Folder);
    Start = End + 1;
  }
  Place.FileName = ParamsFileNameInFolder(Folder);
  return Place;
}

TParamsPlace FindOwnParamsPlace() {
  TParamsPlace Place = FindParamsPlace();
  Place.FileName = FileUtils::TFileName(Place.Folders.back() + OwnParamsFileName());
  return Place;
}

FileUtils::TFileName GetParamsFileName() {
  const TParamsPlace Place = FindParamsPlace();
  // The report holds the call trace and system details: its folders are the
  // user's alone.
  for (const std::string& Folder : Place.Folders) {
    FileUtils::TFileName Name;
    Name.SetFolder(Folder);
    const FileUtils::TResult<void> Made = FileUtils::CreatePrivateFolder(Name);
    if (!Made)
      InvalidOp(CannotCreateFolderText(Folder) + Made.Reason().Text());
  }
  return Place.FileName;
}

std::string CannotCreateFolderText(const std::string& Folder) {
  return "Was not able to create the directory '" + Folder + "'. ";
}

std::string CannotDeleteText(const std::string& File) {
  return "Can't delete file '" + File + "': ";
}

std::string CannotWriteText(const std::string& File) {
  return "Can't write file '" + File + "': ";
}

std::string CannotReadText(const std::string& File) {
  return "Can't read file '" + File + "': ";
}

void WriteParams(const TParams& Params) {
  WriteParamsFile(GetParamsFileName(), Params);
}

void AddErrInfo(XML::TElement& Parent, const TParams& Params) {
  XML::TElement* ErrInfo = Parent.AddElement("ErrInfo");
  ErrInfo->AddElement("Trace", Params.GetTrace());
  ErrInfo->AddElement("Message", Params.GetMessage());
  ErrInfo->AddAttribute("CompanyName", Params.GetCompanyName());
  ErrInfo->AddAttribute("ProgramName", Params.GetProgramName());
  ErrInfo->AddAttribute("BuildDate", Params.GetBuildDate());
  ErrInfo->AddAttribute("Email", Params.GetEmail());
  ErrInfo->AddAttribute("Language", Params.GetLanguage());
  ErrInfo->AddAttribute("ReportURL", Params.GetReportURL());
}

void AddSysInfo(XML::TElement& Parent, const TParams& Params) {
  XML::TElement* SysInfo = Parent.AddElement("SysInfo");
  SysInfo->AddAttribute("OS", Params.GetOS());
  SysInfo->AddAttribute("OSVer", Params.GetOSVer());
  SysInfo->AddAttribute("OSLanguage", Params.GetOSLanguage());
  SysInfo->AddAttribute("MemStatusBefore", Params.GetMemStatusBefore());
  SysInfo->AddAttribute("MemStatusAfter", Params.GetMemStatusAfter());
}

namespace {

std::string CutNote(std::size_t LeftOut) {
  return "[... " + std::to_string(LeftOut) + " bytes left out ...]\n";
}

} // namespace

TMiddleCut FindMiddleCut(std::string_view Text, std::size_t Limit) {
  return FindMiddleCutOf(Text.size(), Limit, [Text](std::size_t At) { return Text[At]; });
}

std::string CutInTheMiddle(std::string_view Text, std::size_t Limit) {
  const TMiddleCut Cut = FindMiddleCut(Text, Limit);
  std::string Result(Text.substr(0, Cut.Head));
  if (Cut.Head == Cut.Tail)
    return Result;
  if (!Result.empty() && Result.back() != '\n')
    Result += '\n';
  return Result + CutNote(Cut.Tail - Cut.Head) + std::string(Text.substr(Cut.Tail));
}

std::string ComposeParamsFileText(const TParams& Params) {
  XML::TDocument Document(new XML::TElement("Faultpost"));
  XML::TElement& Root = *Document.GetRootElement();
  Root.AddAttribute("Version", ParamsVersion);
  AddErrInfo(Root, Params);
  AddSysInfo(Root, Params);
  std::ostringstream Stream;
  Stream << Document;
  return WithCRLF(Stream.str());
}

namespace {

// The file's text for Params within MaxParamsFileSize, the reader's limit:
// Trace and Message are cut in their middles, each given up to half of the
// room that the rest of the file leaves them (one that needs less leaves the
// rest to the other). Their written form is about as long as they are (line
// ends and markup take more), so the share kept is what the room holds of
// their written form, a little less so that one cut mostly does, and smaller
// again while the file is still too long.
std::string ComposeWithinLimit(const TParams& Params) {
  std::string Text = ComposeParamsFileText(Params);
  const auto Limit = static_cast<std::size_t>(MaxParamsFileSize);
  if (Text.size() <= Limit)
    return Text;
  TParams Cut = Params;
  Cut.SetTrace(std::string());
  Cut.SetMessage(std::string());
  const std::size_t Rest = ComposeParamsFileText(Cut).size();
  if (Rest >= Limit)
    return Text;
  const std::string Trace = Params.GetTrace();
  const std::string Message = Params.GetMessage();
  const std::size_t Room = Limit - Rest;
  std::size_t Keep = Trace.size() + Message.size();
  while (Text.size() > Limit && Keep > 0) {
    const double Share = double(Room - Room / 4096) / double(Text.size() - Rest);
    Keep = std::min(Keep - 1, static_cast<std::size_t>(double(Keep) * Share));
    std::size_t TraceKeep = std::min(Trace.size(), Keep / 2);
    const std::size_t MessageKeep = std::min(Message.size(), Keep - TraceKeep);
    TraceKeep = Keep - MessageKeep;
    Cut.SetTrace(CutInTheMiddle(Trace, TraceKeep));
    Cut.SetMessage(CutInTheMiddle(Message, MessageKeep));
    Text = ComposeParamsFileText(Cut);
  }
  return Text;
}

} // namespace

void WriteParamsFile(const FileUtils::TFileName& FileName, const TParams& Params) {
  // The whole text is composed first: a value the XML library refuses leaves
  // the old file untouched.
  const std::string Text = ComposeWithinLimit(Params);

  // A file left from an earlier report must never pass for this one. A link
  // in its place stays: the file it names goes, and is written anew.
  if (const FileUtils::TResult<void> Deleted =
          FileUtils::TryDeleteFile(FileUtils::ReplacedFileName(FileName));
      !Deleted)
    InvalidOp(CannotDeleteText(FileName.GetFileName()) + Deleted.Reason().Text());
  if (const FileUtils::TResult<void> Written = FileUtils::ReplaceFileContents(
          FileName, Text, FileUtils::TLinkAtTarget::FOLLOW, FileUtils::TNewFileAccess::OWNER_ONLY);
      !Written)
    InvalidOp(CannotWriteText(FileName.GetFileName()) + Written.Reason().Text());
  FileUtils::SetHiddenAttribute(FileName);
}

namespace {

void CheckVersion(const XML::TElement& Root) {
  if (!Root.HasAttribute("Version"))
    ParseError("Root element is missing attribute \"Version\".");
  const std::string Version = Root.GetAttribute("Version")->GetValue();
  for (const char* const* Accepted = AcceptedVersions; *Accepted != nullptr; ++Accepted)
    if (Version == *Accepted)
      return;
  ParseError("Wrong version (" + Version + "), \"" + ParamsVersion + "\" expected.");
}

// The parser holds CDATA text with CR LF line ends; the texts of the record
// have line feeds alone, as the editor wrote them.
std::string GetElementText(const XML::TElement& Element, const char* Name) {
  if (!Element.HasElement(Name))
    return std::string();
  const std::string Text = Element.GetElement(Name)->GetText();
  std::string Result;
  Result.reserve(Text.size());
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 1)
    Result.append(Text, Start, End - Start);
  Result.append(Text, Start, std::string::npos);
  return Result;
}

std::string GetAttributeValue(const XML::TElement& Element, const char* Name) {
  if (!Element.HasAttribute(Name))
    return std::string();
  return TUnicode(Element.GetAttribute(Name)->GetValue());
}

// The page posts the report to this address: only the web's own schemes
// (in any case), never one that runs or reads something where the page is
// opened. Empty is the page's own place and sends nothing.
bool IsReportAddress(const std::string& Address) {
  if (Address.empty())
    return true;
  const std::string Start = StringUtils::LowerCase(Address.substr(0, 8));
  for (const std::string Scheme : {"http://", "https://"})
    if (Start.rfind(Scheme, 0) == 0 && Address.size() > Scheme.size())
      return true;
  return false;
}

void ReadErrInfo(const XML::TElement& Root, TParams& Params) {
  if (!Root.HasElement("ErrInfo"))
    ParseError("Faultpost element is missing element \"ErrInfo\".");
  const XML::TElement& ErrInfo = *Root.GetElement("ErrInfo");
  Params.SetTrace(GetElementText(ErrInfo, "Trace"));
  Params.SetMessage(GetElementText(ErrInfo, "Message"));
  Params.SetCompanyName(GetAttributeValue(ErrInfo, "CompanyName"));
  Params.SetProgramName(GetAttributeValue(ErrInfo, "ProgramName"));
  Params.SetBuildDate(GetAttributeValue(ErrInfo, "BuildDate"));
  Params.SetEmail(GetAttributeValue(ErrInfo, "Email"));
  Params.SetLanguage(GetAttributeValue(ErrInfo, "Language"));
  Params.SetReportURL(GetAttributeValue(ErrInfo, "ReportURL"));
  if (!IsReportAddress(Params.GetReportURL()))
    ParseError("ErrInfo element's attribute \"ReportURL\" is not an http or https address.");
}

void ReadSysInfo(const XML::TElement& Root, TParams& Params) {
  if (!Root.HasElement("SysInfo"))
    return;
  const XML::TElement& SysInfo = *Root.GetElement("SysInfo");
  Params.SetOS(GetAttributeValue(SysInfo, "OS"));
  Params.SetOSVer(GetAttributeValue(SysInfo, "OSVer"));
  Params.SetOSLanguage(GetAttributeValue(SysInfo, "OSLanguage"));
  Params.SetMemStatusBefore(GetAttributeValue(SysInfo, "MemStatusBefore"));
  Params.SetMemStatusAfter(GetAttributeValue(SysInfo, "MemStatusAfter"));
}

TParams ReadParamsFromElement(const XML::TElement& Root) {
  TParams Params;
  ReadErrInfo(Root, Params);
  ReadSysInfo(Root, Params);
  return Params;
}

// Why what stands at a report's name is not read: anything but a regular
// file. A link could lead anywhere, a pipe or a device could block the
// reader or answer with anything.
std::string NotARegularFileText(FileUtils::TNameKind Kind) {
  switch (Kind) {
  case FileUtils::TNameKind::SYMBOLIC_LINK:
    return "It is a symbolic link, which is not followed.";
  case FileUtils::TNameKind::FOLDER:
    return "It is a folder, not a regular file.";
  case FileUtils::TNameKind::PIPE:
    return "It is a named pipe (FIFO), not a regular file.";
  case FileUtils::TNameKind::DEVICE:
    return "It is a device, not a regular file.";
  case FileUtils::TNameKind::SOCKET:
    return "It is a socket, not a regular file.";
  case FileUtils::TNameKind::NOTHING:
  case FileUtils::TNameKind::REGULAR_FILE:
    break;
  }
  return std::string();
}

// Raises where nothing, or anything but a regular file, stands at the name.
void RequireRegularFile(const FileUtils::TFileName& FileName) {
  const std::string Path = FileName.GetFileName();
  const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(FileName);
  if (!Kind)
    InvalidOp(CannotReadText(Path) + Kind.Reason().Text());
  if (*Kind == FileUtils::TNameKind::NOTHING)
    InvalidOp("Can't find file '" + Path + "'");
  if (*Kind != FileUtils::TNameKind::REGULAR_FILE)
    InvalidOp(CannotReadText(Path) + NotARegularFileText(*Kind));
}

// The bytes of the report FileName, opened without following a link at its
// name. The size is judged on the open file, before anything is read: a
// huge file in the report's place must not take the reporter's memory.
std::string ReadReportText(const FileUtils::TFileName& FileName) {
  const std::string Path = FileName.GetFileName();
  RequireRegularFile(FileName);
  try {
    FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ_WRITE,
                          FileUtils::TLinkAtName::REFUSE);
    const std::int64_t Size = File.GetSize();
    if (Size > MaxParamsFileSize)
      ParseError(CannotReadText(Path) + "It is larger than " + std::to_string(MaxParamsFileSize) +
                 " bytes.");
    if (Size == 0)
      ParseError(CannotReadText(Path) + "It is empty.");
    return File.ReadString(0, Size);
  } catch (const FileUtils::EFileError& E) {
    // Something else may have come to the name since the look.
    RequireRegularFile(FileName);
    InvalidOp(CannotReadText(Path) + FileUtils::TFileError(E.GetSystemError()).Text());
  }
}

TParams ParseReportText(const std::string& Content) {
  // The file is the program's own; a document type declaration could only
  // make it load or expand what the writer never put there.
  XML::TParser Parser(XML::TDoctypePolicy::RefuseAny);
  const std::unique_ptr<XML::TDocument> Document(Parser.ParseString(Content));
  if (!Document) {
    const XML::TParseError Error = Parser.GetErrorPosition();
    ParseError("Parsing failed at line " + std::to_string(Error.Line) + " column " +
               std::to_string(Error.Column) + " : " + Parser.GetErrorString());
  }
  const XML::TElement* Root = Document->GetRootElement();
  if (Root == nullptr || Root->GetName() != "Faultpost")
    ParseError("Root element!=\"Faultpost\".");
  CheckVersion(*Root);
  return ReadParamsFromElement(*Root);
}

} // namespace

TParams ReadParams() {
  return ReadParamsFile(GetParamsFileName());
}

TParams ReadParamsFile(const FileUtils::TFileName& FileName) {
  const std::string Content = ReadReportText(FileName);
  // The parser's and the checks' texts are told with the file they are
  // about.
  try {
    return ParseReportText(Content);
  } catch (const EParseError& E) {
    ParseError(CannotReadText(FileName.GetFileName()) + E.what());
  }
}

namespace {

// The extension of a report's page in place of the report's.
const char* const PageExtension = "html";

} // namespace

FileUtils::TFileName ReportPageName(const FileUtils::TFileName& Report) {
  FileUtils::TFileName Page = Report;
  Page.SetExtension(PageExtension);
  return Page;
}

const std::size_t KeptReports = 10;
const std::int64_t ReportGraceSeconds = 600;

namespace {

// Whether Name, without a folder, is a report's: DefaultParamsFileName,
// which earlier versions wrote, or one that an editor gives its report.
bool IsReportFileName(std::string_view Name) {
  return Name == DefaultParamsFileName.GetNameWithExtension() || IsOwnParamsFileName(Name);
}

// What stands at a report's name, and when it was last written.
struct TFoundReport {
  FileUtils::TFileName File;
  // Its own (a link's own); none where it cannot be looked at (a folder that
  // may not be searched).
  std::optional<FileUtils::TFileIdentity> Identity;
  // A regular file: the only report the folder keeps or removes.
  bool Regular = false;
};

// What of the report's folder is the reports': whatever stands at a
// report's name, newest first, so that the reader tells why what is not a
// report is passed over; and the pages, regular files alone.
struct TReportFolder {
  std::vector<TFoundReport> Reports;
  std::vector<FileUtils::TFileName> Pages;
};

// The report whose page Name would be, if any: empty for a name of another
// form.
std::string ReportOfPage(const std::string& Name) {
  const std::string Extension = std::string(".") + PageExtension;
  if (!Name.ends_with(Extension))
    return std::string();
  const std::string Report =
      Name.substr(0, Name.size() - Extension.size()) + "." + DefaultParamsFileName.GetExtension();
  if (!IsReportFileName(Report) ||
      ReportPageName(FileUtils::TFileName(Report)).GetNameWithExtension() != Name)
    return std::string();
  return Report;
}

// The reports and pages of Folder (ending in "/"). False, with errno, when
// the folder cannot be read.
bool ListReportFolder(const std::string& Folder, TReportFolder& Found) {
  std::vector<std::string> Paths;
  if (!Platform::ListFolder(Folder, Paths))
    return false;
  for (const std::string& Path : Paths) {
    const std::string Name = Path.substr(Folder.size());
    const bool Report = IsReportFileName(Name);
    if (!Report && ReportOfPage(Name).empty())
      continue;
    const FileUtils::TFileName File(Path);
    const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(File);
    const bool Regular = Kind && *Kind == FileUtils::TNameKind::REGULAR_FILE;
    if (!Report) {
      if (Regular)
        Found.Pages.push_back(File);
      continue;
    }
    if (!Kind) {
      Found.Reports.push_back({File, std::nullopt, false});
      continue;
    }
    // Gone meanwhile: nothing is there to tell of.
    if (*Kind == FileUtils::TNameKind::NOTHING)
      continue;
    if (const std::optional<FileUtils::TFileIdentity> Identity = FileUtils::GetNameIdentity(File))
      Found.Reports.push_back({File, Identity, Regular});
  }
  // Newest first, those without a time last; of two written at the same
  // moment, the greater name.
  std::sort(Found.Reports.begin(), Found.Reports.end(),
            [](const TFoundReport& Left, const TFoundReport& Right) {
              const auto Time = [](const TFoundReport& Found) {
                return Found.Identity ? std::make_tuple(true, Found.Identity->ModifiedSeconds,
                                                        Found.Identity->ModifiedNanoseconds)
                                      : std::make_tuple(false, std::int64_t{0}, std::int64_t{0});
              };
              if (Time(Left) != Time(Right))
                return Time(Left) > Time(Right);
              return Left.File.GetFileName() > Right.File.GetFileName();
            });
  return true;
}

std::string RefusedVariableText(const std::string& Value) {
  return std::string(ParamsFileVariable) + " holds '" + CutInTheMiddle(Value, 256) +
         "', which is not the name of an error report (" + DefaultParamsFileName.GetName() +
         "-<token>." + DefaultParamsFileName.GetExtension() +
         ", without a folder). No other report is shown in its place.";
}

} // namespace

std::string PassedOverLine(const std::string& Reason) {
  return "Newer report passed over: " + Reason;
}

std::string NoReadableReportText(const std::string& Folder,
                                 const std::vector<std::string>& Reasons) {
  std::string Text = "No error report in the directory '" + Folder + "' can be read:";
  for (const std::string& Reason : Reasons)
    Text += "\n" + Reason;
  return Text;
}

TReportToShow FindReportToShow() {
  const std::string Folder = GetParamsFileName().GetFolder();
  if (const char* Given = std::getenv(ParamsFileVariable)) {
    if (!IsOwnParamsFileName(Given))
      InvalidOp(RefusedVariableText(Given));
    const FileUtils::TFileName Named(Folder + Given);
    const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(Named);
    if (!Kind)
      InvalidOp(CannotReadText(Named.GetFileName()) + Kind.Reason().Text());
    if (*Kind == FileUtils::TNameKind::NOTHING)
      InvalidOp("Can't find file '" + Named.GetFileName() + "'");
    // What else stands there is told as the report is read.
    return {Named, {}};
  }
  TReportFolder Found;
  if (!ListReportFolder(Folder, Found))
    InvalidOp("Was not able to read the directory '" + Folder + "'. " +
              Exceptions::GetLastErrorText());
  if (Found.Reports.empty())
    InvalidOp("Can't find an error report in the directory '" + Folder + "'.");
  // By hand an empty or damaged newest report must not hide the older good
  // ones: each is read as the window reads it, and passed over where that
  // fails.
  TReportToShow Choice;
  for (const TFoundReport& Report : Found.Reports) {
    try {
      ReadParamsFile(Report.File);
      Choice.File = Report.File;
      return Choice;
    } catch (const EParamsIOError& E) {
      Choice.PassedOver.push_back(E.what());
    } catch (const EParseError& E) {
      Choice.PassedOver.push_back(E.what());
    }
  }
  InvalidOp(NoReadableReportText(Folder, Choice.PassedOver));
}

std::unique_ptr<FileUtils::TFile> HoldReport(const FileUtils::TFileName& Report) {
  try {
    // Deletion is never shared: the open itself is the hold.
    return std::make_unique<FileUtils::TFile>(Report, FileUtils::TFile::OPEN_READ,
                                              FileUtils::TFile::SHARE_READ_WRITE,
                                              FileUtils::TLinkAtName::REFUSE);
  } catch (const FileUtils::EFileError&) {
    return nullptr;
  }
}

void RemoveOldReports(const FileUtils::TFileName& Shown) {
  TReportFolder Found;
  if (!ListReportFolder(Shown.GetFolder(), Found))
    return;
  const std::int64_t Young = static_cast<std::int64_t>(std::time(nullptr)) - ReportGraceSeconds;
  // The names of the reports that stay; the shown one is one of them.
  std::set<std::string> Kept = {Shown.GetNameWithExtension()};
  for (const TFoundReport& Report : Found.Reports) {
    const std::string Name = Report.File.GetNameWithExtension();
    // What is not a report stays, and takes no report's place.
    if (!Report.Regular || Kept.contains(Name))
      continue;
    if (Kept.size() < KeptReports || Report.Identity->ModifiedSeconds > Young) {
      Kept.insert(Name);
      continue;
    }
    // A link that came to the name meanwhile goes itself, never its target;
    // a report that another reporter holds stays, with its page.
    if (!FileUtils::DeleteFile(Report.File))
      Kept.insert(Name);
  }
  for (const FileUtils::TFileName& Page : Found.Pages)
    if (!Kept.contains(ReportOfPage(Page.GetNameWithExtension())))
      FileUtils::DeleteFile(Page);
}

} // namespace Faultpost

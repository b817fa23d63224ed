/*
 * Splits a path into folder, base name and extension, checks the rebuilt full path against length
 * limits and NUL bytes, and keeps all four strings in a private implementation. Every setter goes
 * through Assign, which builds the new full path, checks it, and only then swaps the parts in, so
 * a refused change leaves the object as it was. Equality compares full paths byte for byte;
 * ordering compares with ASCII case folded first and falls back to byte order.
 */
#include "Include/Cpp/FileUtils/FileName.h"

#include <algorithm>

namespace FileUtils {

namespace {

// Limits of the file system: a whole path and one name in it, in bytes.
constexpr std::string::size_type MAX_PATH_LENGTH = 4095;
constexpr std::string::size_type MAX_NAME_LENGTH = 255;

unsigned char FoldCase(unsigned char Character) {
  // Only A to Z are lowered; bytes above 127 stay as they are, so letters outside ASCII compare by
  // byte.
  return Character >= 'A' && Character <= 'Z' ? Character - 'A' + 'a' : Character;
}

// Gives -1, 0 or 1 from the first differing folded byte; when one string is a prefix of the other,
// the shorter sorts first ("ab" before "abc").
int CompareIgnoringCase(const std::string& Left, const std::string& Right) {
  const std::string::size_type Common = std::min(Left.size(), Right.size());
  for (std::string::size_type Index = 0; Index < Common; ++Index) {
    const unsigned char L = FoldCase(static_cast<unsigned char>(Left[Index]));
    const unsigned char R = FoldCase(static_cast<unsigned char>(Right[Index]));
    if (L != R)
      return L < R ? -1 : 1;
  }
  if (Left.size() == Right.size())
    return 0;
  return Left.size() < Right.size() ? -1 : 1;
}

bool HasLongName(const std::string& Path) {
  std::string::size_type Start = 0;
  // Using <= lets the part after the last slash be measured too. For "a/": Start 0 finds Slash 1
  // (length 1), then Start 2 finds no slash, so Slash becomes 2 (length 0), and Start 3 ends the
  // loop.
  while (Start <= Path.size()) {
    std::string::size_type Slash = Path.find('/', Start);
    if (Slash == std::string::npos)
      Slash = Path.size();
    if (Slash - Start > MAX_NAME_LENGTH)
      return true;
    Start = Slash + 1;
  }
  return false;
}

} // namespace

// The parts of a name and the full path built from them.
class TFileNameImpl {
public:
  std::string Folder;
  std::string Name;
  std::string Extension;
  std::string FullPath;

  static std::string Compose(const std::string& Folder, const std::string& Name,
                             const std::string& Extension) {
    // The dot appears only with an extension: "a" and "txt" give "a.txt", and "a" with "" gives
    // "a".
    return Extension.empty() ? Folder + Name : Folder + Name + "." + Extension;
  }

  static std::string FolderPart(const std::string& Folder) {
    // An empty folder stays empty, so the path is just the name; "dir" becomes "dir/".
    return Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
  }

  static std::string ExtensionPart(const std::string& Extension) {
    // Only one dot is dropped: "..x" becomes ".x".
    return !Extension.empty() && Extension[0] == '.' ? Extension.substr(1) : Extension;
  }

  // Takes the parts when their full path is one the file system can take;
  // otherwise raises and keeps what was there. A path equal to the present
  // one was accepted before and is not tested again.
  void Assign(std::string NewFolder, std::string NewName, std::string NewExtension) {
    std::string NewPath = Compose(NewFolder, NewName, NewExtension);
    if (NewPath != FullPath)
      Validate(NewPath);
    // The swaps run only after Validate returned, and string swaps do not throw, so all four
    // members change together.
    Folder.swap(NewFolder);
    Name.swap(NewName);
    Extension.swap(NewExtension);
    FullPath.swap(NewPath);
  }

  static void Validate(const std::string& Path) {
    if (Path.size() > MAX_PATH_LENGTH || HasLongName(Path))
      InvalidOp("File name exceeds maximum length.");
    // A std::string can hold a NUL, but c_str would end the path there.
    if (Path.find('\0') != std::string::npos)
      InvalidOp("A filename cannot contain a NUL character.");
  }

  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(EInvalidFileName, Message, "TFileNameImpl::InvalidOp");
  }
};

TFileName::TFileName() : MImpl(new TFileNameImpl) {}

TFileName::TFileName(const TFileName& Other) = default;

TFileName::TFileName(const char* FileName) : MImpl(new TFileNameImpl) {
  SetFileName(FileName);
}

TFileName::TFileName(const std::string& FileName) : MImpl(new TFileNameImpl) {
  SetFileName(FileName);
}

TFileName::~TFileName() = default;

TFileName& TFileName::operator=(const TFileName& Other) = default;

TFileName& TFileName::SetFileName(const char* FileName) {
  // A null pointer counts as an empty string, which clears every part.
  return SetFileName(std::string(FileName == nullptr ? "" : FileName));
}

TFileName& TFileName::SetFileName(const std::string& FileName) {
  if (FileName.empty()) {
    *MImpl = TFileNameImpl();
    return *this;
  }
  // A trailing dot belongs to the name: with a second one the split below
  // takes that one as an empty extension.
  const std::string Path = FileName.back() == '.' ? FileName + "." : FileName;
  const std::string::size_type Slash = Path.rfind('/');
  const std::string::size_type NameStart = Slash == std::string::npos ? 0 : Slash + 1;
  // The last dot in the final part splits name from extension: "d/f.tar.gz" gives name "f.tar" and
  // extension "gz". In "a.b/c" the dot lies before the name, so "c" has no extension. ".profile"
  // gives an empty name and extension "profile".
  std::string::size_type Dot = Path.rfind('.');
  if (Dot == std::string::npos || Dot < NameStart)
    Dot = Path.size();
  // The folder keeps its trailing slash from the substring; substr(Dot) is empty when there is no
  // dot.
  MImpl->Assign(TFileNameImpl::FolderPart(Path.substr(0, NameStart)),
                Path.substr(NameStart, Dot - NameStart),
                TFileNameImpl::ExtensionPart(Path.substr(Dot)));
  return *this;
}

void TFileName::SetFolder(const std::string& Folder) {
  // Assign takes its parts by value, so the current Name and Extension arrive as copies that it
  // can swap.
  MImpl->Assign(TFileNameImpl::FolderPart(Folder), MImpl->Name, MImpl->Extension);
}

void TFileName::SetName(const std::string& Name) {
  MImpl->Assign(MImpl->Folder, Name, MImpl->Extension);
}

void TFileName::SetExtension(const std::string& Extension) {
  MImpl->Assign(MImpl->Folder, MImpl->Name, TFileNameImpl::ExtensionPart(Extension));
}

std::string TFileName::GetFileName() const {
  return MImpl->FullPath;
}

const char* TFileName::c_str() const {
  return MImpl->FullPath.c_str();
}

std::string TFileName::GetFolder() const {
  return MImpl->Folder;
}

std::string TFileName::GetName() const {
  return MImpl->Name;
}

std::string TFileName::GetExtension() const {
  return MImpl->Extension;
}

std::string TFileName::GetNameWithExtension() const {
  return TFileNameImpl::Compose(std::string(), MImpl->Name, MImpl->Extension);
}

std::string TFileName::GetDrive() const {
  return std::string();
}

bool TFileName::IsEmpty() const {
  return MImpl->FullPath.empty();
}

bool operator==(const TFileName& Left, const TFileName& Right) {
  return Left.MImpl->FullPath == Right.MImpl->FullPath;
}

bool operator<(const TFileName& Left, const TFileName& Right) {
  const int Order = CompareIgnoringCase(Left.MImpl->FullPath, Right.MImpl->FullPath);
  // Ties are broken by bytes: "A" and "a" fold equal, and "A" (65) sorts before "a" (97), so both
  // stay distinct.
  return Order != 0 ? Order < 0 : Left.MImpl->FullPath < Right.MImpl->FullPath;
}

} // namespace FileUtils

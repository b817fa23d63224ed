#pragma once

#include <cstdint>
#include <string>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Include/Cpp/Utils/Shared.h"

namespace TranslationImpl {
class TImageListImpl;
}

namespace Translation {

// The complete bytes of one image; copies share them, the last one frees them.
typedef Memory::TShared<FileUtils::TDataBuffer> TImageData;

// The most bytes one image of the project's pool may have: 1 MiB.
inline constexpr std::int64_t MAX_IMAGE_SIZE = 0x100000;

// The bytes of the image file FileName as the pool would store them. A file
// that is missing, not a regular file, unreadable, empty or over
// MAX_IMAGE_SIZE bytes raises EImageFileError with the reason.
TImageData ReadImageFile(const FileUtils::TFileName& FileName);

// The screenshots of a form or a text list: identifiers of images in the
// project's image pool, in the list's order. Labels and bytes are the pool's.
//
// Adding or replacing from a file refuses what ReadImageFile refuses, with
// EImageFileError, changing nothing. A failed result carries why the project
// file took no bytes (no room: IsDiskFull).
//
// An index out of bounds ends the program (fatal): a caller keeps to 0 to
// Count()-1.
class TImageList : public TCopyProtected {
public:
  // Wraps and owns the implementation made by a form or a text list.
  // Precondition (fatal): Impl is not null.
  explicit TImageList(TranslationImpl::TImageListImpl* Impl);
  ~TImageList() override;

  TranslationImpl::TImageListImpl* GetImpl();
  const TranslationImpl::TImageListImpl* GetImpl() const;

  // Stores the file as a new image of the pool, labelled with the file's
  // name, and appends it; the new identifier (never 0), or why nothing was
  // stored.
  FileUtils::TResult<int> Add(const FileUtils::TFileName& FileName);
  // Stores the bytes as a new image with Label and appends it; as above.
  // Precondition (fatal): 1 to 1,048,576 bytes (ImageData->GetSize()).
  FileUtils::TResult<int> Add(TImageData ImageData, const std::string& Label);
  // New bytes for the image; on a failure the old bytes stay.
  FileUtils::TResult<void> ReplaceImage(int Index, const FileUtils::TFileName& FileName);
  // Erases the image from the pool (every form, component and text that shows
  // it then shows none) and from the list.
  void Erase(int Index);
  void SetLabel(int Index, const std::string& Label);

  int GetIDRef() const;
  int Count() const;
  // The position of a pool identifier in the list. Precondition (fatal): the
  // list holds it (a GetID of this list).
  int IndexOf(int ID) const;
  int GetID(int Index) const;
  std::string GetLabel(int Index) const;
  // The bytes, read from the project file on every call.
  TImageData GetImageData(int Index) const;

private:
  Memory::TImplPointer<TranslationImpl::TImageListImpl> MImpl;
};

} // namespace Translation

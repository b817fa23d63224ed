#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

class TTranslationProjectImpl;

// The bytes of an image file as the pool stores them (Translation::ReadImageFile).
Translation::TImageData ReadImageFile(const FileUtils::TFileName& FileName);

// The screenshots of one project. Each image has an identifier unique in the
// project, a label, and a block of the project file that holds the image
// file's bytes unchanged (1 to 1,048,576 bytes); the pool keeps no bytes in
// memory. The bytes go into the open work file at once, each addition or
// replacement in an update of its own with the file marked invalid until the
// last byte is written; the index (the Images element) follows with the
// project's next save. New blocks are placed in front of block DataID, the
// project information, so that they lie together ahead of the items, which
// change far more often than they do.
class TImages : public TCopyProtected {
public:
  struct TImageInfo {
    int DataID;
    std::string Label;
  };

  // An empty pool.
  TImages(TTranslationProjectImpl* Owner, int DataID);
  // A pool read from its Images element. A malformed element, or one whose
  // images name blocks that are no image blocks of the file, raises
  // Translation::EInvalidFile.
  TImages(TTranslationProjectImpl* Owner, int DataID, const XML::TIndexedElement& Element);
  // Frees the cached element and the entries; the blocks stay in the file.
  ~TImages() override;

  // The new identifier, or the reason the project file took no bytes (no
  // room, or the write failed). A file that cannot be stored raises
  // Translation::EImageFileError.
  FileUtils::TResult<int> Add(const FileUtils::TFileName& FileName);
  FileUtils::TResult<int> Add(Translation::TImageData ImageData, const std::string& Label);
  // False when the project file has no room; the old bytes then stay.
  FileUtils::TResult<void> Replace(int ID, const FileUtils::TFileName& FileName);
  // Removes the image and sets every form, component and text that shows it
  // to none; its block goes with the project's next save.
  void Erase(int ID);
  void SetLabel(int ID, const std::string& Label);
  std::string GetLabel(int ID) const;
  bool Contains(int ID) const;
  // The bytes, read from the project file into a new buffer on every call.
  Translation::TImageData GetImageData(int ID) const;
  // The Images element, built when none is cached; NULL while the pool holds
  // no image. The pool keeps it.
  XML::TElement* GetElement();

  // The block numbers that hold the images' bytes, in the order of the images.
  std::vector<int> GetBlocks() const;
  // The bytes have moved into a fresh working file: each block number
  // becomes its entry in NewBlocks. The index is rewritten by the next save.
  void Renumber(const std::map<int, int>& NewBlocks);
  // New blocks go in front of DataID, the project information's block.
  void SetDataID(int DataID) { MDataID = DataID; }

  // Called by the readers of the image lists for every identifier they hold:
  // it must name an image of the pool that no other list read so far holds,
  // else Translation::EInvalidFile. (An image in two lists would be left
  // behind in one of them when the other erases it.)
  void ClaimForList(int ID);

private:
  FileUtils::TResult<int> Store(const Translation::TImageData& ImageData, const std::string& Label);
  void Initialize(const XML::TIndexedElement& Element);
  void BuildElement();
  void Changed();
  void ClearImageReferences(int ID);
  std::map<int, TImageInfo>::iterator Find(int ID, const char* Function);
  std::map<int, TImageInfo>::const_iterator Find(int ID, const char* Function) const;

  int MDataID;
  TTranslationProjectImpl* MOwner;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  std::map<int, TImageInfo> MImages;
  int MNextID;
  // The identifiers that image lists read from the file hold.
  std::set<int> MListed;
};

} // namespace TranslationImpl
